#pragma once

#include "tests/window/HeadlessApp.h"
#include "tests/window/Pointer.h"
#include "tests/window/Program.h"
#include "tests/window/VirtualDisplay.h"
#include "tests/window/WindowReport.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ScriptCommand;

namespace windowtest {

// One script played twice, touch for touch: in the headless app inside this
// process (on the manual clock, in the process home), which says where each
// touch lands and what the screen should show, and in the host program's
// window on a virtual display of its own, with xdotool's mouse and keyboard
// in real time. At each `screenshot` line it waits until the window shows
// what the headless app shows.
class WindowSession {
  public:
    struct Options {
        std::filesystem::path program;    // the host
        std::filesystem::path work;       // the display's files, the window's home and log
        std::filesystem::path microphone; // a sound file, for both
        // SDL's silent audio driver in the window, or the machine's own.
        bool dummyAudio = true;
        // Where the pictures of a window that does not match are kept.
        std::filesystem::path differences = std::filesystem::current_path() / "window-test";
    };
    explicit WindowSession(Options options);
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // Whether Xvfb and xdotool are there to run a session.
    static bool available();
    // Starts the virtual display; false with `error`.
    bool start(std::string& error);

    // Launches both apps and plays `script` in them; `atScreenshot` runs with
    // each screenshot's name once the window shows it. False with `error`
    // (naming the script line) when a step fails.
    bool play(const std::string& script, const std::function<void(const std::string&)>& atScreenshot,
              std::string& error);

    // Asks the window what it did (SIGUSR1) and waits for the answer in its log.
    std::optional<WindowReport> report();
    // Asks until the window has seen every touch played so far.
    std::optional<WindowReport> reportAfterTheTouchesPlayed();

    // Waits until the window's log holds `text` (the host prints what the
    // app did a little after it happened); false past the deadline.
    bool logShows(const std::string& text) const;

    Program& window() { return window_; }
    std::filesystem::path windowHome() const { return options_.work / "window-home"; }
    std::filesystem::path log() const { return options_.work / "window.log"; }

  private:
    bool openWindow(std::string& error);
    bool playStep(const ScriptCommand& c, std::string& error);
    bool touchWindow(const ScriptCommand& c, double x, double y);
    bool windowMatches(const std::string& name, std::string& error);
    std::vector<WindowReport> reportsSoFar() const;

    Options options_;
    VirtualDisplay display_;
    Program window_;
    Pointer pointer_{""};
    HeadlessApp headless_;
    long touchesPlayed_ = 0;
};

} // namespace windowtest
