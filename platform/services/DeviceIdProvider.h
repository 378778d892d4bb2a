#pragma once

#include <filesystem>
#include <string>

namespace services {

// A random identifier of this installation, made once and kept in the app's
// Library folder. Letters, digits and '-' only. Never logged. Thread-safe.
class DeviceIdProvider {
  public:
    static std::string deviceIdString();
    static std::filesystem::path storePath();
    // True for a non-empty text of letters, digits and '-' of at most 64 characters.
    static bool isWellFormed(const std::string& id);
};

} // namespace services
