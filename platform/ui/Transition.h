#pragma once

#include <functional>
#include <string>

namespace ui {

// A layer transition (CATransition): how the layer's new content replaces the
// old one. Recorded on the layer under a key until its duration has passed.
struct Transition {
    std::string type = "fade";              // "fade", "push", "moveIn", "reveal", "cube", ...
    std::string subtype;                    // "fromLeft", "fromRight", "fromTop", "fromBottom"
    double duration = 0.25;                 // seconds
    std::string timingFunction = "default"; // "linear", "easeIn", "easeOut", "easeInEaseOut"
    double startTime = 0;                   // clock time it was added (set by the layer)
    // Called when it ends (true) or is removed or replaced early (false).
    std::function<void(bool finished)> didStop;
};

} // namespace ui
