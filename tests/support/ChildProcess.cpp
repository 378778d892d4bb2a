/*
 * Runs another program for a test through posix_spawn. Standard input comes from /dev/null, and
 * standard output and error go to files in a fresh temporary directory, so output can be read
 * while the program runs and after it ends. wait polls waitpid every 10 ms until the program exits
 * or the deadline passes. kill and the destructor reap the child, and the destructor then deletes
 * the directory. BusyMachine keeps one shell busy loop per hardware thread running for as long as
 * it lives.
 */
#include "tests/support/ChildProcess.h"

#include "platform/core/Files.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process environment, copied so the child inherits it.
extern char** environ;

namespace testsupport {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velnorit-child-XXXXXX").string();
    // When the directory cannot be made or argv is empty, nothing starts: pid_ stays −1, so
    // started() is false and wait returns at once.
    if (!::mkdtemp(tmpl.data()) || argv.empty()) return;
    dir_ = tmpl;

    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    // The extra entries come after the inherited ones, so a name can appear twice in the child's
    // environment.
    environment.insert(environment.end(), env.begin(), env.end());
    // These pointers point into strings that outlive the posix_spawn call, which is all that needs
    // them.
    std::vector<char*> args, envs;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : environment)
        envs.push_back(const_cast<char*>(e.c_str()));
    envs.push_back(nullptr);

    const std::string out = (dir_ / "out").string(), err = (dir_ / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] must be a path to the program. On failure pid_
    // stays −1.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envs.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    kill();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::string ChildProcess::outputSoFar() const {
    return core::Files::read(dir_ / "out").value_or("");
}

void ChildProcess::kill() {
    // SIGKILL cannot be caught, and the following waitpid reaps the child so no zombie remains.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

ChildProcess::Result ChildProcess::wait(double timeout) {
    Result result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (pid_ > 0) {
        int status = 0;
        pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            // status stays −1 for a child killed by a signal, and signal stays 0 for one that
            // exited.
            if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
            break;
        }
        // A waitpid error or a passed deadline kills the child, so the result keeps status −1 and
        // signal 0.
        if (done < 0 || std::chrono::steady_clock::now() > deadline) {
            kill();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Output is read even after a kill, so a timed-out result still shows what was written.
    result.out = core::Files::read(dir_ / "out").value_or("");
    result.err = core::Files::read(dir_ / "err").value_or("");
    return result;
}

ChildProcess::Result ChildProcess::run(const std::vector<std::string>& argv, double timeout,
                                       const std::vector<std::string>& env) {
    ChildProcess child(argv, env);
    return child.wait(timeout);
}

BusyMachine::BusyMachine() {
    // hardware_concurrency may report 0, so at least one loop runs.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i)
        loops_.push_back(
            std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sh", "-c", "while :; do :; done"}));
}

BusyMachine::~BusyMachine() = default;

} // namespace testsupport
