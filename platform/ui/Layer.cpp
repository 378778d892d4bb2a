/*
 * Keeps the transitions running on a layer, each under a key with a main run-loop timer, plus a
 * history of every one added. A transition ends either when its timer fires, calling
 * didStop(true), or on removal, which invalidates the timer and calls didStop(false).
 */
#include "platform/ui/Layer.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"

namespace ui {

void Layer::addAnimation(const Transition& transition, const std::string& key) {
    // Each add without a key counts up, so it gets an entry of its own.
    std::string k = key.empty() ? "animation-" + std::to_string(++unnamed_) : key;
    removeAnimationForKey(k); // a replaced transition stops unfinished
    Running r;
    r.transition = transition;
    r.transition.startTime = core::Clock::current().now();
    history_.emplace_back(k, r.transition);
    // The timer holds the layer only weakly; if the layer is gone or the key was removed first,
    // the callback does nothing.
    std::weak_ptr<Layer> weak = weak_from_this();
    r.timer = core::RunLoop::main().after(
        std::max(0.0, transition.duration),
        [weak, k] {
            auto self = weak.lock();
            if (!self) return;
            auto it = self->running_.find(k);
            if (it == self->running_.end()) return;
            // didStop is taken out and the entry erased before it is called, so a callback that
            // adds or removes animations sees a settled map.
            auto stop = std::move(it->second.transition.didStop);
            self->running_.erase(it);
            if (stop) stop(true);
        },
        core::RunLoopMode::Common);
    running_[k] = std::move(r);
}

std::optional<Transition> Layer::animationForKey(const std::string& key) const {
    auto it = running_.find(key);
    if (it == running_.end()) return std::nullopt;
    return it->second.transition;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (auto& [k, r] : running_)
        keys.push_back(k);
    return keys;
}

void Layer::removeAnimationForKey(const std::string& key) {
    auto it = running_.find(key);
    if (it == running_.end()) return;
    if (it->second.timer) it->second.timer->invalidate();
    auto stop = std::move(it->second.transition.didStop);
    running_.erase(it);
    if (stop) stop(false);
}

void Layer::removeAllAnimations() {
    while (!running_.empty())
        removeAnimationForKey(running_.begin()->first);
}

} // namespace ui
