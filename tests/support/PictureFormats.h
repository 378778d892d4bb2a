/*
 * Makes test pictures in each of the twelve formats of PictureFormat. A Pattern gives the colour
 * of each pixel; encode picks the PNG, JPEG or GIF writer, which asks the pattern for pixels as it
 * writes rows and appends the compressed bytes to a string through a library write callback.
 * stored predicts what each format keeps of a colour, and drawnAs checks a drawn pixel against
 * that prediction for gtest. quarters and noise are two ready patterns.
 */
#pragma once

// Pictures in every format a picture host may send, encoded row by row
// (libpng, libjpeg, giflib), so that even 4096 x 4096 ones are made without
// their pixels ever being held whole.

#include "platform/ui/Geometry.h"

#include <cstdio>

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// The PNG values differ in depth, colour type and interlacing. The JPEG values differ in stored
// colour space or progressive scans. The GIF values differ in row order.
enum class PictureFormat {
    Png,
    InterlacedPng,
    Png16,
    InterlacedPng16,
    PalettePng,
    GreyAlphaPng,
    Jpeg,
    ProgressiveJpeg,
    CmykJpeg,
    YcckJpeg,
    Gif,
    InterlacedGif,
};

struct PictureColour {
    // Eight-bit channels; a is alpha, with 0 for clear and 255 for opaque.
    uint8_t r, g, b, a;
    bool operator==(const PictureColour&) const = default;
};

class PictureFormats {
  public:
    using Pattern = std::function<PictureColour(int x, int y)>;

    static std::vector<PictureFormat> all() {
        // Every format, in declaration order, for tests that loop over them all.
        return {PictureFormat::Png,        PictureFormat::InterlacedPng,
                PictureFormat::Png16,      PictureFormat::InterlacedPng16,
                PictureFormat::PalettePng, PictureFormat::GreyAlphaPng,
                PictureFormat::Jpeg,       PictureFormat::ProgressiveJpeg,
                PictureFormat::CmykJpeg,   PictureFormat::YcckJpeg,
                PictureFormat::Gif,        PictureFormat::InterlacedGif};
    }

    static const char* name(PictureFormat f) {
        switch (f) {
        case PictureFormat::Png:
            return "png";
        case PictureFormat::InterlacedPng:
            return "interlaced-png";
        case PictureFormat::Png16:
            return "png16";
        case PictureFormat::InterlacedPng16:
            return "interlaced-png16";
        case PictureFormat::PalettePng:
            return "palette-png";
        case PictureFormat::GreyAlphaPng:
            return "grey-alpha-png";
        case PictureFormat::Jpeg:
            return "jpeg";
        case PictureFormat::ProgressiveJpeg:
            return "progressive-jpeg";
        case PictureFormat::CmykJpeg:
            return "cmyk-jpeg";
        case PictureFormat::YcckJpeg:
            return "ycck-jpeg";
        case PictureFormat::Gif:
            return "gif";
        case PictureFormat::InterlacedGif:
            return "interlaced-gif";
        }
        // Reached only for a value outside the enumerators.
        return "?";
    }

    static bool isJpeg(PictureFormat f) {
        return f == PictureFormat::Jpeg || f == PictureFormat::ProgressiveJpeg ||
               f == PictureFormat::CmykJpeg || f == PictureFormat::YcckJpeg;
    }

    // The colour a format keeps of `c`: JPEG drops alpha, grey drops hue,
    // GIF keeps a pixel either clear or opaque.
    static PictureColour stored(PictureFormat f, PictureColour c) {
        // JPEG has no alpha, so every pixel comes back opaque.
        if (isJpeg(f)) return {c.r, c.g, c.b, 255};
        if (f == PictureFormat::GreyAlphaPng) {
            // For red (220, 40, 40) the grey value is 93, as computed by grey below.
            uint8_t g = grey(c);
            return {g, g, g, c.a};
        }
        if (f == PictureFormat::Gif || f == PictureFormat::InterlacedGif)
            return c.a < 128 ? PictureColour{0, 0, 0, 0} : PictureColour{c.r, c.g, c.b, 255};
        return c;
    }

    // Whether a drawn pixel shows the stored colour `want`: its alpha within
    // 0.01 and, unless it is clear, each channel within `tolerance`.
    static ::testing::AssertionResult drawnAs(const ui::Color& got, PictureColour want, double tolerance) {
        auto off = [](double a, double b, double most) { return std::abs(a - b) > most; };
        // Alpha is always compared; colour is compared only when the stored pixel is not clear,
        // since a clear pixel's colour is not kept. With tolerance 0.02 and want.r = 220, any r
        // from about 0.843 to 0.883 passes.
        if (off(got.a, want.a / 255.0, 0.01) ||
            (want.a != 0 && (off(got.r, want.r / 255.0, tolerance) || off(got.g, want.g / 255.0, tolerance) ||
                             off(got.b, want.b / 255.0, tolerance))))
            return ::testing::AssertionFailure()
                   << "drawn " << got.r << "," << got.g << "," << got.b << "," << got.a << " for stored "
                   << int(want.r) << "," << int(want.g) << "," << int(want.b) << "," << int(want.a);
        return ::testing::AssertionSuccess();
    }

    // Four quarters: red, green, blue and a clear one (bottom right).
    static PictureColour quarters(int x, int y, int w, int h) {
        // Halves are split by integer division, so for width 5 columns 2 to 4 count as right.
        bool right = x >= w / 2, bottom = y >= h / 2;
        if (!bottom) return right ? PictureColour{40, 180, 60, 255} : PictureColour{220, 40, 40, 255};
        // The clear quarter still has a near-white colour; only its alpha of 0 makes stored and
        // drawnAs ignore that colour.
        return right ? PictureColour{250, 250, 250, 0} : PictureColour{40, 60, 220, 255};
    }

    // Sixteen colours scattered: a picture whose pixel data is most of its file.
    static PictureColour noise(int x, int y) {
        // A multiplicative hash of x and y. The shift folds higher bits into the low six bits that
        // pick the colour.
        uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
        v ^= v >> 13;
        // Two bits of v per channel, times 80, give each channel one of 0, 80, 160 or 240, always
        // opaque.
        return {uint8_t((v & 3) * 80), uint8_t((v >> 2 & 3) * 80), uint8_t((v >> 4 & 3) * 80), 255};
    }

    static std::string quarters(PictureFormat f, int w, int h) {
        // Captures w and h, so the pattern can find the quarter borders from x and y alone.
        return encode(f, w, h, [w, h](int x, int y) { return quarters(x, y, w, h); });
    }

    static std::string encode(PictureFormat f, int w, int h, const Pattern& at) {
        switch (f) {
        case PictureFormat::Png:
            return png(w, h, at, 8, PNG_COLOR_TYPE_RGBA, false);
        case PictureFormat::InterlacedPng:
            return png(w, h, at, 8, PNG_COLOR_TYPE_RGBA, true);
        case PictureFormat::Png16:
            return png(w, h, at, 16, PNG_COLOR_TYPE_RGBA, false);
        case PictureFormat::InterlacedPng16:
            return png(w, h, at, 16, PNG_COLOR_TYPE_RGBA, true);
        case PictureFormat::PalettePng:
            return png(w, h, at, 8, PNG_COLOR_TYPE_PALETTE, false);
        case PictureFormat::GreyAlphaPng:
            return png(w, h, at, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false);
        case PictureFormat::Jpeg:
            return jpeg(w, h, at, JCS_YCbCr, false);
        case PictureFormat::ProgressiveJpeg:
            return jpeg(w, h, at, JCS_YCbCr, true);
        case PictureFormat::CmykJpeg:
            return jpeg(w, h, at, JCS_CMYK, false);
        case PictureFormat::YcckJpeg:
            return jpeg(w, h, at, JCS_YCCK, false);
        case PictureFormat::Gif:
            return gif(w, h, at, false);
        case PictureFormat::InterlacedGif:
            return gif(w, h, at, true);
        }
        // Reached only for a value outside the enumerators; the result is empty.
        return {};
    }

  private:
    // Integer luma with weights 299, 587 and 114 per thousand, truncated: (220·299 + 40·587 +
    // 40·114) / 1000 = 93.
    static uint8_t grey(PictureColour c) { return uint8_t((c.r * 299 + c.g * 587 + c.b * 114) / 1000); }

    // Palette pictures take at most 255 colours of the pattern, met first
    // row by row; the one clear entry is the last.
    static std::string png(int w, int h, const Pattern& at, int depth, int type, bool interlaced) {
        std::string out;
        png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(p);
        png_set_write_fn(
            p, &out,
            [](png_structp s, png_bytep d, png_size_t n) {
                static_cast<std::string*>(png_get_io_ptr(s))->append(reinterpret_cast<char*>(d), n);
            },
            nullptr);
        // Level 1 is zlib's fastest setting, and no row filtering means no per-row filter choice.
        png_set_compression_level(p, 1);
        png_set_filter(p, 0, PNG_FILTER_NONE);
        png_set_IHDR(p, info, png_uint_32(w), png_uint_32(h), depth, type,
                     interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        // Maps a colour's RGB key to its palette index; only palette pictures fill it.
        std::map<uint32_t, uint8_t> indices;
        if (type == PNG_COLOR_TYPE_PALETTE) {
            std::vector<png_color> palette;
            // Scans every pixel row by row and keeps the first 255 distinct opaque-or-partial
            // colours. Clear pixels and repeats add nothing.
            for (int y = 0; y < h && palette.size() < 255; ++y)
                for (int x = 0; x < w && palette.size() < 255; ++x) {
                    PictureColour c = at(x, y);
                    if (c.a == 0 || indices.count(key(c))) continue;
                    indices[key(c)] = uint8_t(palette.size());
                    palette.push_back({c.r, c.g, c.b});
                }
            // The clear entry goes last, at index indices.size(). Its alpha is 0 in tRNS, and
            // every other entry's alpha is 255.
            palette.push_back({0, 0, 0});
            std::vector<png_byte> alpha(palette.size(), 255);
            alpha.back() = 0;
            png_set_PLTE(p, info, palette.data(), int(palette.size()));
            png_set_tRNS(p, info, alpha.data(), int(alpha.size()), nullptr);
        }
        png_write_info(p, info);
        // With Adam7 this returns 7, so the whole picture is produced seven times over, one pass
        // after another.
        int passes = interlaced ? png_set_interlace_handling(p) : 1;
        // Sized for the widest layout, 8 bytes per 16-bit RGBA pixel, so one buffer serves every
        // colour type.
        std::vector<png_byte> row(static_cast<size_t>(w) * 8);
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < h; ++y) {
                // libpng takes from each row what the pass holds; rows the pass
                // skips are not made.
                bool inPass = !interlaced || PNG_ROW_IN_INTERLACE_PASS(y, pass);
                for (int x = 0; x < w && inPass; ++x) {
                    PictureColour c = at(x, y);
                    if (type == PNG_COLOR_TYPE_PALETTE) {
                        auto it = indices.find(key(c));
                        // Clear pixels and colours that did not fit in the palette both take the
                        // clear index.
                        row[size_t(x)] =
                            c.a == 0 || it == indices.end() ? png_byte(indices.size()) : it->second;
                    } else if (type == PNG_COLOR_TYPE_GRAY_ALPHA) {
                        row[size_t(x) * 2] = grey(c);
                        row[size_t(x) * 2 + 1] = c.a;
                    } else if (depth == 16) {
                        png_byte* px = &row[size_t(x) * 8];
                        // Writing each byte twice stores 8-bit 220 as 16-bit 56540, so the value
                        // scales to full range exactly.
                        for (uint8_t v : {c.r, c.g, c.b, c.a})
                            *px++ = v, *px++ = v; // v * 257, big-endian
                    } else {
                        png_byte* px = &row[size_t(x) * 4];
                        px[0] = c.r, px[1] = c.g, px[2] = c.b, px[3] = c.a;
                    }
                }
                // Every row goes to libpng in every pass; with interlace handling it keeps only
                // the pixels that the current pass needs.
                png_write_row(p, row.data());
            }
        png_write_end(p, nullptr);
        png_destroy_write_struct(&p, &info);
        return out;
    }

    // The key leaves out alpha, so colours equal in RGB share one palette entry whatever their
    // alpha.
    static uint32_t key(PictureColour c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

    // CMYK is written as Adobe's programs write it, inverted (255 is no
    // ink), with the Adobe marker; the grey component carries the black.
    static std::string jpeg(int w, int h, const Pattern& at, J_COLOR_SPACE space, bool progressive) {
        jpeg_compress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        // libjpeg allocates the output buffer and sets buffer and size when compression finishes;
        // the buffer is freed after the copy below.
        jpeg_mem_dest(&info, &buffer, &size);
        bool cmyk = space == JCS_CMYK || space == JCS_YCCK;
        info.image_width = JDIMENSION(w);
        info.image_height = JDIMENSION(h);
        info.input_components = cmyk ? 4 : 3;
        // Input is always given as RGB or CMYK; jpeg_set_colorspace then chooses the stored space
        // (YCbCr, CMYK or YCCK), and libjpeg converts between them.
        info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
        // jpeg_set_defaults resets colour space and quality, so it must come before the calls that
        // set them.
        jpeg_set_defaults(&info);
        jpeg_set_colorspace(&info, space);
        jpeg_set_quality(&info, 90, TRUE);
        // The progressive scan script depends on the component count, so it is set after the
        // colour space.
        if (progressive) jpeg_simple_progression(&info);
        jpeg_start_compress(&info, TRUE);
        std::vector<JSAMPLE> row(static_cast<size_t>(w) * 4);
        while (info.next_scanline < info.image_height) {
            int y = int(info.next_scanline);
            for (int x = 0; x < w; ++x) {
                PictureColour c = at(x, y);
                if (cmyk) {
                    // The largest channel becomes the black component, and each part is scaled
                    // against it with rounding. For (220, 40, 40): parts 255, 46, 46 and black
                    // 220, which gives back 220, about 40, about 40 when multiplied out. Black has
                    // most = 0, so every part is 0.
                    int most = std::max({c.r, c.g, c.b});
                    auto part = [most](uint8_t v) { return JSAMPLE(most ? (v * 255 + most / 2) / most : 0); };
                    JSAMPLE* px = &row[size_t(x) * 4];
                    px[0] = part(c.r), px[1] = part(c.g), px[2] = part(c.b), px[3] = JSAMPLE(most);
                } else {
                    JSAMPLE* px = &row[size_t(x) * 3];
                    px[0] = c.r, px[1] = c.g, px[2] = c.b;
                }
            }
            JSAMPROW rows[1] = {row.data()};
            // Each call writes one row and advances next_scanline, which ends the loop.
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
        // The bytes are copied before the compressor is destroyed and the buffer freed.
        std::string out(reinterpret_cast<char*>(buffer), size);
        jpeg_destroy_compress(&info);
        free(buffer);
        return out;
    }

    // One frame of up to 255 colours of the pattern and a clear entry; an
    // interlaced frame's rows are written in the order of its four passes.
    static std::string gif(int w, int h, const Pattern& at, bool interlaced) {
        std::vector<GifColorType> colours;
        std::map<uint32_t, uint8_t> indices;
        // Colours are sampled on a grid of about 64 by 64 points, so a 4096-wide picture is
        // sampled every 64th pixel. A colour met only between grid points maps to the clear entry
        // when pixels are written.
        for (int y = 0; y < h && colours.size() < 255; y += std::max(1, h / 64))
            for (int x = 0; x < w && colours.size() < 255; x += std::max(1, w / 64)) {
                PictureColour c = at(x, y);
                if (c.a < 128 || indices.count(key(c))) continue;
                indices[key(c)] = uint8_t(colours.size());
                colours.push_back({c.r, c.g, c.b});
            }
        // The clear index follows the found colours, so it is at most 255.
        uint8_t clear = uint8_t(colours.size());
        // The map is padded to 256 entries, since giflib colour maps must have a power-of-two
        // size.
        colours.resize(256, GifColorType{0, 0, 0});
        std::string out;
        int error = 0;
        GifFileType* file = EGifOpen(
            &out,
            [](GifFileType* f, const GifByteType* d, int n) {
                // The user data is the output string; returning n reports every byte as written.
                static_cast<std::string*>(f->UserData)->append(reinterpret_cast<const char*>(d), size_t(n));
                return n;
            },
            &error);
        // true asks for the GIF89 header, which the transparency extension needs.
        EGifSetGifVersion(file, true);
        ColorMapObject* map = GifMakeMapObject(256, colours.data());
        EGifPutScreenDesc(file, w, h, 8, 0, map);
        GraphicsControlBlock control{};
        control.TransparentColor = clear;
        GifByteType extension[4];
        // The graphics control block carries the clear index and is written before the image
        // descriptor, so it applies to this frame.
        size_t length = EGifGCBToExtension(&control, extension);
        EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, int(length), extension);
        EGifPutImageDesc(file, 0, 0, w, h, interlaced, nullptr);
        std::vector<GifPixelType> line(static_cast<size_t>(w));
        auto put = [&](int y) {
            for (int x = 0; x < w; ++x) {
                PictureColour c = at(x, y);
                auto it = indices.find(key(c));
                line[size_t(x)] = c.a < 128 || it == indices.end() ? clear : it->second;
            }
            EGifPutLine(file, line.data(), w);
        };
        if (interlaced) {
            // The four interlace passes take every 8th row from 0, every 8th from 4, every 4th
            // from 2 and every 2nd from 1. For h = 10 the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
            const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < h; y += step[pass])
                    put(y);
        } else {
            for (int y = 0; y < h; ++y)
                put(y);
        }
        EGifCloseFile(file, &error);
        // The colour map is freed only after the file is closed.
        GifFreeMapObject(map);
        return out;
    }
};

} // namespace testsupport
