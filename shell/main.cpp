#include "app/AppMain.h"
#include "platform/core/BackgroundWork.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/HomeLock.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/core/UrlOpener.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/WorkerThreads.h"
#include "platform/media/AudioInput.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/FileAudioInput.h"
#include "platform/media/SdlAudio.h"
#include "platform/media/SdlAudioInput.h"
#include "platform/media/SdlAudioOutput.h"
#include "platform/render/Renderer.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Screen.h"
#include "shell/ActivityPrinter.h"
#include "shell/HostOptions.h"
#include "shell/LastRunDate.h"
#include "shell/ScriptParser.h"
#include "shell/ScriptRunner.h"
#include "shell/WindowHost.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBadUse = 2;
constexpr int kHomeInUse = 3;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void complain(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void useBundle(const HostOptions& options) {
    if (!options.resources.empty()) {
        core::Bundle::setMainBundlePath(options.resources);
        return;
    }
#ifdef VELNORIT_SOURCE_RESOURCES
    if (!std::getenv("VELNORIT_RESOURCES") &&
        !std::filesystem::exists(core::Bundle::mainBundle().bundlePath() / "Info.plist"))
        core::Bundle::setMainBundlePath(VELNORIT_SOURCE_RESOURCES);
#endif
}

// The computer's microphone and speaker; false when there is no audio device.
// SDL's audio runs only while they play or record.
bool useSdlAudio(bool microphone) {
    auto devices = media::SdlAudio::devices();
    if (devices.outputs <= 0) return false;
    media::AudioOutput::setDefaultOutput(std::make_shared<media::SdlAudioOutput>());
    if (microphone && devices.inputs > 0)
        media::AudioInput::setDefaultInput(std::make_shared<media::SdlAudioInput>());
    return true;
}

// What the command line names, read and checked before anything is made in the home.
struct Inputs {
    std::shared_ptr<media::FileAudioInput> mic;
    std::vector<ScriptCommand> script;
};

bool readInputs(const HostOptions& options, Inputs& inputs) {
    if (!options.mic.empty()) {
        inputs.mic = media::FileAudioInput::open(options.mic);
        if (!inputs.mic) {
            complain("velnorit: cannot read the sound file " + options.mic);
            return false;
        }
    }
    if (options.script.empty()) return true;
    auto text = core::Files::read(options.script);
    if (!text) {
        complain("velnorit: cannot read the script " + options.script);
        return false;
    }
    auto parsed = ScriptParser::parse(*text);
    for (const auto& e : parsed.errors)
        complain(options.script + ": " + e);
    inputs.script = std::move(parsed.commands);
    return parsed.ok();
}

// The home as an absolute path, whatever the current folder: files the app
// stores name their paths in full, and the picture cache takes only such.
void useHome(const HostOptions& options) {
    std::filesystem::path home =
        options.home.empty() ? core::Paths::defaultHome() : std::filesystem::path(options.home);
    std::error_code ec;
    auto absolute = std::filesystem::absolute(home, ec);
    core::Paths::setHome(ec ? home : absolute.lexically_normal());
}

// One process per home, for the process's life: two would overwrite each
// other's recordings. The second one leaves the home as it found it.
bool lockHome(int& status) {
    static auto* lock = new core::HomeLock(core::Paths::home());
    if (lock->held()) return true;
    complain("velnorit: " + lock->problem());
    if (lock->status() == core::HomeLock::Status::InUse) {
        complain("velnorit: give this one another home with --home DIR");
        status = kHomeInUse;
    } else {
        status = 1;
    }
    return false;
}

// A --start-time before a date the last run stored runs the rules
// across launches backwards: that date lies ahead, and a daily rule stays
// refused until it is past. Allowed, but said.
void warnOfAnEarlierStart(double start) {
    auto last = LastRunDate::in(core::UserDefaults::standardUserDefaults().filePath());
    if (!last || start >= *last) return;
    complain("velnorit: the clock starts at " + HostOptions::formatTime(start) + ", before " +
             HostOptions::formatTime(*last) +
             ", a date the last run in this home stored; rules across launches (the daily awards) take "
             "that date as still to come");
}

// Workers still running (a transform, an upload) finish before the process
// exits: they write into the home and read process-wide state.
void awaitWorkers() {
    size_t left = core::BackgroundWork::pending();
    if (left == 0) return;
    say("velnorit: waiting for " + std::to_string(left) + " worker(s) to finish");
    const double limit = ScriptRunner::defaultWorkerWait();
    // What they hand to the main queue runs too, and may start more of them.
    if (!core::RunLoop::main().settle(limit))
        complain("velnorit: " + std::to_string(core::BackgroundWork::pending()) +
                 " worker(s) still running after " + std::to_string(static_cast<int>(limit)) + " s; exiting");
}

int runScript(const HostOptions& options, const std::vector<ScriptCommand>& commands,
              ActivityPrinter& printer) {
    ScriptRunner::Options runOptions;
    runOptions.fast = options.fast;
    if (!options.out.empty()) runOptions.outDir = options.out;
    ScriptRunner runner(
        runOptions, say, [&](const std::string& e) { complain(options.script + ": " + e); },
        [&] { printer.poll(); });
    bool ok = runner.run(commands);
    say("velnorit: " + std::to_string(printer.savedFiles().size()) + " file(s) saved, " +
        std::to_string(printer.messagesSent()) + " message(s) sent, " +
        std::to_string(runner.screenshots().size()) + " screenshot(s)");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    HostOptions options;
    std::string error;
    if (!HostOptions::parse(argc, argv, options, error)) {
        complain("velnorit: " + error);
        std::fputs(HostOptions::usage(), stderr);
        return kBadUse;
    }
    if (options.help) {
        std::fputs(HostOptions::usage(), stdout);
        return 0;
    }
    Inputs inputs;
    if (!readInputs(options, inputs)) return kBadUse;
    useHome(options);
    if (int status = 0; !lockHome(status)) return status;
    core::Paths::ensureStandardFolders();
    // A run killed part way leaves its temporary files; this process holds the home now.
    for (const auto& folder : {core::Paths::documents(), core::Paths::library(), core::Paths::tmp()})
        core::TemporaryFiles::removeLeftBelow(folder);
    // The messenger outbox beside the home, where the host and the messenger
    // stand-ins write too.
    core::TemporaryFiles::removeLeftByGoneBelow(
        services::WeChatMessenger::shared().outboxPath().parent_path());
    useBundle(options);
    ui::Screen::main().setBounds(
        {0, 0, static_cast<double>(options.screenWidth), static_cast<double>(options.screenHeight)});

    WindowHost windowHost;
    if (!options.headless) {
        if (!windowHost.open(error)) {
            complain("velnorit: " + error + "; run without a window: velnorit --headless --script FILE");
            return kBadUse;
        }
        // Web addresses the app opens (a download page, the update) go to the desktop's browser.
        core::UrlOpener::shared().setHandler(core::UrlOpener::desktopOpener());
        if (!useSdlAudio(options.mic.empty())) complain(options.noAudioDeviceNotice());
    }
    if (options.fast) {
        if (options.startTime) warnOfAnEarlierStart(*options.startTime);
        core::ManualClock::install(options.startTime.value_or(core::ManualClock::kDefaultStart));
    }
    if (inputs.mic) media::AudioInput::setDefaultInput(inputs.mic);

    render::Renderer::install();
    ActivityPrinter printer(say, !options.headless);
    // Beside the messages sent, the calls to the outside services, in order.
    printer.keepServiceCallsIn(services::WeChatMessenger::shared().outboxPath().parent_path() /
                               "service-calls.jsonl");

    // The app launches inside velnoritMain; then this runs its main loop.
    ui::setMainLoopDriver([&]() -> int {
        core::RunLoop::main().runOnce();
        int status = 0;
        if (!options.headless) {
            windowHost.run([&] { printer.poll(); }, say);
        } else if (!options.script.empty()) {
            status = runScript(options, inputs.script, printer);
        } else {
            while (core::RunLoop::main().runOnce()) {
            }
            printer.poll();
        }
        if (!options.screenshot.empty()) {
            if (render::Renderer::screenshotToPng(options.screenshot)) {
                say("screenshot: " + options.screenshot);
            } else {
                complain("velnorit: cannot write " + options.screenshot);
                status = 1;
            }
        }
        awaitWorkers();
        printer.poll();
        ui::Application::shared().terminate();
        // The workers have had their wait above; this only joins the last.
        core::WorkerThreads::finishAtExit(2);
        return status;
    });
    return velnoritMain(argc, argv);
}
