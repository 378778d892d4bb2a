#pragma once

#include <filesystem>

namespace testsupport {

// A fresh app home in a temporary folder, set as the process home for the
// fixture's life and removed afterwards, once the workers have ended.
class TempHome {
  public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

} // namespace testsupport
