// What the window host costs the processor at rest, screen by screen: the
// host in a window on a virtual display of its own (Xvfb), played with
// xdotool to the home screen and on to the recorder, each then left alone
// for a while. Prints the share of one core the host took there and what
// it says it drew meanwhile. Needs Xvfb and xdotool; without them it says
// so and measures nothing.
//
//   window_bench [SECONDS]   (20 by default)
#include "bench/BenchSetup.h"
#include "platform/core/Bundle.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/core/WorkerThreads.h"
#include "platform/render/Renderer.h"
#include "tests/support/RefusedPort.h"
#include "tests/window/WindowScripts.h"
#include "tests/window/WindowSession.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using windowtest::WindowReport;
using windowtest::WindowSession;

namespace {

// The window's processor time and its report over `seconds` untouched.
void measure(WindowSession& session, const std::string& screen, double seconds) {
    auto before = session.report();
    double cpuBefore = session.window().cpuSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double cpu = session.window().cpuSeconds() - cpuBefore;
    auto after = session.report();
    if (!before || !after) {
        std::printf("%-10s the window did not report\n", screen.c_str());
        return;
    }
    auto d = after->since(*before);
    std::printf("%-10s %6.2f %% of a core; %ld frames, %.0f pixels a frame, %.1f wake-ups a second\n",
                screen.c_str(), 100 * cpu / d.seconds, d.frames,
                d.frames ? double(d.pixels) / double(d.frames) : 0.0, double(d.wakeUps) / d.seconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    if (!(seconds > 0)) {
        std::fprintf(stderr, "usage: window_bench [SECONDS]\n");
        return 2;
    }
    if (!WindowSession::available()) {
        std::printf("window_bench: needs Xvfb and xdotool (scripts/install-deps); nothing measured\n");
        return 0;
    }
    std::string home = bench::temporaryFolder("velnorit-window");
    if (home.empty()) return 1;
    core::Paths::setHome(home);
    core::Paths::ensureStandardFolders();
    core::Bundle::setMainBundlePath(VELNORIT_SOURCE_RESOURCES);
    ::setenv("VELNORIT_RESOURCES", VELNORIT_SOURCE_RESOURCES, 1);
    render::Renderer::install();
    // Both apps find no server, as a machine offline.
    testsupport::RefusedPort refused;
    for (const char* name : {"VELNORIT_SDKSERVER_BASE", "VELNORIT_ADSERVER_BASE", "VELNORIT_FILESERVER_BASE",
                             "VELNORIT_RECOMMENDSERVER_BASE", "VELNORIT_VOICEPACKSERVER_BASE"})
        ::setenv(name, refused.baseUrl().c_str(), 1);

    std::filesystem::path work = std::filesystem::path(home) / "window";
    std::filesystem::create_directories(work);
    const auto tone = work / "tone.wav";
    if (!bench::writeMinuteWav(tone.string(), 8000, 2 * M_PI * 440 / 44100 / 2)) return 1;
    // The sound system as a user's machine has it.
    WindowSession session({VELNORIT_BINARY, work, tone, false, work / "differences"});
    std::string error;
    if (!session.start(error)) {
        std::fprintf(stderr, "window_bench: %s\n", error.c_str());
        return 1;
    }
    std::printf("the window at rest over %.0f s:\n", seconds);
    bool played = session.play(
        windowtest::kToTheRecorder,
        [&](const std::string& name) {
            if (name == "home.png" || name == "recorder.png")
                measure(session, name.substr(0, name.find('.')), seconds);
        },
        error);
    if (!played) std::fprintf(stderr, "window_bench: %s\n", error.c_str());
    core::WorkerThreads::finishAtExit(2);
    return played ? 0 : 1;
}
