#pragma once
#include <optional>
#include <string>

// Values of the main bundle's information dictionary.
class TolvekSDKUtil {
  public:
    static std::optional<std::string> getBundleIdentifer();
    static std::optional<std::string> getAppShortVersion();
    static std::optional<std::string> getAppBuildVersion();
};
