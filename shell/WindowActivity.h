#pragma once

#include "platform/render/PixelRect.h"

#include <cstdint>
#include <string>
#include <vector>

// What the window did since it opened: the frames it drew and the pixels
// they sent to the display, the times its loop woke up, and the touches
// ended (how long the last one was held). The host prints it on SIGUSR1,
// so that what the window does at rest can be read while it runs.
class WindowActivity {
  public:
    explicit WindowActivity(double now = 0) : since_(now) {}

    void wokeUp() { ++wakeUps_; }
    // A frame that sent `areas` to the display; nothing when they are none.
    void drew(const std::vector<render::PixelRect>& areas);
    void touchDown(double now);
    // Ends the touch (lifted or cancelled): one more touch, held since its down.
    void touchUp(double now);

    // One line: "window: F frames, P pixels, W wake-ups, T touches in S s;
    // last touch held H s".
    std::string line(double now) const;

    // From now on SIGUSR1 asks for a report.
    static void listenForRequests();
    // True when one or more requests came since the last call.
    static bool requested();

  private:
    double since_;
    uint64_t frames_ = 0, pixels_ = 0, wakeUps_ = 0, touches_ = 0;
    double touchedAt_ = -1, held_ = 0;
};
