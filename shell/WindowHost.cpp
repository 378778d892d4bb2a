#include "shell/WindowHost.h"

#include "platform/core/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchDriver.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kFrameSeconds = 1.0 / 60;
constexpr double kTickSeconds = 0.1;

double realSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool hasDisplayVariable() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

} // namespace

WindowHost::~WindowHost() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_ || renderer_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowHost::open(std::string& error) {
    if (!hasDisplayVariable()) {
        error = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display (") + SDL_GetError() + ")";
        return false;
    }
    const auto& screen = ui::Screen::main();
    scale_ = screen.scale() > 0 ? screen.scale() : 2;
    pixelWidth_ = static_cast<int>(std::lround(screen.bounds().width() * scale_));
    pixelHeight_ = static_cast<int>(std::lround(screen.bounds().height() * scale_));

    // Half size when the full picture does not fit the desktop.
    int shownWidth = pixelWidth_, shownHeight = pixelHeight_;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h < pixelHeight_) {
        shownWidth /= 2;
        shownHeight /= 2;
    }
    window_ = SDL_CreateWindow("Velnorit", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, shownWidth,
                               shownHeight, SDL_WINDOW_SHOWN);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_) {
        // Mouse positions arrive in picture pixels whatever size the window is shown at.
        SDL_RenderSetLogicalSize(renderer_, pixelWidth_, pixelHeight_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     pixelWidth_, pixelHeight_);
    }
    if (!texture_) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        return false;
    }
    return true;
}

void WindowHost::present() {
    render::Surface picture = render::Renderer::renderScreen();
    if (picture.width() == pixelWidth_ && picture.height() == pixelHeight_)
        SDL_UpdateTexture(texture_, nullptr, picture.data(), picture.stride());
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

bool WindowHost::handleEvents() {
    ui::TouchDriver finger;
    auto point = [this](int x, int y) { return ui::Point{x / scale_, y / scale_}; };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                mouseDown_ = true;
                finger.touchDown(point(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_) finger.touchMove(point(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                finger.touchUp(point(e.button.x, e.button.y));
            }
            break;
        case SDL_WINDOWEVENT:
            // A press that leaves the window ends as a cancelled touch.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
                mouseDown_ = false;
                finger.touchCancel();
            }
            // Leaving the window is leaving the app; coming back makes it active again.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ui::Application::shared().enterBackground();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) ui::Application::shared().becomeActive();
            break;
        default:
            break;
        }
    }
    return true;
}

void WindowHost::run(const std::function<void()>& tick) {
    auto& loop = core::RunLoop::main();
    double lastTick = 0;
    while (handleEvents()) {
        loop.runUntil([] { return false; }, kFrameSeconds);
        present();
        if (double now = realSeconds(); tick && now - lastTick >= kTickSeconds) {
            lastTick = now;
            tick();
        }
    }
}
