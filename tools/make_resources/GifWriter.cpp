/*
 * Turns a list of premultiplied ARGB frames into one looping GIF89a byte stream. encode first
 * builds a Palette over every frame at once, so all frames share one 256-entry global colour table
 * whose index 0 stands for any pixel under half opacity. It then writes the header, the table and
 * the loop extension. For each frame it writes a graphic-control block, an image descriptor and
 * the frame's palette indices compressed by lzw, which packs its codes through a CodeWriter into
 * length-prefixed sub-blocks. The screen size comes from the first frame, while each frame keeps
 * its own width and height.
 */
#include "tools/make_resources/GifWriter.h"

#include <algorithm>
#include <array>
#include <map>

namespace mkres {
namespace {

// Straight 8-bit channels; alpha is dropped once a pixel has passed the opacity test in unpack.
struct Color {
    uint8_t r, g, b;
};

// Pixel -> straight RGB and whether it is opaque enough to draw.
bool unpack(uint32_t p, Color& c) {
    // Alpha is the top byte; anything below 128 maps to the transparent index, which also keeps
    // the divisor below at 128 or more so it is never zero.
    uint32_t a = p >> 24;
    if (a < 128) return false;
    // Undoes premultiplication: a channel of 64 under alpha 128 becomes 64 * 255 / 128 = 127; the
    // clamp keeps a channel larger than its alpha within 255.
    auto channel = [a](uint32_t v) { return uint8_t(std::min<uint32_t>(255, v * 255 / a)); };
    c = {channel((p >> 16) & 255), channel((p >> 8) & 255), channel(p & 255)};
    return true;
}

uint16_t key15(Color c) {
    // Keeps the top five bits of each channel, giving 32768 buckets: r=255, g=0, b=8 gives
    // (31<<10)|(0<<5)|1 = 31745.
    return uint16_t(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
}

// Most frequent colours (at 15-bit precision) of every frame, plus a lookup from any
// 15-bit colour to its nearest palette entry.
class Palette {
  public:
    explicit Palette(const std::vector<RgbaFrame>& frames) {
        // Per 15-bit bucket, the count of opaque pixels and the sums of their full 8-bit channels,
        // so each palette entry is the average of the real colours in its bucket rather than the
        // truncated key.
        std::vector<uint32_t> counts(32768, 0);
        std::vector<std::array<uint64_t, 3>> sums(32768, {0, 0, 0});
        for (const auto& f : frames)
            for (uint32_t p : f.pixels) {
                Color c;
                if (!unpack(p, c)) continue;
                uint16_t k = key15(c);
                ++counts[k];
                sums[k][0] += c.r;
                sums[k][1] += c.g;
                sums[k][2] += c.b;
            }
        std::vector<uint16_t> order;
        for (uint32_t k = 0; k < 32768; ++k)
            if (counts[k]) order.push_back(uint16_t(k));
        // Most frequent buckets come first; stable_sort keeps equal counts in ascending key order,
        // so the same frames always give the same palette.
        std::stable_sort(order.begin(), order.end(),
                         [&](uint16_t a, uint16_t b) { return counts[a] > counts[b]; });
        // Index 0 is reserved and never returned by nearest, which leaves at most 255 slots for
        // real colours.
        colors_.push_back({0, 0, 0}); // transparent
        for (size_t i = 0; i < order.size() && colors_.size() < 256; ++i) {
            uint16_t k = order[i];
            colors_.push_back({uint8_t(sums[k][0] / counts[k]), uint8_t(sums[k][1] / counts[k]),
                               uint8_t(sums[k][2] / counts[k])});
        }
        // With fewer than 255 distinct buckets the remaining entries are padded with black, so the
        // table always has the 256 entries the header declares.
        while (colors_.size() < 256)
            colors_.push_back({0, 0, 0});
        // -1 marks a bucket whose nearest entry is not yet known; indexOf fills it on first use.
        lookup_.assign(32768, -1);
    }

    uint8_t indexOf(uint32_t pixel) {
        Color c;
        if (!unpack(pixel, c)) return 0;
        uint16_t k = key15(c);
        // Memoised per bucket, so the 255-entry search runs at most once per distinct 15-bit
        // colour across all frames.
        if (lookup_[k] < 0) lookup_[k] = nearest(c);
        return uint8_t(lookup_[k]);
    }

    const std::vector<Color>& colors() const { return colors_; }

  private:
    int nearest(Color c) const {
        // The search covers indices 1 to 255 only, so an opaque pixel never maps to the
        // transparent index.
        int best = 1;
        long bestDist = -1;
        for (int i = 1; i < 256; ++i) {
            long dr = long(c.r) - colors_[i].r, dg = long(c.g) - colors_[i].g, db = long(c.b) - colors_[i].b;
            // Squared distance weighted 2:4:3 for red, green and blue, so green differences cost
            // most; on a tie the lower index wins because only a strictly smaller distance
            // replaces best.
            long d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
            if (bestDist < 0 || d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        return best;
    }

    std::vector<Color> colors_;
    std::vector<int> lookup_;
};

// Packs variable-width codes LSB first into 255-byte sub-blocks.
class CodeWriter {
  public:
    explicit CodeWriter(std::vector<uint8_t>& out) : out_(out) {}
    void write(uint32_t code, int width) {
        // count_ stays below 8 between calls and codes are at most 12 bits wide, so the shifted
        // code fits in the 32-bit buffer.
        bits_ |= code << count_;
        count_ += width;
        while (count_ >= 8) {
            push(uint8_t(bits_ & 255));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    void finish() {
        // Pads the last partial byte with zero bits before the final sub-block and the zero-length
        // terminator.
        if (count_ > 0) push(uint8_t(bits_ & 255));
        flushBlock();
        out_.push_back(0); // block terminator
    }

  private:
    void push(uint8_t b) {
        block_.push_back(b);
        // Each GIF sub-block carries a one-byte length, so a block is cut at 255 bytes.
        if (block_.size() == 255) flushBlock();
    }
    void flushBlock() {
        if (block_.empty()) return;
        out_.push_back(uint8_t(block_.size()));
        out_.insert(out_.end(), block_.begin(), block_.end());
        block_.clear();
    }
    std::vector<uint8_t>& out_;
    std::vector<uint8_t> block_;
    uint32_t bits_ = 0;
    int count_ = 0;
};

// LZW with 8-bit symbols; dictionary as an open-addressing table of (prefix, symbol) -> code.
void lzw(const std::vector<uint8_t>& indices, std::vector<uint8_t>& out) {
    // With 8-bit indices the clear code is 256, end-of-information is 257 and the first free code
    // is 258; codes start 9 bits wide.
    const int minCodeSize = 8;
    const uint32_t clearCode = 1u << minCodeSize;
    const uint32_t eoiCode = clearCode + 1;
    out.push_back(uint8_t(minCodeSize));
    CodeWriter writer(out);

    // Fewer than 4096 dictionary entries exist at once, so an 8192-slot table stays under half
    // full and linear probing always reaches an empty slot.
    constexpr size_t kTable = 8192;
    std::vector<int32_t> keys(kTable), values(kTable);
    auto reset = [&] { std::fill(keys.begin(), keys.end(), -1); };
    auto find = [&](uint32_t key) -> size_t {
        // Multiplicative hash masked to 13 bits. Keys are at most 20 bits (a code below 4096
        // shifted by 8, plus a symbol), so -1 can mark an empty slot.
        size_t h = (key * 2654435761u) & (kTable - 1);
        while (keys[h] != -1 && uint32_t(keys[h]) != key)
            h = (h + 1) & (kTable - 1);
        return h;
    };

    reset();
    int codeSize = minCodeSize + 1;
    uint32_t maxCode = eoiCode;
    writer.write(clearCode, codeSize);
    // An empty frame still gets a valid stream: a clear code, end-of-information and the
    // terminator.
    if (indices.empty()) {
        writer.write(eoiCode, codeSize);
        writer.finish();
        return;
    }
    uint32_t cur = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        uint32_t sym = indices[i];
        uint32_t key = (cur << 8) | sym;
        size_t slot = find(key);
        // The string is already known, so it is extended and nothing is emitted yet.
        if (keys[slot] != -1) {
            cur = uint32_t(values[slot]);
            continue;
        }
        writer.write(cur, codeSize);
        keys[slot] = int32_t(key);
        values[slot] = int32_t(++maxCode);
        // Widens codes once the newest code no longer fits, for example from 9 to 10 bits when
        // maxCode reaches 512.
        if (maxCode >= (1u << codeSize)) ++codeSize;
        // GIF codes are limited to 12 bits, so at 4095 a clear code restarts both the dictionary
        // and the code width.
        if (maxCode == 4095) {
            writer.write(clearCode, codeSize);
            reset();
            codeSize = minCodeSize + 1;
            maxCode = eoiCode;
        }
        // The unmatched symbol begins the next string.
        cur = sym;
    }
    writer.write(cur, codeSize);
    writer.write(clearCode, codeSize);
    writer.write(eoiCode, minCodeSize + 1);
    writer.finish();
}

void put16(std::vector<uint8_t>& out, int v) {
    out.push_back(uint8_t(v & 255));
    out.push_back(uint8_t((v >> 8) & 255));
}

} // namespace

std::vector<uint8_t> GifWriter::encode(const std::vector<RgbaFrame>& frames, int delayCentiseconds) {
    std::vector<uint8_t> out;
    // No frames gives an empty vector, not a GIF.
    if (frames.empty()) return out;
    Palette palette(frames);
    // The logical screen size is taken from the first frame only.
    int w = frames[0].width, h = frames[0].height;
    const char* header = "GIF89a";
    out.insert(out.end(), header, header + 6);
    put16(out, w);
    put16(out, h);
    out.push_back(0xF7); // global colour table, 8 bits per colour, 256 entries
    out.push_back(0);    // background index
    out.push_back(0);    // no aspect ratio
    for (const Color& c : palette.colors()) {
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
    // Loop forever.
    const uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                            'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    out.insert(out.end(), loop, loop + sizeof loop);
    for (const RgbaFrame& f : frames) {
        // Graphic control: restore to background (frames are whole pictures), transparent index 0.
        const uint8_t gce[] = {0x21, 0xF9, 0x04, 0x09};
        out.insert(out.end(), gce, gce + sizeof gce);
        put16(out, delayCentiseconds);
        out.push_back(0);
        out.push_back(0);
        // Image descriptor placed at offset 0,0 with this frame's own size.
        out.push_back(0x2C);
        put16(out, 0);
        put16(out, 0);
        put16(out, f.width);
        put16(out, f.height);
        out.push_back(0); // no local table, not interlaced
        // Each pixel becomes its palette index; the palette was built from all frames, so every
        // opaque colour has an entry near it.
        std::vector<uint8_t> indices(f.pixels.size());
        for (size_t i = 0; i < f.pixels.size(); ++i)
            indices[i] = palette.indexOf(f.pixels[i]);
        lzw(indices, out);
    }
    out.push_back(0x3B);
    return out;
}

} // namespace mkres
