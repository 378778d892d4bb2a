#pragma once

#include "shell/KeyboardInput.h"
#include "shell/Throttle.h"

#include <functional>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// The app on the desktop: an SDL2 window of the screen's size at its scale
// (shown at half size on a small desktop) that draws the windows' view trees,
// turns the mouse into one finger and the keyboard into typing, and runs the
// main run loop on the real clock.
// It draws only after something happened (an event, a posted task, a timer)
// or while something on the screen moves, and otherwise sleeps until the next
// event, posted task or timer.
class WindowHost {
  public:
    WindowHost() = default;
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Opens the window; false with `error` when there is no display.
    bool open(std::string& error);
    // Runs until the window is closed; `tick` runs within a tenth of a second
    // after the app did something, and at least once a second.
    void run(const std::function<void()>& tick);

  private:
    void present();
    // Handles the waiting events; false when the window was closed.
    bool handleEvents();
    void waitForEvent(double seconds);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    double scale_ = 2;
    bool mouseDown_ = false;
    KeyboardInput keyboard_;
    Throttle frame_{1.0 / 60};
    Throttle tick_{0.1};
};
