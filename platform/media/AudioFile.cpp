/*
 * Gives one handle for reading or writing a sound file. openForReading wraps an AudioDecoder and
 * create wraps a PcmFileWriter; the other calls check which of the two is present. Reads decode at
 * the client rate and, unless the channel map is an identity, pass through scratch_ and map_.
 * Writes go straight to the writer, and close() finishes the file.
 */
#include "platform/media/AudioFile.h"

#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioStatus.h"

#include <cerrno>
#include <cmath>

namespace media {

// Finishes a file still being written; the status close() returns is dropped here.
AudioFile::~AudioFile() {
    close();
}

int32_t AudioFile::openForReading(const std::string& path, std::unique_ptr<AudioFile>& out) {
    std::unique_ptr<AudioDecoder> decoder;
    int32_t st = AudioDecoder::open(path, decoder);
    if (st != status::Ok) return st;
    std::unique_ptr<AudioFile> f(new AudioFile());
    f->fileFormat_ = decoder->sourceFormat();
    const int ch = decoder->channels();
    // The client format starts equal to the file's rate and channel count, with the standard map
    // from ch to ch channels.
    f->clientFormat_ = AudioFormat::pcm16(f->fileFormat_.sampleRate, uint32_t(ch));
    f->map_ = ChannelMap::standard(ch, ch);
    f->decoder_ = std::move(decoder);
    out = std::move(f);
    return status::Ok;
}

int32_t AudioFile::create(const std::string& path, FileType type, double rate, int channels,
                          std::unique_ptr<AudioFile>& out) {
    // The rate must be a whole number from 1 to 768000 and channels must be 1 to 16. For example,
    // 44100.5 fails the floor test and returns before any file is touched.
    if (rate < 1 || rate > 768000 || std::floor(rate) != rate || channels < 1 || channels > 16)
        return status::UnsupportedDataFormat;
    std::unique_ptr<AudioFile> f(new AudioFile());
    f->writer_ = std::make_unique<PcmFileWriter>();
    auto container = type == FileType::CAF ? PcmFileWriter::Container::CAF : PcmFileWriter::Container::WAV;
    // errno, as the failed open left it, decides the status: EACCES gives Permissions, and
    // anything else gives Unspecified.
    if (!f->writer_->open(path, container, int(rate), channels, true))
        return errno == EACCES ? status::Permissions : status::Unspecified;
    f->fileFormat_ = AudioFormat::pcm16(rate, uint32_t(channels));
    f->fileFormat_.frames = 0;
    f->clientFormat_ = AudioFormat::pcm16(rate, uint32_t(channels));
    out = std::move(f);
    return status::Ok;
}

int32_t AudioFile::setClientFormat(double rate, int channels) {
    // A negative channel count becomes 0, which isPcm16 rejects.
    return setClientFormat(AudioFormat::pcm16(rate, uint32_t(std::max(channels, 0))));
}

int32_t AudioFile::setClientFormat(const AudioFormat& format) {
    if (!format.isPcm16() || format.sampleRate < 1 || format.channelsPerFrame > 16)
        return status::UnsupportedDataFormat;
    if (writer_) {
        // A written file is never converted: the format is accepted only when its rate and channel
        // count equal the file's, and nothing is stored either way.
        bool same = format.sampleRate == fileFormat_.sampleRate &&
                    format.channelsPerFrame == fileFormat_.channelsPerFrame;
        return same ? status::Ok : status::UnsupportedDataFormat;
    }
    if (!decoder_) return status::InvalidOperationOrder;
    // The rate is rounded (22050.4 gives 22050) and offered to the decoder first, so a refusal
    // leaves clientFormat_ and map_ unchanged.
    int32_t st = decoder_->setOutputRate(int(std::lround(format.sampleRate)));
    if (st != status::Ok) return st;
    clientFormat_ = AudioFormat::pcm16(std::lround(format.sampleRate), format.channelsPerFrame);
    // This replaces any map set by setChannelMap with the standard one.
    map_ = ChannelMap::standard(decoder_->channels(), int(format.channelsPerFrame));
    return status::Ok;
}

int32_t AudioFile::setChannelMap(const std::vector<int>& sources) {
    if (!decoder_) return status::InvalidOperationOrder;
    ChannelMap m;
    if (!ChannelMap::fromSources(decoder_->channels(), sources, m)) return status::InvalidChannelMap;
    map_ = m;
    clientFormat_ = AudioFormat::pcm16(clientFormat_.sampleRate, uint32_t(m.outChannels()));
    return status::Ok;
}

int32_t AudioFile::readFrames(int16_t* buffer, uint32_t& ioFrames) {
    if (!decoder_) {
        ioFrames = 0;
        return status::InvalidOperationOrder;
    }
    // A zero request succeeds before the buffer is checked.
    if (ioFrames == 0) return status::Ok;
    if (!buffer) return status::InvalidProperty;
    int64_t got = 0;
    int32_t st;
    // An identity map decodes straight into the caller's buffer. Otherwise scratch_ holds ioFrames
    // file frames (1024 samples for 512 stereo frames), and map_ writes the client channels of the
    // got frames into buffer.
    if (map_.isIdentity()) {
        st = decoder_->read(buffer, ioFrames, got);
    } else {
        scratch_.resize(size_t(ioFrames) * decoder_->channels());
        st = decoder_->read(scratch_.data(), ioFrames, got);
        map_.apply(scratch_.data(), got, buffer);
    }
    ioFrames = uint32_t(got);
    return st;
}

int32_t AudioFile::writeFrames(const int16_t* buffer, uint32_t frames) {
    if (!writer_ || !writer_->isOpen()) return status::InvalidOperationOrder;
    if (frames == 0) return status::Ok;
    if (!buffer) return status::InvalidProperty;
    if (!writer_->write(buffer, frames)) return status::Unspecified;
    // Keeps fileFormat().frames equal to the frames written so far.
    fileFormat_.frames = writer_->framesWritten();
    return status::Ok;
}

int32_t AudioFile::close() {
    // Reading handles, and writers no longer open, return Ok without doing anything.
    if (!writer_ || !writer_->isOpen()) return status::Ok;
    return writer_->finish() ? status::Ok : status::Unspecified;
}

} // namespace media
