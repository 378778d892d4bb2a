/*
 * Turns elapsed clock time into a frame count and asks the subclass to render only the frames not
 * yet delivered, all under one mutex, so reads at any pace add up to the frames due.
 */
#include "platform/media/ClockedAudioInput.h"

#include "platform/core/Clock.h"

#include <cmath>

namespace media {

bool ClockedAudioInput::start() {
    std::lock_guard lock(mutex_);
    if (rate_ <= 0 || channels_ <= 0) return false;
    running_ = true;
    startedAt_ = core::Clock::current().now();
    // A restart counts frames from zero again, starting at the new start time.
    delivered_ = 0;
    return true;
}

void ClockedAudioInput::read(std::vector<int16_t>& out) {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    // A small epsilon keeps 3.0 s x 44100 from landing a frame short.
    const double elapsed = core::Clock::current().now() - startedAt_;
    const auto due = int64_t(std::floor(elapsed * rate_ + 1e-6));
    // Nothing is appended when no whole new frame is due, so two reads at the same clock time add
    // nothing.
    if (due <= delivered_) return;
    const size_t old = out.size();
    // At 44100 Hz stereo, 10 ms after start due is 441, so 882 samples are appended.
    out.resize(old + size_t(due - delivered_) * channels_);
    render(out.data() + old, delivered_, due - delivered_);
    delivered_ = due;
}

void ClockedAudioInput::stop() {
    std::lock_guard lock(mutex_);
    running_ = false;
}

} // namespace media
