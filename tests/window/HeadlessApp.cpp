/*
 * Runs the app inside a window test. The constructor gives the script runner fast options and a
 * failure callback that fills errors_. launch puts the manual clock and a file-backed microphone
 * in place, runs the app entry, then does one loop pass. step hands each command to the runner,
 * and touchPoint maps a command's target view to screen points.
 */
#include "tests/window/HeadlessApp.h"

#include "app/AppMain.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AudioInput.h"
#include "platform/media/FileAudioInput.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace windowtest {

namespace {

ScriptRunner::Options fastOptions(const std::filesystem::path& outDir) {
    ScriptRunner::Options o;
    o.fast = true;
    o.outDir = outDir;
    return o;
}

} // namespace

// The first callback drops whatever the runner passes it; the second appends each reported
// failure, which errors() then returns.
HeadlessApp::HeadlessApp(const std::filesystem::path& outDir)
    : runner_(
          fastOptions(outDir), [](const std::string&) {},
          [this](const std::string& e) { errors_.push_back(e); }) {}

bool HeadlessApp::launch(const std::filesystem::path& microphone, std::string& error) {
    // Installed before the entry runs, so the app starts on the manual clock.
    core::ManualClock::install();
    auto mic = media::FileAudioInput::open(microphone.string());
    if (!mic) {
        error = "cannot read " + microphone.string();
        return false;
    }
    // The file becomes the default input before velnoritMain runs, so the app's microphone reads
    // from it.
    media::AudioInput::setDefaultInput(mic);
    // The entry returns at once; the test drives the loop.
    ui::setMainLoopDriver([] { return 0; });
    // argv must be writable char*, so the name lives in a local array; the trailing nullptr ends
    // argv after its one argument.
    char name[] = "velnorit";
    char* argv[] = {name, nullptr};
    if (velnoritMain(1, argv) != 0) {
        error = "the app did not launch";
        return false;
    }
    // One pass lets work queued during launch run before the first script command.
    core::RunLoop::main().runOnce();
    return true;
}

std::optional<ui::Point> HeadlessApp::touchPoint(const ScriptCommand& c) const {
    std::shared_ptr<ui::View> view = runner_.find(c.target);
    if (!view) return std::nullopt;
    ui::Point p = view->convertPointTo(view->bounds().center(), nullptr);
    // Window coordinates; the window's origin puts them on the screen.
    for (auto w = view; w; w = w->superview())
        if (auto window = std::dynamic_pointer_cast<ui::Window>(w)) {
            // Every Window on the superview chain adds its frame origin; e.g. center (50,20) in a
            // window at (100,200) gives (150,220).
            p.x += window->frame().x();
            p.y += window->frame().y();
        }
    return p;
}

bool HeadlessApp::step(const ScriptCommand& command) {
    return runner_.step(command);
}

} // namespace windowtest
