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
    if (source_) SDL_FreeSurface(source_);
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool WindowHost::open(std::string& error) {
    if (!hasDisplayVariable()) {
        error = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
        return false;
    }
    // Before the window shows: whoever sees it may ask what it did.
    activity_ = WindowActivity(realSeconds());
    WindowActivity::listenForRequests();
    // Input methods' long compositions arrive whole rather than cut short.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display (") + SDL_GetError() + ")";
        return false;
    }
    // On X11 the window's pixels go to the display as they are, only the
    // areas that changed; SDL would otherwise put an OpenGL texture between,
    // drawn whole each frame (in software where there is no GPU).
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::string(driver) == "x11")
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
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
    // Drawn in software and copied to the window's own pixels, as few as changed.
    if (!window_ || !SDL_GetWindowSurface(window_)) {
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
    // Both passes see the animations at one moment, or a moving view would
    // be drawn where its record does not say.
    core::HeldTime moment;
    auto now = render::Renderer::recordScreen();
    const auto& screen = now.screen();
    if (!picture_ || picture_->width() != screen.width() || picture_->height() != screen.height()) {
        if (source_) SDL_FreeSurface(source_);
        picture_ = render::Renderer::screenSurface();
        source_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture_->data()),
                                                     picture_->width(), picture_->height(), 32,
                                                     picture_->stride(), SDL_PIXELFORMAT_ARGB8888);
        if (source_) SDL_SetSurfaceBlendMode(source_, SDL_BLENDMODE_NONE);
        shown_.reset();
    }
    auto areas = shown_ ? shown_->changesTo(now) : std::vector<render::PixelRect>{screen};
    render::Renderer::renderScreen(*picture_, areas);
    shown_ = std::move(now);
    if (exposed_) areas = {screen};
    exposed_ = false;
    activity_.drew(areas);
    show(areas);
}

void WindowHost::show(const std::vector<render::PixelRect>& areas) {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target || !source_ || areas.empty()) return;
    picture_->data(); // finishes cairo's drawing
    std::vector<SDL_Rect> shown;
    if (target->w == source_->w && target->h == source_->h) {
        for (const auto& a : areas) {
            SDL_Rect r{a.x0, a.y0, a.width(), a.height()};
            SDL_BlitSurface(source_, &r, target, &r);
            shown.push_back(r);
        }
    } else if (target->w * 2 == source_->w && target->h * 2 == source_->h) {
        // Half size: each area from even pixels, so that its halves meet the rest.
        for (const auto& a : areas) {
            int x0 = a.x0 / 2, y0 = a.y0 / 2, x1 = (a.x1 + 1) / 2, y1 = (a.y1 + 1) / 2;
            SDL_Rect from{x0 * 2, y0 * 2, (x1 - x0) * 2, (y1 - y0) * 2}, to{x0, y0, x1 - x0, y1 - y0};
            SDL_BlitScaled(source_, &from, target, &to);
            shown.push_back(to);
        }
    } else {
        SDL_BlitScaled(source_, nullptr, target, nullptr);
        shown.push_back({0, 0, target->w, target->h});
    }
    SDL_UpdateWindowSurfaceRects(window_, shown.data(), static_cast<int>(shown.size()));
}

bool WindowHost::handleEvents() {
    ui::TouchDriver finger;
    // Mouse positions come in window pixels, whatever size the window is shown at.
    int windowWidth = pixelWidth_;
    SDL_GetWindowSize(window_, &windowWidth, nullptr);
    double perPixel = windowWidth > 0 ? double(pixelWidth_) / windowWidth : 1;
    auto point = [this, perPixel](int x, int y) {
        return ui::Point{x * perPixel / scale_, y * perPixel / scale_};
    };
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
                activity_.touchDown(realSeconds());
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
                activity_.touchUp(realSeconds());
                finger.touchUp(point(e.button.x, e.button.y));
                touched();
            }
            break;
        case SDL_WINDOWEVENT:
            // A press that leaves the window ends as a cancelled touch.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
                mouseDown_ = false;
                activity_.touchUp(realSeconds());
                finger.touchCancel();
            }
            // Leaving the window is leaving the app; coming back makes it active again.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ui::Application::shared().enterBackground();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) ui::Application::shared().becomeActive();
            // The display may have lost what the window showed.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
                exposed_ = true;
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

void WindowHost::run(const std::function<void()>& tick,
                     const std::function<void(const std::string&)>& report) {
    auto& loop = core::RunLoop::main();
    loop.setPostObserver(wakeWindow);
    frame_.request();
    tick_.request();
    while (handleEvents()) {
        activity_.wokeUp();
        if (WindowActivity::requested() && report) report(activity_.line(realSeconds()));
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
