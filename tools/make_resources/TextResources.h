#pragma once
#include <string>

namespace mkres {

// Texts of the bundle, keyed by the file name they are written to.
std::string localizableStrings();
std::string sdkLocalizeStrings();
std::string sdkConfigPlist();

} // namespace mkres
