#pragma once

#include <functional>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// The app on the desktop: an SDL2 window of the screen's size at its scale
// (shown at half size on a small desktop) that draws the windows' view trees,
// turns the mouse into one finger and runs the main run loop on the real clock
// between event polls.
class WindowHost {
  public:
    using Sink = std::function<void(const std::string& line)>;

    WindowHost() = default;
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Opens the window; false with `error` when there is no display.
    bool open(std::string& error);
    // Runs until the window is closed; `tick` runs about ten times a second.
    void run(const std::function<void()>& tick);

  private:
    void present();
    bool handleEvents();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    double scale_ = 2;
    bool mouseDown_ = false;
};
