#include "platform/ui/PngRowReader.h"

#include "platform/ui/ImageDecoder.h"
#include "platform/ui/LargeDecodeGate.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace ui {

namespace {

using Result = RowDecoder::Result;

constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Adam7's last pass: every pixel of every odd row.
constexpr int kLastPass = 6;

struct Source {
    std::string_view bytes;
    size_t at = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->bytes.size() - source->at) png_error(png, "truncated");
    std::memcpy(out, source->bytes.data() + source->at, length);
    source->at += length;
}

void fail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void ignore(png_structp, png_const_charp) {}

uint32_t bigEndian32(std::string_view b, size_t at) {
    auto byte = [&](size_t i) { return uint32_t(uint8_t(b[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// Walks the chunks from the signature to IEND: a file cut short fails, and
// so does a critical chunk whose checksum is wrong (libpng reads damaged
// ancillary chunks past a warning, so they pass here too).
bool chunksWhole(std::string_view b) {
    size_t at = sizeof kSignature;
    while (b.size() - at >= 12) {
        uint32_t length = bigEndian32(b, at);
        if (length > b.size() - at - 12) return false;
        const char* type = b.data() + at + 4;
        bool critical = (type[0] & 0x20) == 0;
        uLong sum = crc32(0, reinterpret_cast<const Bytef*>(type), uInt(length + 4));
        if (critical && sum != bigEndian32(b, at + 8 + length)) return false;
        if (std::memcmp(type, "IEND", 4) == 0) return true;
        at += size_t(length) + 12;
    }
    return false;
}

// What must survive a jump back to setjmp lives here, on the heap, made
// before the jump point: no C++ object is left half-done by the jump.
struct Work {
    // First, so that it is let go last, after the memory it guards.
    std::unique_lock<std::mutex> gate;
    std::vector<uint8_t> line;
    std::vector<uint8_t> whole;
    std::vector<png_bytep> rows;
    Result result = Result::Broken;
};

// Makes a read struct and its info over `source`, with the decoder's limit
// on a side; false (nothing left made) when libpng has no memory for them.
bool openRead(Source& source, png_structp& png, png_infop& info) {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore);
    if (!png) return false;
    info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    png_set_user_limits(png, ImageDecoder::kMaxSide, ImageDecoder::kMaxSide);
    png_set_read_fn(png, &source, readBytes);
    return true;
}

// Reads the header and sets the reading up for 8-bit RGBA; whole: libpng
// puts an interlaced picture's passes together. Jumps back on a fault.
void prepare(png_structp png, png_infop info, bool whole) {
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    if (whole) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(png_get_image_width(png, info)) * 4) png_error(png, "not RGBA");
}

} // namespace

bool PngRowReader::recognizes(std::string_view b) {
    return b.size() >= 33 && std::memcmp(b.data(), kSignature, sizeof kSignature) == 0;
}

RowDecoder::Result PngRowReader::read(std::string_view bytes, int wantHeight, const RowDecoder::Start& start,
                                      const RowDecoder::Row& row) {
    Source source{bytes};
    auto work = std::make_unique<Work>();
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (!openRead(source, png, info)) return Result::Broken;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return work->result;
    }
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    bool interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
    bool oddRows = interlaced && height / 2 >= png_uint_32(wantHeight > 1 ? wantHeight : 1);
    prepare(png, info, interlaced && !oddRows);
    work->line.resize(size_t(width) * 4);
    auto deliver = [&](const uint8_t* rgba) {
        if (row(rgba)) return;
        work->result = Result::Stopped;
        png_longjmp(png, 1);
    };
    if (!interlaced) {
        if (!start(int(width), int(height))) png_error(png, "refused");
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, work->line.data(), nullptr);
            deliver(work->line.data());
        }
    } else if (oddRows) {
        // The earlier passes are read (their data comes first) but not kept.
        if (!start(int(width), int(height / 2))) png_error(png, "refused");
        for (int pass = 0; pass <= kLastPass; ++pass) {
            if (PNG_PASS_COLS(width, pass) == 0) continue;
            for (png_uint_32 y = 0, rows = PNG_PASS_ROWS(height, pass); y < rows; ++y) {
                png_read_row(png, work->line.data(), nullptr);
                if (pass == kLastPass) deliver(work->line.data());
            }
        }
    } else {
        // Drawn at more than half its height: the picture is not much larger
        // than its drawing.
        work->gate = LargeDecodeGate::enter(size_t(width) * height * 4);
        work->whole.resize(size_t(width) * height * 4);
        for (png_uint_32 y = 0; y < height; ++y)
            work->rows.push_back(work->whole.data() + size_t(y) * width * 4);
        png_read_image(png, work->rows.data());
        if (!start(int(width), int(height))) png_error(png, "refused");
        for (png_bytep line : work->rows)
            deliver(line);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return Result::Read;
}

RowDecoder::Result PngRowReader::check(std::string_view bytes, size_t pixels) {
    if (!chunksWhole(bytes)) return Result::Broken;
    Source source{bytes};
    auto work = std::make_unique<Work>();
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (!openRead(source, png, info)) return Result::Broken;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Result::Broken;
    }
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    bool interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
    prepare(png, info, false);
    work->line.resize(size_t(width) * 4);
    size_t seen = 0;
    for (int pass = 0; pass <= (interlaced ? kLastPass : 0) && seen < pixels; ++pass) {
        png_uint_32 columns = interlaced ? PNG_PASS_COLS(width, pass) : width;
        png_uint_32 rows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
        if (columns == 0) continue;
        for (png_uint_32 y = 0; y < rows && seen < pixels; ++y) {
            png_read_row(png, work->line.data(), nullptr);
            seen += columns;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return Result::Read;
}

} // namespace ui
