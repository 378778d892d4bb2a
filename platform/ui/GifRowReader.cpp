/*
 * Streams the first frame of a GIF as canvas-wide RGBA rows, reading from memory through giflib's
 * custom-read callback. read opens the file, finds the first frame and its clear index, buffers an
 * interlaced frame's indices in row order, then calls `start` with the canvas size and `row` once
 * per canvas row, leaving rows and pixels outside the frame transparent. check walks the same
 * frame without output, requiring terminated data sub-blocks and decoding rows until about
 * `pixels` indices are seen.
 */
#include "platform/ui/GifRowReader.h"

#include "platform/ui/ImageDecoder.h"
#include "platform/ui/LargeDecodeGate.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ui {

namespace {

using Result = RowDecoder::Result;

// Read cursor over the in-memory bytes.
struct Source {
    std::string_view bytes;
    size_t at = 0;
};

int readBytes(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<Source*>(gif->UserData);
    // Copies no more than what remains, so a read past the end returns a short count instead of
    // overrunning; a negative length reads nothing.
    size_t n = std::min(size_t(std::max(length, 0)), source->bytes.size() - source->at);
    std::memcpy(out, source->bytes.data() + source->at, n);
    source->at += n;
    return int(n);
}

// Closes the giflib handle on every return path.
struct Closer {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifFile = std::unique_ptr<GifFileType, Closer>;

// The first frame: its place on the canvas, its colours, its clear index
// (-1: none) and where its data begins in the file.
struct Frame {
    int left, top, width, height;
    bool interlaced;
    const ColorMapObject* colours;
    int clear;
    size_t dataAt;
};

// Reads up to the first frame's pixel data; nullopt when the file is broken,
// has no frame, or its frame does not lie within the screen.
std::optional<Frame> firstFrame(GifFileType* gif, const Source& source) {
    // The canvas must have positive sides no larger than ImageDecoder::kMaxSide.
    if (gif->SWidth <= 0 || gif->SHeight <= 0 || gif->SWidth > ImageDecoder::kMaxSide ||
        gif->SHeight > ImageDecoder::kMaxSide)
        return std::nullopt;
    int clear = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return std::nullopt;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return std::nullopt;
            // The block's first byte is its length.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                clear = block[1] & 1 ? block[4] : -1;
            // Drains the extension's remaining sub-blocks so the next record type is read from the
            // right place.
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return std::nullopt;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) return std::nullopt;
            const GifImageDesc& d = gif->Image;
            // The frame must lie within the canvas, so compose writes inside each canvas row.
            if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0 || d.Left + d.Width > gif->SWidth ||
                d.Top + d.Height > gif->SHeight)
                return std::nullopt;
            // The frame's local colour map wins over the global one; with neither the file is
            // treated as broken.
            const ColorMapObject* colours = d.ColorMap ? d.ColorMap : gif->SColorMap;
            if (!colours) return std::nullopt;
            // dataAt is the read position right after the descriptor, which dataWhole reads as the
            // first sub-block's length byte.
            return Frame{d.Left, d.Top, d.Width, d.Height, d.Interlace, colours, clear, source.at};
        } else {
            return std::nullopt;
        }
    }
}

// Whether the data sub-blocks starting at `at` reach their closing empty block.
bool dataWhole(std::string_view b, size_t at) {
    // Hops from length byte to length byte: 3,a,b,c,0 moves from 0 to 4 and finds the zero; bytes
    // that end first give false.
    while (at < b.size()) {
        uint8_t length = uint8_t(b[at]);
        if (length == 0) return true;
        at += 1 + size_t(length);
    }
    return false;
}

// Reads the frame's next row of indices. False on a fault; a frame whose
// data ends before its last pixel ends there (`ended`), its rest clear.
bool nextRow(GifFileType* gif, std::vector<GifPixelType>& indices, bool& ended) {
    if (ended) return true;
    if (DGifGetLine(gif, indices.data(), int(indices.size())) != GIF_ERROR) return true;
    // Data that ends too soon counts as ended, with true; any other error gives false. Later calls
    // return true at once and leave the indices untouched.
    ended = gif->Error == D_GIF_ERR_EOF_TOO_SOON;
    return ended;
}

void compose(const Frame& frame, const GifPixelType* indices, uint8_t* canvasRow) {
    // Four bytes per pixel, starting at the frame's left edge.
    uint8_t* px = canvasRow + size_t(frame.left) * 4;
    for (int x = 0; x < frame.width; ++x, px += 4) {
        int index = indices[x];
        // The clear index and indices past the colour map leave the pixel as it is, transparent
        // zero from the fill.
        if (index == frame.clear || index >= frame.colours->ColorCount) continue;
        const GifColorType& c = frame.colours->Colors[index];
        px[0] = c.Red, px[1] = c.Green, px[2] = c.Blue, px[3] = 255;
    }
}

} // namespace

bool GifRowReader::recognizes(std::string_view b) {
    // Needs the "GIF8" signature and at least 6 bytes.
    return b.size() >= 6 && std::memcmp(b.data(), "GIF8", 4) == 0;
}

RowDecoder::Result GifRowReader::read(std::string_view bytes, const RowDecoder::Start& start,
                                      const RowDecoder::Row& row) {
    Source source{bytes};
    int error = 0;
    GifFile gif(DGifOpen(&source, readBytes, &error));
    if (!gif) return Result::Broken;
    auto frame = firstFrame(gif.get(), source);
    if (!frame) return Result::Broken;
    // Output rows are as wide and as many as the canvas, not the frame.
    const int width = gif->SWidth, height = gif->SHeight;
    std::vector<GifPixelType> indices(size_t(frame->width));
    bool ended = false;

    // An interlaced frame stores its rows in four passes: every 8th from
    // 0, every 8th from 4, every 4th from 2, every 2nd from 1.
    std::unique_lock<std::mutex> gate;
    std::vector<GifPixelType> stored;
    std::vector<bool> came;
    if (frame->interlaced) {
        size_t count = size_t(frame->width) * size_t(frame->height);
        // The gate is entered with the full index count and held until read returns.
        gate = LargeDecodeGate::enter(count);
        stored.resize(count);
        came.resize(size_t(frame->height));
        const int first[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = first[pass]; y < frame->height; y += step[pass]) {
                if (!nextRow(gif.get(), indices, ended)) return Result::Broken;
                // Leaves only the current pass; later passes break at once, and rows never filled
                // keep `came` false and stay transparent.
                if (ended) break;
                std::copy(indices.begin(), indices.end(), stored.begin() + ptrdiff_t(y) * frame->width);
                came[size_t(y)] = true;
            }
    }

    // Called only after an interlaced frame is buffered, so its faults return Broken before any
    // output; a false from `start` also gives Broken.
    if (!start(width, height)) return Result::Broken;
    std::vector<uint8_t> canvas(size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        // Cleared for every row, so rows above or below the frame are fully transparent.
        std::fill(canvas.begin(), canvas.end(), 0);
        int frameRow = y - frame->top;
        if (frameRow >= 0 && frameRow < frame->height) {
            if (frame->interlaced) {
                if (came[size_t(frameRow)])
                    compose(*frame, stored.data() + size_t(frameRow) * size_t(frame->width), canvas.data());
            } else {
                if (!nextRow(gif.get(), indices, ended)) return Result::Broken;
                if (!ended) compose(*frame, indices.data(), canvas.data());
            }
        }
        // The callback can stop the decode, which returns Stopped.
        if (!row(canvas.data())) return Result::Stopped;
    }
    return Result::Read;
}

RowDecoder::Result GifRowReader::check(std::string_view bytes, size_t pixels) {
    Source source{bytes};
    int error = 0;
    GifFile gif(DGifOpen(&source, readBytes, &error));
    if (!gif) return Result::Broken;
    auto frame = firstFrame(gif.get(), source);
    // The data sub-blocks must reach their terminator before any decoding.
    if (!frame || !dataWhole(bytes, frame->dataAt)) return Result::Broken;
    std::vector<GifPixelType> indices(size_t(frame->width));
    bool ended = false;
    size_t seen = 0;
    // Decodes whole rows until at least `pixels` indices are seen: width 100 and 250 pixels
    // decodes 3 rows; data that ends early stops the loop yet still returns Read.
    for (int y = 0; y < frame->height && seen < pixels && !ended; ++y, seen += indices.size())
        if (!nextRow(gif.get(), indices, ended)) return Result::Broken;
    return Result::Read;
}

} // namespace ui
