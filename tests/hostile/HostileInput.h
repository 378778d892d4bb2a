#pragma once

// Replies a hostile server sends: deep nesting and pictures whose few bytes
// unpack into a huge bitmap.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hostile {

// "[[[...]]]" nested `levels` deep around `leaf`.
inline std::string nestedArrays(int levels, const std::string& leaf = "0") {
    return std::string(size_t(levels), '[') + leaf + std::string(size_t(levels), ']');
}

// A valid PNG of w x h one-bit grey pixels, all black: a few kilobytes that
// decode to w * h * 4 bytes.
inline std::string blackPng(uint32_t w, uint32_t h) {
    auto be32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(char((v >> shift) & 0xff));
    };
    auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        be32(out, uint32_t(data.size()));
        std::string body = std::string(type, 4) + data;
        out += body;
        be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string header;
    be32(header, w);
    be32(header, h);
    header += std::string("\x01\x00\x00\x00\x00", 5); // 1 bit, grey, deflate, no filter, no interlace
    size_t row = 1 + (w + 7) / 8;                     // filter byte and the packed pixels
    std::vector<uint8_t> raw(row * h, 0);
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION);
    std::string out("\x89PNG\r\n\x1a\n", 8);
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
    chunk(out, "IEND", "");
    return out;
}

// A valid GIF of `frames` frames of side x side pixels, each frame's data
// only a clear and an end code: some twenty bytes a frame, side * side * 4
// bytes a frame decoded.
inline std::string emptyFramesGif(int side, int frames) {
    auto u16 = [](std::string& out, int v) {
        out.push_back(char(v & 0xff));
        out.push_back(char((v >> 8) & 0xff));
    };
    std::string out = "GIF89a";
    u16(out, side);
    u16(out, side);
    out += std::string("\x80\x00\x00\x00\x00\x00\xff\xff\xff", 9); // two colours
    for (int i = 0; i < frames; ++i) {
        out += std::string("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8); // 100 ms
        out.push_back(0x2c);
        u16(out, 0), u16(out, 0), u16(out, side), u16(out, side);
        out.push_back(0);
        out += std::string("\x02\x01\x2c\x00", 4); // code size 2: clear (4), end (5)
    }
    out.push_back(0x3b);
    return out;
}

} // namespace hostile
