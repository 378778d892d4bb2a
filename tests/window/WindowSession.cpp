#include "tests/window/WindowSession.h"

#include "platform/core/Files.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"
#include "shell/ScriptParser.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace windowtest {

namespace {

// A pixel differs when a channel is off by more than this (anti-aliasing of
// text and edges drawn at other sub-pixel moments stays below it)...
constexpr int kChannelTolerance = 48;
// ...and a picture matches when at most this share of the compared pixels differ.
constexpr double kMatchingShare = 0.005;
// Deadlines for the window, far beyond what it takes on a loaded machine:
// to show what the headless app shows, and to print a line (its report
// when asked, what the app did).
constexpr double kMatchWait = 30;
constexpr double kLineWait = 30;

using Clock = std::chrono::steady_clock;

void sleepFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

Clock::time_point after(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

} // namespace

WindowSession::WindowSession(Options options)
    : options_(std::move(options)), headless_(options_.work / "headless-out") {}

WindowSession::~WindowSession() {
    if (window_.pid() > 0) window_.stop();
}

bool WindowSession::available() {
    return Program::installed("Xvfb") && Program::installed("xdotool");
}

bool WindowSession::start(std::string& error) {
    fs::create_directories(options_.work);
    if (!display_.start(800, 1200, options_.work, error)) return false;
    pointer_ = Pointer(display_.name());
    return true;
}

bool WindowSession::openWindow(std::string& error) {
    std::vector<std::string> env = {"DISPLAY=" + display_.name()};
    if (options_.dummyAudio) env.push_back("SDL_AUDIODRIVER=dummy");
    if (!window_.start({options_.program.string(), "--home", windowHome().string(), "--mic",
                        options_.microphone.string()},
                       env, log(), error))
        return false;
    if (!pointer_.findWindow("Velnorit", 30)) {
        error = "no window; see " + log().string();
        return false;
    }
    auto& screen = ui::Screen::main();
    if (pointer_.window().width != std::lround(screen.bounds().width() * screen.scale()) ||
        pointer_.window().height != std::lround(screen.bounds().height() * screen.scale())) {
        error = "the window is " + std::to_string(pointer_.window().width) + "x" +
                std::to_string(pointer_.window().height) + " pixels, not the screen's size";
        return false;
    }
    return true;
}

bool WindowSession::play(const std::string& script,
                         const std::function<void(const std::string&)>& atScreenshot, std::string& error) {
    auto parsed = ScriptParser::parse(script);
    if (!parsed.ok()) {
        error = parsed.errors.empty() ? "the script does not parse" : parsed.errors.front();
        return false;
    }
    if (!headless_.launch(options_.microphone, error) || !openWindow(error)) return false;
    for (const auto& c : parsed.commands) {
        if (!playStep(c, error)) {
            error = "script line " + std::to_string(c.line) + ": " + error;
            return false;
        }
        if (c.action == ScriptCommand::Action::Screenshot && atScreenshot) atScreenshot(c.text);
    }
    return true;
}

bool WindowSession::playStep(const ScriptCommand& c, std::string& error) {
    using A = ScriptCommand::Action;
    if (c.action == A::Screenshot) return windowMatches(c.text, error);
    std::optional<ui::Point> at;
    if (c.action == A::Tap || c.action == A::Press || c.action == A::Swipe) {
        at = headless_.touchPoint(c);
        if (!at) {
            error = c.target.describe() + " is not on the screen";
            return false;
        }
    }
    if (!headless_.step(c)) {
        error = headless_.errors().empty() ? "the headless app failed" : headless_.errors().back();
        return false;
    }
    if (at) {
        if (!touchWindow(c, at->x, at->y)) {
            error = "xdotool could not touch the window";
            return false;
        }
    } else if (c.action == A::Type) {
        if (!pointer_.type(c.text)) {
            error = "xdotool could not type";
            return false;
        }
    } else if (c.action == A::Wait) {
        sleepFor(c.seconds);
    }
    return true;
}

// Plays one touch in the window at screen point (x, y).
bool WindowSession::touchWindow(const ScriptCommand& c, double x, double y) {
    double scale = ui::Screen::main().scale();
    int px = int(std::lround(x * scale)), py = int(std::lround(y * scale));
    using A = ScriptCommand::Action;
    ++touchesPlayed_;
    if (c.action == A::Tap) return pointer_.click(px, py);
    if (c.action == A::Press) return pointer_.press(px, py, c.seconds);
    // As the touch driver swipes: 100 points in five moves over 0.1 s.
    int dx = c.direction == ui::Direction::Left ? -200 : c.direction == ui::Direction::Right ? 200 : 0;
    int dy = c.direction == ui::Direction::Up ? -200 : c.direction == ui::Direction::Down ? 200 : 0;
    return pointer_.drag(px, py, px + dx, py + dy, 0.1, 5);
}

// Waits until the window shows what the headless app shows now, outside
// the status bar (its clock reads another time); the preset animations run
// on both sides, so the window is looked at until it shows the same frame.
// On failure keeps both pictures and their difference.
bool WindowSession::windowMatches(const std::string& name, std::string& error) {
    auto expected = Picture::of(render::Renderer::renderScreen());
    double scale = ui::Screen::main().scale();
    std::vector<PixelRect> ignored = {{0, 0, expected.width, int(std::lround(20 * scale))}};
    Picture shown;
    PictureDifference difference;
    auto deadline = after(kMatchWait);
    do {
        shown = display_.capture(pointer_.window());
        difference = PictureDifference::between(expected, shown, ignored, kChannelTolerance);
        if (difference.compared > 0 && difference.fraction() <= kMatchingShare) return true;
        sleepFor(0.2);
    } while (Clock::now() < deadline);
    fs::path keep = options_.differences / name;
    fs::create_directories(keep);
    expected.writePng(keep / "headless.png");
    shown.writePng(keep / "window.png");
    PictureDifference::highlight(expected, shown, ignored, kChannelTolerance)
        .writePng(keep / "difference.png");
    error = name + ": " + std::to_string(difference.differing) + " of " +
            std::to_string(difference.compared) + " pixels differ; pictures in " + keep.string();
    return false;
}

bool WindowSession::logShows(const std::string& text) const {
    auto deadline = after(kLineWait);
    for (;;) {
        if (core::Files::read(log()).value_or("").find(text) != std::string::npos) return true;
        if (Clock::now() >= deadline) return false;
        sleepFor(0.05);
    }
}

std::vector<WindowReport> WindowSession::reportsSoFar() const {
    std::vector<WindowReport> reports;
    std::istringstream lines(core::Files::read(log()).value_or(""));
    for (std::string line; std::getline(lines, line);)
        if (auto r = WindowReport::parse(line)) reports.push_back(*r);
    return reports;
}

std::optional<WindowReport> WindowSession::report() {
    size_t before = reportsSoFar().size();
    if (window_.pid() <= 0 || ::kill(window_.pid(), SIGUSR1) != 0) return std::nullopt;
    auto deadline = after(kLineWait);
    for (;;) {
        auto reports = reportsSoFar();
        if (reports.size() > before) return reports.back();
        if (Clock::now() >= deadline) return std::nullopt;
        sleepFor(0.05);
    }
}

std::optional<WindowReport> WindowSession::reportAfterTheTouchesPlayed() {
    auto deadline = after(kLineWait);
    for (;;) {
        auto r = report();
        if (!r || r->touches >= touchesPlayed_ || Clock::now() >= deadline) return r;
        sleepFor(0.1);
    }
}

} // namespace windowtest
