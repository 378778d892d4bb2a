#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace media {

// Cuts a time range of a sound file into an M4A file (AAC-LC in MP4) on a
// worker thread. The output is written beside its target and renamed into
// place only when complete, so a failed or cancelled export leaves whatever
// was there before. The completion runs on the worker thread.
class AssetExport : public std::enable_shared_from_this<AssetExport> {
  public:
    enum class Status { Unknown = 0, Waiting = 1, Exporting = 2, Completed = 3, Failed = 4, Cancelled = 5 };
    using Completion = std::function<void(Status)>;

    static std::shared_ptr<AssetExport> create(std::string sourcePath);

    void setOutputPath(std::string path);
    // The range [start, start + duration) in seconds; the whole file by default.
    // A range running past the end of the sound is cut short there.
    void setTimeRange(double start, double duration);

    // Starts the export; a second call while one runs is ignored.
    void exportAsynchronously(Completion completion);
    void cancelExport() { cancelled_ = true; }

    Status status() const { return status_; }
    std::string error() const;
    const std::string& sourcePath() const { return source_; }
    const std::string& outputPath() const { return output_; }

  private:
    explicit AssetExport(std::string source) : source_(std::move(source)) {}
    Status run();
    bool encode(const std::string& tempPath);
    void fail(std::string message);

    std::string source_, output_;
    double start_ = 0, duration_ = -1;
    std::atomic<Status> status_{Status::Unknown};
    std::atomic<bool> cancelled_{false};
    mutable std::mutex mutex_;
    std::string error_;
};

} // namespace media
