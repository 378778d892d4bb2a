#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace media {

// Writes packed 16-bit little-endian PCM into a CAF or WAV file.
// WAV: the standard 44-byte header. CAF: 'caff' header, 'desc' chunk, a 'free'
// chunk that pads the header so the samples start at byte 4096, then the
// 'data' chunk (size -1 while writing, the real size once finished).
// With `viaTemp` the file is written beside the target and renamed over it when
// finished, so readers never see a half-written file.
class PcmFileWriter {
  public:
    enum class Container { CAF, WAV };
    static constexpr int64_t kCafDataOffset = 4096;
    static constexpr int64_t kWavDataOffset = 44;

    PcmFileWriter() = default;
    ~PcmFileWriter();
    PcmFileWriter(const PcmFileWriter&) = delete;
    PcmFileWriter& operator=(const PcmFileWriter&) = delete;

    bool open(const std::filesystem::path& path, Container container, int rate, int channels, bool viaTemp);
    bool write(const int16_t* samples, int64_t frames);
    // Writes the final sizes, closes and (with viaTemp) renames into place.
    bool finish();
    // Closes and removes what was written.
    void abandon();
    bool isOpen() const { return file_ != nullptr; }
    int64_t framesWritten() const { return frames_; }

  private:
    bool writeHeader(int64_t dataBytes);

    std::FILE* file_ = nullptr;
    std::filesystem::path target_, writing_;
    Container container_ = Container::WAV;
    int rate_ = 0, channels_ = 0;
    int64_t frames_ = 0;
};

} // namespace media
