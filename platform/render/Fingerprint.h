#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {
class Image;
}

namespace render {

// The values a drawing depends on, written one after another as bytes: two
// drawings whose fingerprints are equal leave the same pixels.
class Fingerprint {
  public:
    Fingerprint& add(double v) { return raw(v); }
    Fingerprint& add(int64_t v) { return raw(v); }
    Fingerprint& add(int v) { return raw(int64_t(v)); }
    Fingerprint& add(uint64_t v) { return raw(v); }
    Fingerprint& add(bool v) { return raw(char(v)); }
    Fingerprint& add(const void* p) { return raw(p); }
    Fingerprint& add(const std::string& s) {
        raw(uint64_t(s.size()));
        bytes_.append(s);
        return *this;
    }
    Fingerprint& add(const ui::Color& c) { return add(c.r).add(c.g).add(c.b).add(c.a); }
    Fingerprint& add(const ui::Size& s) { return add(s.width).add(s.height); }
    Fingerprint& add(const ui::Point& p) { return add(p.x).add(p.y); }
    Fingerprint& add(const ui::Rect& r) { return add(r.origin).add(r.size); }
    Fingerprint& add(const ui::Font& f) { return add(f.name).add(f.size).add(f.bold); }
    template <class T> Fingerprint& add(const std::optional<T>& v) {
        add(v.has_value());
        return v ? add(*v) : *this;
    }
    // An object by its address, which it keeps: no other object can take
    // the address while the fingerprint lives.
    template <class T> Fingerprint& add(const std::shared_ptr<T>& object) {
        if (object) kept_.push_back(object);
        return add(static_cast<const void*>(object.get()));
    }

    // The one picture a drawing lays at `place` (local points), kept apart
    // from the rest: when only the picture changes, only the pixels where
    // the two pictures differ change. A second picture counts as any value.
    Fingerprint& addPicture(const std::shared_ptr<ui::Image>& image, const ui::Rect& place) {
        if (picture_ || !image) return add(image).add(place);
        picture_ = image;
        place_ = place;
        return *this;
    }

    const std::string& bytes() const { return bytes_; }
    const std::shared_ptr<ui::Image>& picture() const { return picture_; }
    const ui::Rect& picturePlace() const { return place_; }
    // Equal but for the picture.
    bool sameBesidesPicture(const Fingerprint& o) const { return bytes_ == o.bytes_ && place_ == o.place_; }
    bool operator==(const Fingerprint& o) const { return sameBesidesPicture(o) && picture_ == o.picture_; }

  private:
    template <class T> Fingerprint& raw(const T& v) {
        bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }

    std::string bytes_;
    std::vector<std::shared_ptr<const void>> kept_;
    std::shared_ptr<ui::Image> picture_;
    ui::Rect place_;
};

} // namespace render
