#include "shell/WindowHost.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenMotion.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchDriver.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

constexpr double kLongestSleep = 1.0; // also the slowest `tick`

// The event that wakes the window's wait when a task is posted to the main
// loop. Process-wide: workers may post while the host is going away.
std::atomic<Uint32> wakeEvent{0};
std::atomic<bool> wakePending{false};

void wakeWindow() {
    Uint32 type = wakeEvent.load();
    if (type == 0 || wakePending.exchange(true)) return;
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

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

// The shorter of two waits, where -1 means no wait is asked for.
double sooner(double a, double b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
}

// Seconds from the clock's now to clock time `t` (-1 stays -1).
double secondsUntil(double t) {
    return t < 0 ? -1 : std::max(0.0, t - core::Clock::current().now());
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
    // Input methods' long compositions arrive whole rather than cut short.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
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
    if (wakeEvent.load() == 0) {
        Uint32 type = SDL_RegisterEvents(1);
        if (type != static_cast<Uint32>(-1)) wakeEvent = type;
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
    // Whatever reaches the app may change the screen.
    auto touched = [this] {
        frame_.request();
        tick_.request();
    };
    // Moves that queued up while the host was busy reach the app as one, as
    // a phone hands over one move a frame: moves handled in one go would
    // share one time, and a drag's speed would read as nothing.
    std::optional<ui::Point> move;
    auto sendMove = [&] {
        if (move) finger.touchMove(*move);
        move.reset();
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == wakeEvent.load() && e.type != 0) {
            wakePending = false;
            continue;
        }
        if (e.type != SDL_MOUSEMOTION) sendMove();
        if (KeyboardInput::handle(e)) {
            touched();
            continue;
        }
        switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                mouseDown_ = true;
                finger.touchDown(point(e.button.x, e.button.y));
                touched();
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_) {
                move = point(e.motion.x, e.motion.y);
                touched();
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                finger.touchUp(point(e.button.x, e.button.y));
                touched();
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
            touched();
            break;
        default:
            break;
        }
    }
    sendMove();
    return true;
}

void WindowHost::waitForEvent(double seconds) {
    if (seconds < 0 || seconds > kLongestSleep) seconds = kLongestSleep;
    // Rounded up: waking a little early would only spin until the timer is due.
    int ms = static_cast<int>(std::ceil(seconds * 1000));
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
}

void WindowHost::run(const std::function<void()>& tick) {
    auto& loop = core::RunLoop::main();
    loop.setPostObserver(wakeWindow);
    frame_.request();
    tick_.request();
    while (handleEvents()) {
        if (loop.runOnce()) {
            frame_.request();
            tick_.request();
        }
        keyboard_.follow(scale_);
        auto motion = render::ScreenMotion::scan();
        double untilStep = secondsUntil(motion.nextChange);
        if (motion.smooth || untilStep == 0) frame_.request();

        double now = realSeconds();
        if (frame_.take(now)) present();
        // Smooth movement keeps the frames coming at the frame rate.
        if (motion.smooth) frame_.request();
        double sleep = frame_.secondsToNext(now);
        if (tick) {
            if (now - tick_.lastRun() >= kLongestSleep) tick_.request();
            if (tick_.take(now)) tick();
            sleep = sooner(sleep, tick_.secondsToNext(now));
        }
        if (untilStep > 0) sleep = sooner(sleep, untilStep);
        sleep = sooner(sleep, secondsUntil(loop.nextFireTime()));
        waitForEvent(sleep);
    }
    loop.setPostObserver(nullptr);
}
