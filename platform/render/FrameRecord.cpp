#include "platform/render/FrameRecord.h"

#include <unordered_map>

namespace render {

namespace {

// Past this many rectangles drawing them one by one gains little.
constexpr size_t kMostAreas = 8;
// Two rectangles become one when that adds no more than this many pixels.
constexpr long kMergeSlack = 64 * 64;

// Merges overlapping and nearby rectangles, then all of them when they stay
// many or cover most of the screen.
std::vector<PixelRect> fewAreas(std::vector<PixelRect> areas, const PixelRect& screen) {
    std::vector<PixelRect> out;
    for (const auto& a : areas)
        if (auto on = a.intersected(screen); !on.empty()) out.push_back(on);
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < out.size() && !merged; ++i)
            for (size_t j = i + 1; j < out.size() && !merged; ++j) {
                PixelRect both = out[i].united(out[j]);
                long apart = out[i].area() + out[j].area() - out[i].intersected(out[j]).area();
                if (both.area() - apart <= kMergeSlack) {
                    out[i] = both;
                    out.erase(out.begin() + long(j));
                    merged = true;
                }
            }
    }
    long covered = 0;
    PixelRect all;
    for (const auto& a : out)
        covered += a.area(), all = all.united(a);
    if (out.size() > kMostAreas || covered * 4 > screen.area() * 3) return {all};
    return out;
}

} // namespace

void FrameRecord::add(const void* view, Fingerprint fingerprint, const PixelRect& pixels) {
    entries_.push_back({view, std::move(fingerprint), pixels});
}

std::vector<PixelRect> FrameRecord::changesTo(const FrameRecord& next) const {
    if (next.screen_ != screen_) return {next.screen_};
    std::unordered_map<const void*, size_t> before;
    before.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i)
        before.emplace(entries_[i].view, i);

    std::vector<PixelRect> areas;
    std::vector<bool> matched(entries_.size(), false);
    long lastMatched = -1;
    bool inOrder = true;
    for (size_t k = 0; k < next.entries_.size(); ++k) {
        const Entry& now = next.entries_[k];
        auto found = before.find(now.view);
        if (found == before.end() || matched[found->second]) {
            areas.push_back(now.pixels);
            continue;
        }
        const Entry& then = entries_[found->second];
        matched[found->second] = true;
        // Views kept but drawn in another order cover each other otherwise.
        if (long(found->second) < lastMatched) inOrder = false;
        lastMatched = long(found->second);
        if (then.fingerprint != now.fingerprint || then.pixels != now.pixels) {
            areas.push_back(then.pixels);
            areas.push_back(now.pixels);
        }
    }
    if (!inOrder) return {screen_};
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!matched[i]) areas.push_back(entries_[i].pixels);
    return fewAreas(std::move(areas), screen_);
}

} // namespace render
