#include "platform/ui/JpegRowReader.h"

#include "platform/ui/ImageDecoder.h"
#include "platform/ui/LargeDecodeGate.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <jpeglib.h>

#include <jerror.h>

namespace ui {

namespace {

using Result = RowDecoder::Result;

// libjpeg's default handler ends the process; this one jumps back instead.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Warnings pass, but a file that ends before its picture does is broken:
// libjpeg would fill the rest with grey.
void onMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) jumpBack(info);
}

void watchScans(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > JpegRowReader::kMaxScans)
        jumpBack(info);
}

// Bytes of the coefficients a multi-scan file keeps while it is read.
size_t coefficientBytes(const jpeg_decompress_struct& info) {
    size_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& comp = info.comp_info[c];
        auto roundUp = [](size_t v, int to) { return (v + size_t(to) - 1) / size_t(to) * size_t(to); };
        blocks += roundUp(comp.width_in_blocks, comp.h_samp_factor) *
                  roundUp(comp.height_in_blocks, comp.v_samp_factor);
    }
    return blocks * DCTSIZE2 * sizeof(JCOEF);
}

// CMYK samples to RGBA in place. Adobe's programs store the inks inverted
// (255: none), and say so with their marker.
void cmykToRgba(uint8_t* px, size_t count, bool inverted) {
    for (size_t i = 0; i < count; ++i, px += 4) {
        unsigned k = inverted ? px[3] : 255u - px[3];
        for (int c = 0; c < 3; ++c) {
            unsigned v = inverted ? px[c] : 255u - px[c];
            px[c] = uint8_t((v * k + 127) / 255);
        }
        px[3] = 255;
    }
}

// Whether every component's DC coefficients have come whole (all their
// bits): all a 1/8 picture is made of.
bool dcComplete(const jpeg_decompress_struct& info) {
    for (int c = 0; c < info.num_components; ++c)
        if (info.coef_bits[c][0] != 0) return false;
    return true;
}

// Walks the markers from SOI to EOI, over each segment by its length and
// over entropy-coded data to the next marker: a file cut short never
// reaches EOI. Costs a scan of the bytes, no decoding.
bool reachesEnd(std::string_view b) {
    auto at = [&](size_t i) { return uint8_t(b[i]); };
    size_t i = 2;
    while (i + 1 < b.size()) {
        if (at(i) != 0xFF) return false;
        uint8_t marker = at(i + 1);
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD9) return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (i + 3 >= b.size()) return false;
        size_t length = size_t(at(i + 2)) << 8 | at(i + 3);
        if (length < 2) return false;
        i += 2 + length;
        if (marker != 0xDA) continue;
        // Entropy-coded data: 0xFF is followed by 0 (a data byte), a restart
        // marker or more 0xFF; anything else is the next marker.
        while (i + 1 < b.size()) {
            const void* ff = std::memchr(b.data() + i, 0xFF, b.size() - i - 1);
            if (!ff) return false;
            i = size_t(static_cast<const char*>(ff) - b.data());
            uint8_t next = at(i + 1);
            if (next == 0 || (next >= 0xD0 && next <= 0xD7))
                i += 2;
            else if (next == 0xFF)
                ++i;
            else
                break;
        }
    }
    return false;
}

// What must survive a jump back to setjmp lives here, on the heap, made
// before the jump point: no C++ object is left half-done by the jump.
struct Work {
    // First, so that it is let go last, after the memory it guards.
    std::unique_lock<std::mutex> gate;
    std::vector<uint8_t> line;
    Result result = Result::Broken;
};

} // namespace

bool JpegRowReader::recognizes(std::string_view b) {
    return b.size() >= 4 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8 && uint8_t(b[2]) == 0xFF;
}

RowDecoder::Result JpegRowReader::read(std::string_view bytes, int wantWidth, int wantHeight,
                                       const RowDecoder::Start& start, const RowDecoder::Row& row) {
    return decode(bytes, wantWidth, wantHeight, start, row, false);
}

RowDecoder::Result JpegRowReader::decode(std::string_view bytes, int wantWidth, int wantHeight,
                                         const RowDecoder::Start& start, const RowDecoder::Row& row,
                                         bool multiScanHeaderOnly) {
    jpeg_decompress_struct info;
    JpegError error;
    jpeg_progress_mgr progress{};
    auto work = std::make_unique<Work>();
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jumpBack;
    error.manager.emit_message = onMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return work->result;
    }
    jpeg_create_decompress(&info);
    progress.progress_monitor = watchScans;
    info.progress = &progress;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width > unsigned(ImageDecoder::kMaxSide) ||
        info.image_height > unsigned(ImageDecoder::kMaxSide))
        jumpBack(reinterpret_cast<j_common_ptr>(&info));
    if (multiScanHeaderOnly && jpeg_has_multiple_scans(&info)) {
        jpeg_destroy_decompress(&info);
        return Result::Read;
    }
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    info.scale_num = 1;
    info.scale_denom = 1;
    for (unsigned denom = 8; denom > 1; denom /= 2) {
        if (info.image_width / denom >= unsigned(wantWidth) &&
            info.image_height / denom >= unsigned(wantHeight)) {
            info.scale_denom = denom;
            break;
        }
    }
    // At 1/8 a pixel is a block's DC coefficient alone: a progressive file
    // is read only until its DC scans are in, whatever scans follow.
    bool dcOnly = info.progressive_mode && info.scale_denom == 8;
    info.buffered_image = dcOnly;
    info.do_block_smoothing = FALSE;
    if (jpeg_has_multiple_scans(&info)) work->gate = LargeDecodeGate::enter(coefficientBytes(info));
    jpeg_start_decompress(&info);
    if (dcOnly) {
        for (int state = 0;
             state != JPEG_REACHED_EOI && !(state == JPEG_SCAN_COMPLETED && dcComplete(info));) {
            state = jpeg_consume_input(&info);
            if (state == JPEG_SUSPENDED) jumpBack(reinterpret_cast<j_common_ptr>(&info));
        }
        jpeg_start_output(&info, info.input_scan_number);
    }
    if (info.output_components != 4 || !start(int(info.output_width), int(info.output_height)))
        jumpBack(reinterpret_cast<j_common_ptr>(&info));
    work->line.resize(size_t(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {work->line.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) jumpBack(reinterpret_cast<j_common_ptr>(&info));
        if (cmyk) cmykToRgba(work->line.data(), info.output_width, info.saw_Adobe_marker);
        if (!row(work->line.data())) {
            work->result = Result::Stopped;
            jumpBack(reinterpret_cast<j_common_ptr>(&info));
        }
    }
    // What follows the last row (the rest of a progressive file, the end
    // marker) is not needed for the picture; a check walks to it.
    jpeg_destroy_decompress(&info);
    return Result::Read;
}

RowDecoder::Result JpegRowReader::check(std::string_view bytes) {
    if (!reachesEnd(bytes)) return Result::Broken;
    return decode(
        bytes, 1, 1, [](int, int) { return true; }, [](const uint8_t*) { return true; }, true);
}

} // namespace ui
