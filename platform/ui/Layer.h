#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Transition.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class Timer;
}

namespace ui {

// The drawing properties of a view that the phone keeps on its layer, and the
// transitions currently running on it.
class Layer : public std::enable_shared_from_this<Layer> {
  public:
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor = Color::black();
    Color shadowColor = Color::black();
    Size shadowOffset{0, -3};
    double shadowOpacity = 0;
    double shadowRadius = 3;
    bool masksToBounds = false;

    // Records `transition` under `key` (an empty key gets a fresh one); it is
    // removed after its duration on the clock. A second add under the same
    // key replaces the first.
    void addAnimation(const Transition& transition, const std::string& key = "");
    std::optional<Transition> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    // Every transition ever added, in order (for tests and the log).
    const std::vector<std::pair<std::string, Transition>>& transitionHistory() const { return history_; }

  private:
    struct Running {
        Transition transition;
        std::shared_ptr<core::Timer> timer;
    };
    std::map<std::string, Running> running_;
    std::vector<std::pair<std::string, Transition>> history_;
    int unnamed_ = 0;
};

} // namespace ui
