#pragma once

#include "platform/render/FrameRecord.h"
#include "platform/render/Surface.h"
#include "shell/KeyboardInput.h"
#include "shell/Throttle.h"
#include "shell/WindowActivity.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Surface;

// The app on the desktop: an SDL2 window of the screen's size at its scale
// (shown at half size on a small desktop) that draws the windows' view trees,
// turns the mouse into one finger and the keyboard into typing, and runs the
// main run loop on the real clock.
// It draws only after something happened (an event, a posted task, a timer)
// or while something on the screen moves, and otherwise sleeps until the next
// event, posted task or timer. A frame draws again only the parts of the
// picture whose views changed, and sends only those to the display.
class WindowHost {
  public:
    WindowHost() = default;
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Opens the window; false with `error` when there is no display.
    bool open(std::string& error);
    // Runs until the window is closed; `tick` runs within a tenth of a second
    // after the app did something, and at least once a second. On SIGUSR1
    // the window's activity goes to `report` as one line.
    void run(const std::function<void()>& tick, const std::function<void(const std::string&)>& report = {});

  private:
    void present();
    // Copies `areas` of the picture to the window and shows them.
    void show(const std::vector<render::PixelRect>& areas);
    // Handles the waiting events; false when the window was closed.
    bool handleEvents();
    void waitForEvent(double seconds);

    SDL_Window* window_ = nullptr;
    std::optional<render::Surface> picture_;
    SDL_Surface* source_ = nullptr; // the picture's pixels, for SDL's copies
    std::optional<render::FrameRecord> shown_;
    bool exposed_ = true; // the window needs the whole picture again
    int pixelWidth_ = 0, pixelHeight_ = 0;
    double scale_ = 2;
    bool mouseDown_ = false;
    KeyboardInput keyboard_;
    Throttle frame_{1.0 / 60};
    Throttle tick_{0.1};
    WindowActivity activity_;
};
