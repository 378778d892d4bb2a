#pragma once

#include "platform/ui/TouchDriver.h"
#include "shell/ScriptCommand.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class View;
}

// Plays a parsed script against whatever screen the key window shows, with
// the touch driver. On the manual clock (`fast`) waits and presses move the
// clock, which steps only once the app's background work (queue tasks,
// detached workers) has finished and its results have run, so a script gives
// the same files on any machine; on the real clock time passes for real.
class ScriptRunner {
  public:
    // Real seconds the host waits for a busy app: longer than the app's
    // longest worker, a transform followed by an upload with its own limit.
    static double defaultWorkerWait();

    struct Options {
        bool fast = false;
        std::filesystem::path outDir = ".";
        double workerTimeout = defaultWorkerWait(); // real seconds background work may take in fast mode
        double toastTimeout = 5; // real seconds to wait for an expected toast on the real clock
    };
    using Sink = std::function<void(const std::string& line)>;

    // `out` hears each step and what it wrote, `err` each failure; `poll` runs
    // between steps and during waits (the activity printer).
    ScriptRunner(Options options, Sink out, Sink err, std::function<void()> poll = {});
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs the commands in order and stops at the first failure. True when all
    // ran and every expectation held.
    bool run(const std::vector<ScriptCommand>& commands);
    bool step(const ScriptCommand& command);

    // Paths of the screenshots written so far.
    const std::vector<std::filesystem::path>& screenshots() const { return screenshots_; }

    // The view a command's target names on the screen now, or null.
    std::shared_ptr<ui::View> find(const ScriptTarget& target) const;

  private:
    bool touch(const ScriptCommand& c);
    // What hides `view` from a finger, or null when a touch reaches it.
    std::shared_ptr<ui::View> coverOf(const std::shared_ptr<ui::View>& view) const;
    bool screenshot(const ScriptCommand& c);
    bool expectToast(const ScriptCommand& c);
    void answer(const ScriptCommand& c);
    bool toastSeen(const std::string& text);
    void wait(double seconds);
    bool settle();
    void markBusy();
    void poll(bool force);
    bool fail(const ScriptCommand& c, const std::string& why);

    Options options_;
    Sink out_, err_;
    std::function<void()> poll_;
    ui::TouchDriver driver_;
    size_t toastCursor_ = 0; // toasts before this index were matched already
    double lastPoll_ = -1;
    bool busy_ = false; // background work outlasted workerTimeout
    std::vector<std::filesystem::path> screenshots_;
};
