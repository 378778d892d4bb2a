#include "platform/ui/RowDecoder.h"

#include "platform/ui/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace ui {

namespace {

constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool isPng(std::string_view b) {
    return b.size() >= 33 && std::memcmp(b.data(), kPngSignature, 8) == 0;
}

bool isJpeg(std::string_view b) {
    return b.size() >= 4 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8 && uint8_t(b[2]) == 0xFF;
}

// IHDR is the first chunk: its interlace byte lies at offset 28.
bool isInterlacedPng(std::string_view b) {
    return b[28] != 0;
}

struct PngSource {
    std::string_view bytes;
    size_t at = 0;
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->bytes.size() - source->at) png_error(png, "truncated");
    std::memcpy(out, source->bytes.data() + source->at, length);
    source->at += length;
}

void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// libjpeg's default handler ends the process; this one jumps back instead.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpegMessage(j_common_ptr) {}

} // namespace

RowDecoder::Result RowDecoder::read(std::string_view bytes, int wantWidth, int wantHeight, const Start& start,
                                    const Row& row) {
    if (isPng(bytes)) return isInterlacedPng(bytes) ? Result::Unsupported : readPng(bytes, start, row);
    if (isJpeg(bytes)) return readJpeg(bytes, wantWidth, wantHeight, start, row);
    return Result::Unsupported;
}

// Everything that must survive a jump back to setjmp is made before it and
// is not changed after it, so no C++ object is left half-done.
RowDecoder::Result RowDecoder::readPng(std::string_view bytes, const Start& start, const Row& row) {
    PngSource source{bytes};
    // On the heap, so that the jump back leaves no stale copy of it.
    auto line = std::make_unique<std::vector<uint8_t>>();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return Result::Broken;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Result::Broken;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Result::Broken;
    }
    png_set_user_limits(png, ImageDecoder::kMaxSide, ImageDecoder::kMaxSide);
    png_set_read_fn(png, &source, pngRead);
    png_read_info(png, info);
    // Whatever the file holds becomes 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4 || !start(int(width), int(height)))
        png_error(png, "refused");
    line->resize(size_t(width) * 4);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, line->data(), nullptr);
        if (!row(line->data())) {
            png_destroy_read_struct(&png, &info, nullptr);
            return Result::Stopped;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return Result::Read;
}

RowDecoder::Result RowDecoder::readJpeg(std::string_view bytes, int wantWidth, int wantHeight,
                                        const Start& start, const Row& row) {
    jpeg_decompress_struct info;
    JpegError error;
    auto line = std::make_unique<std::vector<uint8_t>>();
    volatile Result unsupported = Result::Broken;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegExit;
    error.manager.output_message = jpegMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return unsupported;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width > unsigned(ImageDecoder::kMaxSide) ||
        info.image_height > unsigned(ImageDecoder::kMaxSide))
        jpegExit(reinterpret_cast<j_common_ptr>(&info));
    // A progressive file keeps all its coefficients while it is read, and
    // CMYK has no direct RGBA output: both go to the whole-picture decoder.
    if (info.progressive_mode || info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        unsupported = Result::Unsupported;
        jpegExit(reinterpret_cast<j_common_ptr>(&info));
    }
    info.out_color_space = JCS_EXT_RGBA;
    info.scale_num = 1;
    info.scale_denom = 1;
    for (unsigned denom = 8; denom > 1; denom /= 2) {
        if (info.image_width / denom >= unsigned(wantWidth) &&
            info.image_height / denom >= unsigned(wantHeight)) {
            info.scale_denom = denom;
            break;
        }
    }
    jpeg_start_decompress(&info);
    if (info.output_components != 4 || !start(int(info.output_width), int(info.output_height)))
        jpegExit(reinterpret_cast<j_common_ptr>(&info));
    line->resize(size_t(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {line->data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) jpegExit(reinterpret_cast<j_common_ptr>(&info));
        if (!row(line->data())) {
            jpeg_destroy_decompress(&info);
            return Result::Stopped;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return Result::Read;
}

} // namespace ui
