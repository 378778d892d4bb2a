/*
 * Drives the mouse and keyboard of one X display by running xdotool as a child program with
 * DISPLAY set to that display. findWindow has to come first: it stores the window's rectangle on
 * the screen, and click, press and drag add its x and y to the window-relative points they are
 * given. type first gives any character the keymap lacks a key of its own through SpareKeys, then
 * lets xdotool type the text.
 */
#include "tests/window/Pointer.h"

#include "tests/window/Program.h"
#include "tests/window/SpareKeys.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace windowtest {

// True only when xdotool exits with status 0 within `timeout` seconds; `output` receives both its
// standard output and its error output, which Program sends to one log.
bool Pointer::xdotool(std::vector<std::string> args, std::string* output, double timeout) {
    args.insert(args.begin(), "xdotool");
    return Program::run(args, {"DISPLAY=" + display_}, timeout, output) == 0;
}

bool Pointer::findWindow(const std::string& title, double seconds) {
    std::string id;
    // --sync makes xdotool wait until a match appears, and the run's timeout bounds that wait. The
    // title is wrapped in ^ and $ so the pattern matches the whole window name.
    if (!xdotool({"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"}, &id, seconds))
        return false;
    // Several matching windows print one id per line; only the first is used.
    id = id.substr(0, id.find('\n'));
    std::string geometry;
    if (id.empty() || !xdotool({"getwindowgeometry", "--shell", id}, &geometry)) return false;
    // Lines of NAME=VALUE: WINDOW, X, Y, WIDTH, HEIGHT, SCREEN.
    std::istringstream lines(geometry);
    int found = 0;
    for (std::string line; std::getline(lines, line);) {
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = line.substr(0, eq);
        int value = std::atoi(line.c_str() + eq + 1);
        if (name == "X") window_.x = value, ++found;
        if (name == "Y") window_.y = value, ++found;
        if (name == "WIDTH") window_.width = value, ++found;
        if (name == "HEIGHT") window_.height = value, ++found;
    }
    // True only once X, Y, WIDTH and HEIGHT have all been read.
    return found == 4;
}

bool Pointer::click(int x, int y) {
    // --sync waits until the pointer has arrived before the click.
    return xdotool({"mousemove", "--sync", screenX(x), screenY(y), "click", "1"});
}

bool Pointer::press(int x, int y, double seconds) {
    if (!xdotool({"mousemove", "--sync", screenX(x), screenY(y), "mousedown", "1"})) return false;
    // The button stays down between two separate xdotool runs, so the hold also includes the time
    // the second run takes to start.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return xdotool({"mouseup", "1"});
}

// Example: from (0, 0) to (100, 0) in 4 steps over 1 s moves to x = 25, 50, 75 and 100, with a
// 0.25 s sleep before each move. Integer division truncates the points in between. Everything runs
// in one xdotool call, so no program start-up falls between the moves.
bool Pointer::drag(int fromX, int fromY, int toX, int toY, double seconds, int steps) {
    std::vector<std::string> args = {"mousemove", "--sync", screenX(fromX), screenY(fromY), "mousedown", "1"};
    for (int i = 1; i <= steps; ++i) {
        args.insert(args.end(),
                    {"sleep", std::to_string(seconds / steps), "mousemove", "--sync",
                     screenX(fromX + (toX - fromX) * i / steps), screenY(fromY + (toY - fromY) * i / steps)});
    }
    args.insert(args.end(), {"mouseup", "1"});
    return xdotool(args);
}

bool Pointer::type(const std::string& text) {
    if (!SpareKeys::bindCharactersOf(display_, text)) return false;
    // A 60 ms delay between keys, with a 30 s timeout to allow for long texts; "--" ends option
    // parsing so a text that starts with '-' is typed as it is.
    return xdotool({"type", "--delay", "60", "--", text}, nullptr, 30);
}

} // namespace windowtest
