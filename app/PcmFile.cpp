/*
 * Finds the sample layout of a WAV or CAF file from its first bytes. probe reads at most
 * kHeadBytes plus the file size, and parse chooses the format by its magic tag. Each format's
 * parser then walks the chunks until it has both the format chunk and the data chunk. Chunks lying
 * beyond the bytes read are never reached, so a file whose data chunk starts only there gives
 * nullopt. WAV fields are read little-endian and CAF fields big-endian, using the byte helpers
 * below.
 */
#include "app/PcmFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
uint64_t be64(const uint8_t* p) {
    return (uint64_t(be32(p)) << 32) | be32(p + 4);
}

// memcpy moves the eight big-endian bytes into a double's bit pattern without breaking aliasing
// rules.
double beDouble(const uint8_t* p) {
    uint64_t bits = be64(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Large enough for any header the app meets (CAF puts its samples at 4096).
constexpr size_t kHeadBytes = 64 * 1024;

} // namespace

std::optional<PcmFile::Layout> PcmFile::parse(const uint8_t* bytes, size_t size, uint64_t fileSize) {
    if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0)
        return parseWav(bytes, size, fileSize);
    if (size >= 8 && std::memcmp(bytes, "caff", 4) == 0) return parseCaf(bytes, size, fileSize);
    return std::nullopt;
}

std::optional<PcmFile::Layout> PcmFile::parseWav(const uint8_t* bytes, size_t size, uint64_t fileSize) {
    Layout out;
    bool haveFormat = false, haveData = false;
    size_t pos = 12;
    // The loop stops once both chunks are found, so any later chunks are never inspected.
    while (pos + 8 <= size && !(haveFormat && haveData)) {
        const uint8_t* chunk = bytes + pos;
        // The length is held as 64-bit so that adding it to body cannot wrap.
        uint64_t length = le32(chunk + 4);
        uint64_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Every field read below lies in the first 16 body bytes, so a shorter fmt chunk, or
            // one cut off by the end of the head, is rejected.
            if (length < 16 || body + 16 > size) return std::nullopt;
            uint16_t tag = le16(chunk + 8);
            // An extensible header (0xFFFE) gives its actual tag at body offset 24, which is read
            // only when the chunk and the head are long enough.
            if (tag == 0xFFFE && length >= 26 && body + 26 <= size) tag = le16(chunk + 8 + 24);
            if (tag != 1 && tag != 3) return std::nullopt;
            out.isFloat = tag == 3;
            out.channels = le16(chunk + 10);
            out.sampleRate = le32(chunk + 12);
            out.bitsPerSample = le16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            out.dataOffset = body;
            // A recorder that was cut short may leave a length larger than the file.
            out.dataLength = std::min<uint64_t>(length, fileSize > body ? fileSize - body : 0);
            haveData = true;
        }
        // Chunks are padded to an even size: a length of 5 at pos 12 moves the next chunk to 26,
        // not 25.
        pos = static_cast<size_t>(std::min<uint64_t>(body + length + (length & 1), SIZE_MAX));
    }
    // Zero channels would make frameBytes zero, so such a layout is refused.
    if (!haveFormat || !haveData || out.channels == 0) return std::nullopt;
    return out;
}

std::optional<PcmFile::Layout> PcmFile::parseCaf(const uint8_t* bytes, size_t size, uint64_t fileSize) {
    Layout out;
    bool haveFormat = false, haveData = false;
    size_t pos = 8;
    // Each CAF chunk header is a 4-byte type followed by an 8-byte signed big-endian size, 12
    // bytes in all.
    while (pos + 12 <= size && !(haveFormat && haveData)) {
        const uint8_t* chunk = bytes + pos;
        int64_t length = static_cast<int64_t>(be64(chunk + 4));
        uint64_t body = pos + 12;
        if (std::memcmp(chunk, "desc", 4) == 0) {
            // The fields read here sit at body offsets 0 (rate), 8 (format tag), 12 (flags), 24
            // (channels) and 28 (bits), and all of them must fall within the head.
            if (length < 32 || body + 32 > size) return std::nullopt;
            if (std::memcmp(chunk + 20, "lpcm", 4) != 0) return std::nullopt;
            uint32_t flags = be32(chunk + 24);
            double rate = beDouble(chunk + 12);
            // The negated test also rejects NaN, along with non-positive and huge rates, before
            // the cast.
            if (!(rate > 0 && rate < 1e7)) return std::nullopt;
            // The rate is rounded to the nearest whole number, so 44099.6 becomes 44100.
            out.sampleRate = static_cast<uint32_t>(rate + 0.5);
            out.isFloat = flags & 1u;
            out.bigEndian = !(flags & 2u);
            out.channels = static_cast<uint16_t>(be32(chunk + 36));
            out.bitsPerSample = static_cast<uint16_t>(be32(chunk + 40));
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The body starts with a 4-byte edit count; -1 means "to the end of the file".
            out.dataOffset = body + 4;
            uint64_t held = fileSize > out.dataOffset ? fileSize - out.dataOffset : 0;
            out.dataLength =
                length < 0 ? held : std::min<uint64_t>(length >= 4 ? uint64_t(length) - 4 : 0, held);
            haveData = true;
            if (length < 0) break;
        }
        // A negative size on any chunk other than data cannot be stepped over.
        if (length < 0) return std::nullopt;
        pos = static_cast<size_t>(std::min<uint64_t>(body + uint64_t(length), SIZE_MAX));
    }
    if (!haveFormat || !haveData || out.channels == 0) return std::nullopt;
    return out;
}

std::optional<PcmFile::Layout> PcmFile::probe(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> head(kHeadBytes);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // A short file fills only part of head; gcount gives the number of bytes actually read.
    auto got = static_cast<size_t>(in.gcount());
    std::error_code ec;
    auto fileSize = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    return parse(head.data(), got, fileSize);
}
