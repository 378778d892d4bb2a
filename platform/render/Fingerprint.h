#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

    const std::string& bytes() const { return bytes_; }
    bool operator==(const Fingerprint& o) const { return bytes_ == o.bytes_; }

  private:
    template <class T> Fingerprint& raw(const T& v) {
        bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }

    std::string bytes_;
    std::vector<std::shared_ptr<const void>> kept_;
};

} // namespace render
