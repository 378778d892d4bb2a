#pragma once

#include "platform/media/AudioFormat.h"
#include "platform/media/ChannelMap.h"
#include "platform/media/PcmFileWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media {

class AudioDecoder;

// A sound file read through a client format or written from one (the phone's
// "extended audio file"). Reading decodes any format FFmpeg reads and hands
// out packed, interleaved 16-bit frames at the client rate and channel count.
// Writing creates 16-bit little-endian PCM in CAF (samples from byte 4096) or
// WAV (44-byte header); the file appears under its name, complete, on close.
// Every call returns a status from AudioStatus.h (0 for success).
class AudioFile {
  public:
    enum class FileType { CAF, WAV };

    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    static int32_t openForReading(const std::string& path, std::unique_ptr<AudioFile>& out);
    // Creates a file of 16-bit PCM at `rate` with `channels`, replacing any file there.
    static int32_t create(const std::string& path, FileType type, double rate, int channels,
                          std::unique_ptr<AudioFile>& out);

    // The format of the samples in the file; `frames` is -1 when unknown.
    const AudioFormat& fileFormat() const { return fileFormat_; }
    const AudioFormat& clientFormat() const { return clientFormat_; }

    // Reading: any rate, any channel count; mono is copied to every channel and
    // several channels are averaged into mono (see ChannelMap). Writing: the
    // client format must match the file's data format.
    int32_t setClientFormat(double rate, int channels);
    int32_t setClientFormat(const AudioFormat& format); // must be packed 16-bit integer PCM
    // Names the file channel of each client channel (-1 for silence); the client
    // channel count becomes the map's size. Reading only.
    int32_t setChannelMap(const std::vector<int>& sources);

    // Reads up to `ioFrames` client frames into `buffer` (room for ioFrames x
    // client channels samples); `ioFrames` becomes the number read, 0 at the end.
    int32_t readFrames(int16_t* buffer, uint32_t& ioFrames);
    int32_t writeFrames(const int16_t* buffer, uint32_t frames);
    // Finishes a written file (sizes, rename into place). Safe to call twice.
    int32_t close();

    bool isWriting() const { return writer_ != nullptr; }

  private:
    AudioFile() = default;

    std::unique_ptr<AudioDecoder> decoder_;
    std::unique_ptr<PcmFileWriter> writer_;
    AudioFormat fileFormat_, clientFormat_;
    ChannelMap map_;
    std::vector<int16_t> scratch_;
};

} // namespace media
