/*
 * Sends the bytes to the first reader whose signature check accepts them, trying PNG, then JPEG,
 * then GIF, and answers Unsupported, without calling either callback, when none does.
 */
#include "platform/ui/RowDecoder.h"

#include "platform/ui/GifRowReader.h"
#include "platform/ui/JpegRowReader.h"
#include "platform/ui/PngRowReader.h"

namespace ui {

RowDecoder::Result RowDecoder::read(std::string_view bytes, int wantWidth, int wantHeight, const Start& start,
                                    const Row& row) {
    if (PngRowReader::recognizes(bytes)) return PngRowReader::read(bytes, wantHeight, start, row);
    // Only the JPEG reader is given the wanted width; the GIF reader gets no wanted size at all.
    if (JpegRowReader::recognizes(bytes))
        return JpegRowReader::read(bytes, wantWidth, wantHeight, start, row);
    if (GifRowReader::recognizes(bytes)) return GifRowReader::read(bytes, start, row);
    return Result::Unsupported;
}

RowDecoder::Result RowDecoder::check(std::string_view bytes, size_t pixels) {
    if (PngRowReader::recognizes(bytes)) return PngRowReader::check(bytes, pixels);
    if (JpegRowReader::recognizes(bytes)) return JpegRowReader::check(bytes);
    if (GifRowReader::recognizes(bytes)) return GifRowReader::check(bytes, pixels);
    return Result::Unsupported;
}

} // namespace ui
