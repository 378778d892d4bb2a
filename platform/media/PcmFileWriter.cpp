/*
 * Writes 16-bit PCM files by writing the header twice: open writes a placeholder header with the
 * size unknown, write appends raw samples as they lie in memory, and finish goes back to rewrite
 * the header with the real data size before closing. With viaTemp the samples go to a temporary
 * path beside the target, and finish renames it over the target or removes it on any failure;
 * abandon closes and deletes the file being written. Each header and sample write first asks
 * FileFaults whether it may go ahead, and a refusal fails the call.
 */
#include "platform/media/PcmFileWriter.h"

#include "platform/core/FileFaults.h"
#include "platform/core/TemporaryFiles.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace media {

// Samples are written as raw memory, which matches the little-endian sample format only on a
// little-endian host.
static_assert(std::endian::native == std::endian::little, "samples are written as they lie in memory");

namespace {

// Least significant byte first: putLe(b, 0x1234, 2) appends 34 12.
void putLe(std::vector<uint8_t>& b, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
// Most significant byte first: putBe(b, 0x1234, 2) appends 12 34.
void putBe(std::vector<uint8_t>& b, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}
void putTag(std::vector<uint8_t>& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

std::vector<uint8_t> wavHeader(int rate, int channels, int64_t dataBytes) {
    std::vector<uint8_t> b;
    // Clamped so the RIFF size (data + 36) still fits in 32 bits; longer data gets a capped size
    // field instead of one that wraps.
    const uint32_t data = uint32_t(std::min<int64_t>(dataBytes, 0xFFFFFFFFll - 36));
    const uint16_t align = uint16_t(2 * channels);
    putTag(b, "RIFF");
    // The RIFF size counts everything after its own 8 bytes: 36 bytes of header plus the data.
    putLe(b, data + 36, 4);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    putLe(b, 16, 4);
    putLe(b, 1, 2); // integer PCM
    putLe(b, uint16_t(channels), 2);
    putLe(b, uint32_t(rate), 4);
    // Byte rate is rate x frame size: 44100 Hz stereo gives 44100 x 4 = 176400.
    putLe(b, uint32_t(rate) * align, 4);
    putLe(b, align, 2);
    putLe(b, 16, 2);
    putTag(b, "data");
    putLe(b, data, 4);
    return b;
}

// dataBytes < 0 writes the "size unknown" marker of a file still being written.
std::vector<uint8_t> cafHeader(int rate, int channels, int64_t dataBytes) {
    std::vector<uint8_t> b;
    putTag(b, "caff");
    putBe(b, 1, 2); // version
    putBe(b, 0, 2); // flags
    putTag(b, "desc");
    // The desc body is 32 bytes: the 8-byte rate, the format tag and five 4-byte fields.
    putBe(b, 32, 8);
    uint64_t rateBits;
    double r = rate;
    // The rate is stored as the raw bits of a 64-bit double, written big-endian.
    std::memcpy(&rateBits, &r, 8);
    putBe(b, rateBits, 8);
    putTag(b, "lpcm");
    putBe(b, 2, 4); // little-endian signed integer
    putBe(b, uint32_t(2 * channels), 4);
    putBe(b, 1, 4);
    putBe(b, uint32_t(channels), 4);
    putBe(b, 16, 4);
    // The data chunk's header (12 bytes) and edit count (4) end at 4096.
    const int64_t dataChunkAt = PcmFileWriter::kCafDataOffset - 16;
    // The header so far is 8 + 12 + 32 = 52 bytes and dataChunkAt is 4080, so the free chunk's
    // body is 4080 - 52 - 12 = 4016 bytes.
    const int64_t freeSize = dataChunkAt - int64_t(b.size()) - 12;
    putTag(b, "free");
    putBe(b, uint64_t(freeSize), 8);
    // Zero-fills the free chunk's body up to where the data chunk header begins.
    b.resize(size_t(dataChunkAt), 0);
    putTag(b, "data");
    // The data size includes the 4-byte edit count, so 1000 sample bytes are recorded as 1004; all
    // ones marks a size not yet known.
    putBe(b, dataBytes < 0 ? ~uint64_t(0) : uint64_t(dataBytes + 4), 8);
    putBe(b, 0, 4); // edit count
    return b;
}

} // namespace

PcmFileWriter::~PcmFileWriter() {
    // Destruction finishes an open file rather than abandoning it, so the final header and any
    // rename still happen.
    if (file_) finish();
}

bool PcmFileWriter::open(const std::filesystem::path& path, Container container, int rate, int channels,
                         bool viaTemp) {
    // Any file already open is closed and deleted first, so reopening discards the earlier
    // recording.
    abandon();
    if (rate <= 0 || channels <= 0 || channels > 16) return false;
    target_ = path;
    writing_ = viaTemp ? core::TemporaryFiles::beside(path) : path;
    container_ = container;
    rate_ = rate;
    channels_ = channels;
    frames_ = 0;
    file_ = std::fopen(writing_.c_str(), "wb");
    if (!file_) return false;
    // The placeholder header takes the header's bytes; CAF marks the size as unknown and WAV
    // records 0 until finish.
    if (!writeHeader(-1)) {
        abandon();
        return false;
    }
    return true;
}

bool PcmFileWriter::writeHeader(int64_t dataBytes) {
    auto header = container_ == Container::CAF ? cafHeader(rate_, channels_, dataBytes)
                                               : wavHeader(rate_, channels_, std::max<int64_t>(dataBytes, 0));
    // Seeking to the start lets finish overwrite the placeholder in place; each container's header
    // has the same length both times, so the samples after it are untouched.
    return std::fseek(file_, 0, SEEK_SET) == 0 &&
           core::FileFaults::allow(core::FileFaults::Op::Write, header.size()) &&
           std::fwrite(header.data(), 1, header.size(), file_) == header.size();
}

bool PcmFileWriter::write(const int16_t* samples, int64_t frames) {
    if (!file_) return false;
    // Zero or negative frame counts succeed without writing anything.
    if (frames <= 0) return true;
    size_t count = size_t(frames) * channels_;
    if (!core::FileFaults::allow(core::FileFaults::Op::Write, count * sizeof(int16_t))) return false;
    if (std::fwrite(samples, sizeof(int16_t), count, file_) != count) return false;
    // frames_ grows only after a complete write, so a failed write does not count its frames.
    frames_ += frames;
    return true;
}

bool PcmFileWriter::finish() {
    if (!file_) return false;
    // Data bytes are frames x 2 bytes x channels: 441 stereo frames give 1764.
    bool ok = writeHeader(frames_ * 2 * channels_);
    // The file is closed even when the header write failed, and a failed close also fails the
    // finish.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (writing_ != target_) {
        std::error_code ec;
        // Rename is tried only when every earlier step succeeded; on any failure the temporary
        // file is removed and is not renamed over the target.
        if (ok && !core::FileFaults::allow(core::FileFaults::Op::Rename)) ok = false;
        if (ok) std::filesystem::rename(writing_, target_, ec);
        if (!ok || ec) {
            std::filesystem::remove(writing_, ec);
            ok = false;
        }
    }
    return ok;
}

void PcmFileWriter::abandon() {
    // Does nothing when no file is open, so a second call has no effect.
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    // Removes the path being written, which is the target itself when viaTemp was false.
    std::filesystem::remove(writing_, ec);
}

} // namespace media
