#pragma once

#include "platform/ui/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class GifImage;

// A decoded picture: straight (not premultiplied) RGBA pixels, 8 bits per
// channel, rows top to bottom, and a scale (pixels per point).
//
// Scale: 2 or 3 for files named "NAME@2x.ext" / "NAME@3x.ext"; files of the
// main bundle take the scale the resource manifest gives them (the bundle's
// art is stored at 2x unless an entry says otherwise); other files and raw
// bytes are 1x.
class Image {
  public:
    Image(int pixelWidth, int pixelHeight, std::vector<uint8_t> rgba, double scale = 1);

    // A bundle image, cached by name. `name` may omit the extension (".png"
    // is tried, then ".jpg"); an "@2x" file is preferred when one exists.
    // Null when there is no such image or it does not decode.
    static std::shared_ptr<Image> imageNamed(const std::string& name);
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::filesystem::path& path);
    // PNG, JPEG, GIF (first frame), BMP... bytes; null when they do not decode.
    static std::shared_ptr<Image> imageWithData(std::string_view bytes, double scale = 1);
    static std::shared_ptr<Image> imageWithData(const std::vector<uint8_t>& bytes, double scale = 1);
    // The same picture for drawing at `drawn` points with `density` pixels
    // per point: its size in points is that of the whole decode at `scale`,
    // but it holds no more pixels than such a drawing needs (shrunk with
    // its aspect kept, so that both sides have enough; never enlarged), and
    // a large PNG, JPEG or GIF is shrunk as it is read. For pictures from
    // outside, which may be far larger than where they are shown.
    static std::shared_ptr<Image> imageWithData(std::string_view bytes, double scale, Size drawn,
                                                double density);
    // A plain image of one colour (placeholders, tests).
    static std::shared_ptr<Image> filled(Size points, Color color, double scale = 1);
    // Empties the named-image cache (tests, bundle switch).
    static void clearCache();

    // The frames of an animated GIF: a bundle name (".gif" is added when the
    // name has no extension) or a file path. Null when missing or unreadable.
    static std::shared_ptr<GifImage> gifFrames(const std::string& nameOrPath);

    // Scale of a file by its name and place (see the class comment).
    static double scaleForFile(const std::filesystem::path& path);

    Size size() const { return {width_ / scale_, height_ / scale_}; }
    double scale() const { return scale_; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    const std::vector<uint8_t>& rgba() const { return *pixels_; }
    // Bytes held by the pixels.
    size_t byteCount() const { return pixels_->size(); }
    // Pixel colour (components 0..1); clear outside the picture.
    Color pixelAt(int x, int y) const;

    // The name or path the image was loaded from ("" for bytes).
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Stretchable image: the caps keep their size and the middle stretches
    // when drawn into a larger frame.
    EdgeInsets capInsets() const { return caps_; }
    std::shared_ptr<Image> resizableImageWithCapInsets(EdgeInsets caps) const;
    std::shared_ptr<Image> stretchableImageWithLeftCapWidthTopCapHeight(double leftCap, double topCap) const;

    // Slot where a renderer keeps its converted copy of the pixels; shared
    // by the resizable copies of this image.
    std::shared_ptr<void> drawCache() const { return *cache_; }
    void setDrawCache(std::shared_ptr<void> cache) const { *cache_ = std::move(cache); }

  private:
    int width_, height_;
    std::shared_ptr<const std::vector<uint8_t>> pixels_;
    double scale_;
    std::string name_;
    EdgeInsets caps_;
    std::shared_ptr<std::shared_ptr<void>> cache_;
};

} // namespace ui
