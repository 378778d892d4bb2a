/*
 * Loads, caches and builds Image objects. A bundle name becomes a list of candidate file names,
 * the first one the bundle resolves is read and decoded through ImageDecoder, and its scale comes
 * from an "@2x"/"@3x" suffix, the bundle's manifest, or a default. Named images stay in a
 * process-wide map keyed by bundle path and name, guarded by cacheMutex. The manifest is parsed
 * once per bundle root and reused under its own mutex. Copies of an Image share its pixel buffer
 * and its draw-cache slot, so resizable copies cost no pixels.
 */
#include "platform/ui/Image.h"

#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/ui/GifImage.h"
#include "platform/ui/ImageDecoder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace ui {

namespace fs = std::filesystem;

namespace {

// Guards namedCache; it is held only around lookups and inserts, never while a file is read or
// decoded.
std::mutex cacheMutex;
std::map<std::string, std::shared_ptr<Image>>& namedCache() {
    static std::map<std::string, std::shared_ptr<Image>> cache;
    return cache;
}

// Per-file scales of the bundle's resource manifest ("resources" -> name -> "scale").
struct ManifestScales {
    // Canonical bundle root whose manifest produced `resources`; a call with another root reloads
    // it.
    fs::path root;
    nlohmann::json resources;
};

std::mutex manifestMutex;

// Tries the full relative path first, then the bare file name. Once an entry object is found, its
// answer is final: "art/b.png" with an entry that has no positive scale gives nullopt, even if
// "b.png" has one.
std::optional<double> manifestScale(const fs::path& root, const fs::path& relative) {
    static ManifestScales loaded;
    std::lock_guard lock(manifestMutex);
    // A missing manifest, unparsable JSON (parse without exceptions yields a non-object) or a
    // non-object "resources" leaves an empty object, so every lookup gives nullopt.
    if (loaded.root != root) {
        loaded.root = root;
        loaded.resources = nlohmann::json::object();
        if (auto text = core::Files::read(root / "manifest.json")) {
            auto json = nlohmann::json::parse(*text, nullptr, false);
            if (json.is_object() && json.contains("resources") && json["resources"].is_object())
                loaded.resources = json["resources"];
        }
    }
    for (const std::string& key : {relative.generic_string(), relative.filename().string()}) {
        auto it = loaded.resources.find(key);
        if (it == loaded.resources.end() || !it->is_object()) continue;
        auto s = it->find("scale");
        if (s != it->end() && s->is_number() && s->get<double>() > 0) return s->get<double>();
        return std::nullopt;
    }
    return std::nullopt;
}

// The folder part of `p` relative to `root`, when `p` lies inside it.
std::optional<fs::path> insideFolder(const fs::path& root, const fs::path& p) {
    std::error_code ec;
    // Both sides are canonicalised so that symlinks and ".." do not defeat the lexical comparison
    // below.
    fs::path r = fs::weakly_canonical(root, ec);
    if (ec) return std::nullopt;
    fs::path q = fs::weakly_canonical(p, ec);
    if (ec) return std::nullopt;
    fs::path rel = q.lexically_relative(r);
    // An empty result (no common base) or one starting with ".." means `p` lies outside `root`.
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    return rel;
}

// Taken by value so the lowercasing leaves the caller's string alone; ".PNG" matches.
bool isImageExtension(std::string ext) {
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".gif" || ext == ".bmp";
}

// File names to try for a named image, best first.
std::vector<std::string> candidates(const std::string& name, const std::string& defaultExt) {
    fs::path p(name);
    std::string dir = p.has_parent_path() ? p.parent_path().generic_string() + "/" : "";
    std::string ext = p.extension().string();
    std::vector<std::string> out;
    if (isImageExtension(ext)) {
        std::string stem = p.stem().string();
        if (stem.ends_with("@2x")) return {name};
        return {dir + stem + "@2x" + ext, name};
    }
    for (const std::string& e : {defaultExt, std::string(".jpg")}) {
        out.push_back(name + "@2x" + e);
        out.push_back(name + e);
    }
    return out;
}

std::optional<fs::path> findInBundle(const std::string& name, const std::string& defaultExt) {
    auto& bundle = core::Bundle::mainBundle();
    for (const auto& candidate : candidates(name, defaultExt)) {
        if (auto path = bundle.pathForResource(candidate)) return path;
    }
    return std::nullopt;
}

} // namespace

// Negative sizes clamp to 0, a non-positive scale becomes 1, and each new image gets its own empty
// draw-cache slot.
Image::Image(int pixelWidth, int pixelHeight, std::vector<uint8_t> rgba, double scale)
    : width_(std::max(0, pixelWidth)), height_(std::max(0, pixelHeight)),
      pixels_(std::make_shared<std::vector<uint8_t>>(std::move(rgba))), scale_(scale > 0 ? scale : 1),
      cache_(std::make_shared<std::shared_ptr<void>>()) {
    // A buffer of the wrong length would make every reader overrun it.
    size_t expected = size_t(width_) * size_t(height_) * 4;
    // The pointee is const, so a mismatched buffer is copied, then padded with zeros (transparent
    // black) or cut. For example, 2x2 needs 16 bytes, so 12 bytes get 4 zeros added.
    if (pixels_->size() != expected) {
        auto fixed = std::make_shared<std::vector<uint8_t>>(*pixels_);
        fixed->resize(expected, 0);
        pixels_ = std::move(fixed);
    }
}

// The key includes the bundle path, so after a bundle switch a name does not return the other
// bundle's picture. Failures are not cached, so a missing name is searched again on each call.
std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    std::string key = core::Bundle::mainBundle().bundlePath().string() + "|" + name;
    {
        std::lock_guard lock(cacheMutex);
        auto it = namedCache().find(key);
        if (it != namedCache().end()) return it->second;
    }
    // Two threads may both load the same name at once; emplace keeps whichever was inserted first
    // and returns it, so both callers end up with one object.
    auto path = findInBundle(name, ".png");
    if (!path) return nullptr;
    auto image = imageWithContentsOfFile(*path);
    if (!image) return nullptr;
    // Replaces the file path that imageWithContentsOfFile set with the bundle name.
    image->setName(name);
    std::lock_guard lock(cacheMutex);
    return namedCache().emplace(key, image).first->second;
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const fs::path& path) {
    auto bytes = core::Files::read(path);
    if (!bytes) return nullptr;
    auto image = imageWithData(*bytes, scaleForFile(path));
    if (image) image->setName(path.string());
    return image;
}

std::shared_ptr<Image> Image::imageWithData(std::string_view bytes, double scale) {
    auto decoded = ImageDecoder::decode(bytes);
    if (!decoded) return nullptr;
    return std::make_shared<Image>(decoded->width, decoded->height, std::move(decoded->rgba), scale);
}

// Example: a 4000x3000 picture drawn at 200x100 points with density 2 gives needed = max(400/4000,
// 200/3000) = 0.1, so it asks for 400x300. A decoded width of 400 gives pixelScale = scale * 0.1,
// and the size in points stays 4000/scale.
std::shared_ptr<Image> Image::imageWithData(std::string_view bytes, double scale, Size drawn,
                                            double density) {
    auto size = ImageDecoder::dimensions(bytes);
    if (!size || size->first <= 0 || size->second <= 0) return nullptr;
    auto [w, h] = *size;
    double needed = std::max(drawn.width * density / w, drawn.height * density / h);
    // A zero drawn size gives factor 0 and a 1x1 target; a non-finite ratio (NaN density) falls
    // back to full size.
    double factor = std::isfinite(needed) ? std::clamp(needed, 0.0, 1.0) : 1.0;
    int targetW = std::max(1, int(std::ceil(w * factor))), targetH = std::max(1, int(std::ceil(h * factor)));
    auto decoded = ImageDecoder::decodeScaled(bytes, targetW, targetH);
    if (!decoded) return nullptr;
    if (scale <= 0) scale = 1;
    // Fewer pixels for the same points.
    double pixelScale = scale * decoded->width / w;
    return std::make_shared<Image>(decoded->width, decoded->height, std::move(decoded->rgba), pixelScale);
}

std::shared_ptr<Image> Image::imageWithData(const std::vector<uint8_t>& bytes, double scale) {
    return imageWithData(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), scale);
}

std::shared_ptr<Image> Image::filled(Size points, Color color, double scale) {
    int w = int(std::lround(points.width * scale)), h = int(std::lround(points.height * scale));
    w = std::max(w, 0), h = std::max(h, 0);
    auto byte = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = byte(color.r), px[i + 1] = byte(color.g), px[i + 2] = byte(color.b),
        px[i + 3] = byte(color.a);
    }
    return std::make_shared<Image>(w, h, std::move(px), scale);
}

void Image::clearCache() {
    std::lock_guard lock(cacheMutex);
    namedCache().clear();
}

std::shared_ptr<GifImage> Image::gifFrames(const std::string& nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    fs::path p(nameOrPath);
    // An absolute path, or a relative one that exists, is read as a file; anything else is
    // searched in the bundle with ".gif" as the default extension.
    if (p.is_absolute() || core::Files::exists(p)) return GifImage::withContentsOfFile(p);
    auto found = findInBundle(nameOrPath, ".gif");
    return found ? GifImage::withContentsOfFile(*found) : nullptr;
}

// A "~" suffix is stripped first: "icon@2x~ipad.png" becomes "icon@2x" and gives 2. Files outside
// the bundle give 1; bundle files without a manifest scale give 2.
double Image::scaleForFile(const fs::path& path) {
    std::string stem = path.stem().string();
    if (auto tilde = stem.find('~'); tilde != std::string::npos) stem.resize(tilde);
    if (stem.ends_with("@2x")) return 2;
    if (stem.ends_with("@3x")) return 3;
    fs::path root = core::Bundle::mainBundle().bundlePath();
    auto relative = insideFolder(root, path);
    if (!relative) return 1;
    std::error_code ec;
    // The root is canonicalised here too, so manifestScale's cached root compares equal from call
    // to call.
    return manifestScale(fs::weakly_canonical(root, ec), *relative).value_or(2);
}

Color Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    // Byte offset (y * width + x) * 4; in a 10-pixel-wide image, (3, 2) starts at byte 92.
    const uint8_t* p = pixels_->data() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
}

std::shared_ptr<Image> Image::resizableImageWithCapInsets(EdgeInsets caps) const {
    // The implicit copy shares pixels_ and cache_ through their shared_ptrs; only the caps differ.
    auto copy = std::make_shared<Image>(*this);
    copy->caps_ = caps;
    return copy;
}

std::shared_ptr<Image> Image::stretchableImageWithLeftCapWidthTopCapHeight(double leftCap,
                                                                           double topCap) const {
    // The phone's older form: the right cap is the width after the left cap and one stretching column.
    Size s = size();
    // Example: a 20x10-point image with leftCap 8 gets right 11. A zero cap leaves that axis
    // uncapped, with its opposite cap also 0.
    double right = leftCap > 0 ? std::max(0.0, s.width - leftCap - 1) : 0;
    double bottom = topCap > 0 ? std::max(0.0, s.height - topCap - 1) : 0;
    return resizableImageWithCapInsets({topCap, leftCap, bottom, right});
}

} // namespace ui
