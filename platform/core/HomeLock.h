#pragma once

#include <filesystem>
#include <string>

namespace core {

// An advisory lock (flock) on a file in the app's home, held while the object
// lives, so that one process at a time works in a home: two would overwrite
// each other's recordings and scratch files. A process that finds the home in
// use touches nothing in it.
class HomeLock {
  public:
    enum class Status { Held, InUse, Failed };
    static constexpr const char* kFileName = ".velnorit.lock";

    // Creates the home folder if needed and takes the lock without waiting.
    explicit HomeLock(const std::filesystem::path& home);
    ~HomeLock();
    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;

    Status status() const { return status_; }
    bool held() const { return status_ == Status::Held; }
    // Why the lock was not taken, for the user: who holds it, or what failed.
    const std::string& problem() const { return problem_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    int fd_ = -1;
    Status status_ = Status::Failed;
    std::string problem_;
};

} // namespace core
