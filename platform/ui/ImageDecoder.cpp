/*
 * Wraps stb_image, compiled privately in this file, and RowDecoder into whole, shrunk, check-only
 * and GIF decodes. Each entry rejects empty or int-overflowing inputs, then reads only the header
 * to refuse pictures larger than kMaxSide before any pixel is decoded. Whole decodes hold a
 * LargeDecodeGate sized to their output while stb allocates. decodeScaled streams rows into a
 * direct buffer or a BoxScaler through RowDecoder, and falls back to a whole decode plus BoxScaler
 * when RowDecoder does not support the format.
 */
#include "platform/ui/ImageDecoder.h"

#include "platform/ui/BoxScaler.h"
#include "platform/ui/LargeDecodeGate.h"
#include "platform/ui/RowDecoder.h"

#include <cstdint>
#include <cstring>

// The decoder is compiled here with internal linkage, so it cannot clash
// with another copy of stb_image in the program.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
// stb's own dimension limit, set to the same value as kMaxSide.
#define STBI_MAX_DIMENSIONS 4096
#define STBI_NO_STDIO
// Radiance pictures are read as floats: 16 bytes a pixel before they are
// made 8-bit. No picture of the app or from its servers is one.
#define STBI_NO_HDR
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>

namespace ui {

namespace {

// stb takes the length as an int; empty input is refused too.
bool fitsInt(std::string_view bytes) {
    return !bytes.empty() && bytes.size() <= size_t(std::numeric_limits<int>::max());
}

const stbi_uc* data(std::string_view bytes) {
    return reinterpret_cast<const stbi_uc*>(bytes.data());
}

// Reads the header only: a picture within the cap on both sides may be decoded.
bool withinCap(std::string_view bytes) {
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data(bytes), int(bytes.size()), &w, &h, &channels)) return false;
    // Zero or negative sizes are refused along with oversized ones.
    return w > 0 && h > 0 && w <= ImageDecoder::kMaxSide && h <= ImageDecoder::kMaxSide;
}

// Walks a GIF's blocks and counts its image descriptors without decoding
// them; a truncated file counts the frames seen so far.
size_t gifFrameCount(std::string_view bytes) {
    // Byte 13 follows the 6-byte signature and the 7-byte screen descriptor. byte() reads 0 past
    // the end, which acts as a terminator. A colour table takes 3 << (n + 1) bytes when bit 7 is
    // set; packed 0xF7 gives 768.
    size_t at = 13, count = 0;
    auto byte = [&](size_t i) { return i < bytes.size() ? uint8_t(bytes[i]) : 0; };
    auto colourTable = [](uint8_t packed) { return packed & 0x80 ? 3u << ((packed & 7) + 1) : 0u; };
    auto skipSubBlocks = [&] {
        while (at < bytes.size() && byte(at) != 0)
            at += 1 + byte(at);
        ++at;
    };
    at += colourTable(byte(10));
    while (at < bytes.size()) {
        uint8_t kind = byte(at);
        // Extension: skips the introducer and label, then its sub-blocks.
        if (kind == 0x21) {
            at += 2;
            skipSubBlocks();
        } else if (kind == 0x2C) {
            ++count;
            // Image descriptor: 10 bytes, then any local colour table (its flags are in the
            // descriptor's last byte), then the LZW code-size byte, then the data sub-blocks. Any
            // other byte, such as the trailer, ends the walk.
            at += 10 + colourTable(byte(at + 9)) + 1;
            skipSubBlocks();
        } else {
            break;
        }
    }
    return count;
}

} // namespace

std::optional<DecodedPixels> ImageDecoder::decode(std::string_view bytes) {
    if (!fitsInt(bytes) || !withinCap(bytes)) return std::nullopt;
    auto size = dimensions(bytes);
    // Sized from the header: 4096x4096 asks for 64 MiB. The gate is kept for the rest of the call.
    auto gate = LargeDecodeGate::enter(size_t(size->first) * size_t(size->second) * 4);
    int w = 0, h = 0, channels = 0;
    // Four channels are requested, so the output is RGBA whatever the source holds; the pixels are
    // copied out and stb's buffer is freed.
    stbi_uc* pixels = stbi_load_from_memory(data(bytes), int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) return std::nullopt;
    DecodedPixels out;
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return out;
}

std::optional<DecodedPixels> ImageDecoder::decodeScaled(std::string_view bytes, int maxWidth, int maxHeight) {
    if (!fitsInt(bytes) || !withinCap(bytes)) return std::nullopt;
    maxWidth = std::max(maxWidth, 1), maxHeight = std::max(maxHeight, 1);
    // A picture that needs no shrinking is decoded as any other picture is.
    auto size = dimensions(bytes);
    // A picture already within both limits takes the whole-decode path, so no scaler is built.
    if (size->first <= maxWidth && size->second <= maxHeight) return decode(bytes);
    std::unique_ptr<BoxScaler> scaler;
    std::optional<DecodedPixels> whole; // a JPEG read at just the size asked
    // RowDecoder may report a size smaller than the header's. If that size fits, rows are appended
    // as they come; otherwise a BoxScaler shrinks each side to at most its limit.
    auto start = [&](int w, int h) {
        if (w <= maxWidth && h <= maxHeight) {
            whole = DecodedPixels{w, h, {}};
            whole->rgba.reserve(size_t(w) * size_t(h) * 4);
        } else {
            scaler = std::make_unique<BoxScaler>(w, h, std::min(w, maxWidth), std::min(h, maxHeight));
        }
        return true;
    };
    auto row = [&](const uint8_t* rgba) {
        if (whole)
            whole->rgba.insert(whole->rgba.end(), rgba, rgba + size_t(whole->width) * 4);
        else
            scaler->addRow(rgba);
        return true;
    };
    // Stopped and Broken fail; only Unsupported falls through to a whole decode.
    switch (RowDecoder::read(bytes, maxWidth, maxHeight, start, row)) {
    case RowDecoder::Result::Read:
        return whole ? std::move(whole) : scaler->finish();
    case RowDecoder::Result::Stopped:
    case RowDecoder::Result::Broken:
        return std::nullopt;
    case RowDecoder::Result::Unsupported:
        break;
    }
    auto full = decode(bytes);
    // Each side is shrunk on its own to its limit, as in the streamed path.
    if (!full || (full->width <= maxWidth && full->height <= maxHeight)) return full;
    BoxScaler shrink(full->width, full->height, maxWidth, maxHeight);
    for (int y = 0; y < full->height; ++y)
        shrink.addRow(full->rgba.data() + size_t(y) * size_t(full->width) * 4);
    return shrink.finish();
}

bool ImageDecoder::looksDecodable(std::string_view bytes) {
    if (!fitsInt(bytes) || !withinCap(bytes)) return false;
    // Stopped also counts as decodable; only a Broken picture is refused.
    switch (RowDecoder::check(bytes, kCheckPixels)) {
    case RowDecoder::Result::Read:
    case RowDecoder::Result::Stopped:
        return true;
    case RowDecoder::Result::Broken:
        return false;
    case RowDecoder::Result::Unsupported:
        break;
    }
    // Formats RowDecoder does not read get a real, small decode.
    return decodeScaled(bytes, 16, 16).has_value();
}

// No size cap is applied here, so it reports sizes that decode would refuse.
std::optional<std::pair<int, int>> ImageDecoder::dimensions(std::string_view bytes) {
    if (!fitsInt(bytes)) return std::nullopt;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data(bytes), int(bytes.size()), &w, &h, &channels)) return std::nullopt;
    return std::pair{w, h};
}

std::vector<DecodedPixels> ImageDecoder::decodeGif(std::string_view bytes, std::vector<int>& delaysMs) {
    delaysMs.clear();
    std::vector<DecodedPixels> frames;
    if (!fitsInt(bytes) || bytes.size() < 6 || std::memcmp(bytes.data(), "GIF", 3) != 0 || !withinCap(bytes))
        return frames;
    auto size = dimensions(bytes);
    // Example: 100 frames of 400x400 need 64,000,000 bytes, under the 268,435,456-byte cap.
    if (!size || gifFrameCount(bytes) * size_t(size->first) * size_t(size->second) * 4 > kMaxGifBytes)
        return frames;
    auto gate = LargeDecodeGate::enter(gifFrameCount(bytes) * size_t(size->first) * size_t(size->second) * 4);
    int* delays = nullptr;
    int w = 0, h = 0, count = 0, channels = 0;
    stbi_uc* pixels =
        stbi_load_gif_from_memory(data(bytes), int(bytes.size()), &delays, &w, &h, &count, &channels, 4);
    if (!pixels) return frames;
    size_t frameBytes = size_t(w) * size_t(h) * 4;
    for (int i = 0; i < count; ++i) {
        DecodedPixels f;
        f.width = w;
        f.height = h;
        // Each frame is copied out of stb's single buffer, which holds the frames one after
        // another.
        f.rgba.assign(pixels + frameBytes * size_t(i), pixels + frameBytes * size_t(i + 1));
        frames.push_back(std::move(f));
        // A frame without stb delays gets 0 ms.
        delaysMs.push_back(delays ? delays[i] : 0);
    }
    stbi_image_free(pixels);
    if (delays) stbi_image_free(delays);
    return frames;
}

} // namespace ui
