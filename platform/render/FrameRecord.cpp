#include "platform/render/FrameRecord.h"

#include "platform/render/PictureDifference.h"
#include "platform/ui/Image.h"

#include <cmath>
#include <limits>
#include <unordered_map>

namespace render {

namespace {

// Pixels beside a changed picture pixel that it may colour: the filters
// that scale pictures blend neighbours.
constexpr int kFilterReach = 2;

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

void FrameRecord::add(const void* view, Fingerprint fingerprint, const PixelRect& pixels,
                      const cairo_matrix_t* pictureToDevice) {
    cairo_matrix_t map;
    cairo_matrix_init_identity(&map);
    if (pictureToDevice) map = *pictureToDevice;
    entries_.push_back({view, std::move(fingerprint), pixels, map});
}

void FrameRecord::changesOf(const Entry& then, const Entry& now, std::vector<PixelRect>& areas) {
    if (then.fingerprint == now.fingerprint && then.pixels == now.pixels) return;
    const auto& before = then.fingerprint.picture();
    const auto& after = now.fingerprint.picture();
    // Only the picture changed, for one of the same size: only where they
    // differ, through the same placing (the rest of the fingerprint).
    if (before && after && then.pixels == now.pixels &&
        then.fingerprint.sameBesidesPicture(now.fingerprint) && before->pixelWidth() == after->pixelWidth() &&
        before->pixelHeight() == after->pixelHeight()) {
        PixelRect d = PictureDifference::between(before, after);
        if (d.empty()) return;
        double xs[4] = {double(d.x0 - kFilterReach), double(d.x1 + kFilterReach), double(d.x1 + kFilterReach),
                        double(d.x0 - kFilterReach)};
        double ys[4] = {double(d.y0 - kFilterReach), double(d.y0 - kFilterReach), double(d.y1 + kFilterReach),
                        double(d.y1 + kFilterReach)};
        double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
        for (int i = 0; i < 4; ++i) {
            cairo_matrix_transform_point(&now.pictureToDevice, &xs[i], &ys[i]);
            x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
            y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
        }
        PixelRect on =
            PixelRect::around(x0 - kFilterReach, y0 - kFilterReach, x1 + kFilterReach, y1 + kFilterReach);
        areas.push_back(on.intersected(now.pixels));
        return;
    }
    areas.push_back(then.pixels);
    areas.push_back(now.pixels);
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
        changesOf(then, now, areas);
    }
    if (!inOrder) return {screen_};
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!matched[i]) areas.push_back(entries_[i].pixels);
    return fewAreas(std::move(areas), screen_);
}

} // namespace render
