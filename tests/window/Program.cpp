/*
 * Starts other programs with posix_spawnp, sending their standard output and error output to a log
 * file and reading standard input from /dev/null, in the test's environment merged with extra
 * variables. While a child runs the object holds its pid in pid_. Once running or stop has waited
 * for it, pid_ becomes -1 and status_ holds the exit status, which later calls to stop return. run
 * is the one-shot form: it waits with a timeout and reads the output back through a temporary log
 * file. cpuSeconds and threadNames read /proc for the live pid.
 */
#include "tests/window/Program.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace windowtest {

namespace {

// The test's environment with `extra` put over it.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    // Keyed by name, so an extra entry replaces an inherited one with the same name. Example:
    // DISPLAY=:0 inherited and DISPLAY=:5 given yields only DISPLAY=:5. Entries without '=' are
    // dropped, and the result comes out sorted by name.
    std::map<std::string, std::string> vars;
    auto add = [&vars](const std::string& entry) {
        auto eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry;
    };
    for (char** e = environ; *e; ++e)
        add(*e);
    for (const auto& e : extra)
        add(e);
    std::vector<std::string> out;
    for (auto& [name, entry] : vars)
        out.push_back(entry);
    return out;
}

// The pointers point into the buffers of `words`, so `words` must stay alive and unchanged while
// they are used; the trailing null ends the argv or envp list.
std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> out;
    for (auto& w : words)
        out.push_back(w.data());
    out.push_back(nullptr);
    return out;
}

// Waits up to `seconds` for `pid` to end; true with its raw wait status
// (-1 when it cannot be waited for) once it has.
bool waitFor(pid_t pid, double seconds, int& rawStatus) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // WNOHANG returns 0 while the child still runs; the loop checks every 10 ms, and with 0
        // seconds it checks only once.
        pid_t r = ::waitpid(pid, &rawStatus, WNOHANG);
        if (r == pid) return true;
        if (r < 0) {
            rawStatus = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int exitStatus(int raw) {
    // A child that was killed by a signal, or a raw status of -1, gives -1.
    return raw >= 0 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

} // namespace

Program::~Program() {
    // A child still running when the object goes gets 2 seconds after SIGTERM before SIGKILL.
    if (pid_ > 0) stop(2);
}

bool Program::start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::filesystem::path& log, std::string& error, int keepFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string logPath = log.empty() ? "/dev/null" : log.string();
    // The log is opened for appending, so repeated starts add to it; dup2 then sends error output
    // into the same log.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Everything else the test has open stays out of the program.
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd && ::fcntl(fd, F_GETFD) != -1) posix_spawn_file_actions_addclose(&actions, fd);

    // Copied because pointers needs writable strings that outlive the spawn call.
    std::vector<std::string> args = argv, vars = environmentWith(env);
    auto argp = pointers(args), envp = pointers(vars);
    // posix_spawnp returns an error number rather than setting errno, hence strerror(rc).
    int rc = ::posix_spawnp(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        error = "cannot start " + argv.front() + ": " + std::strerror(rc);
        return false;
    }
    return true;
}

bool Program::running() {
    if (pid_ <= 0) return false;
    int raw = 0;
    // A zero wait checks once without blocking.
    if (!waitFor(pid_, 0, raw)) return true;
    status_ = exitStatus(raw);
    pid_ = -1;
    return false;
}

int Program::stop(double seconds) {
    if (pid_ <= 0) return status_;
    int raw = -1;
    ::kill(pid_, SIGTERM);
    if (!waitFor(pid_, seconds, raw)) {
        ::kill(pid_, SIGKILL);
        waitFor(pid_, 5, raw);
        // After a SIGKILL the status is -1, whatever the reaped child reported.
        raw = -1;
    }
    pid_ = -1;
    status_ = exitStatus(raw);
    return status_;
}

double Program::cpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Fields after the command name, which is in parentheses and may hold spaces.
    auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // +2 skips the ") " after the command name, so the first word read is field 3.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long user = 0, system = 0;
    // utime and stime are fields 14 and 15; the state (field 3) comes first here.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stol(field);
        if (i == 15) system = std::stol(field);
    }
    // Clock ticks into seconds: 250 ticks at 100 ticks per second give 2.5 s.
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

std::vector<std::string> Program::threadNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    // Each thread has a directory under task holding its name in comm; an error ends the listing
    // with the names found so far.
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid_) + "/task", ec), end;
         !ec && it != end; it.increment(ec)) {
        std::ifstream in(it->path() / "comm");
        std::string name;
        if (std::getline(in, name)) names.push_back(name);
    }
    return names;
}

int Program::run(const std::vector<std::string>& argv, const std::vector<std::string>& env, double timeout,
                 std::string* output) {
    std::filesystem::path log;
    if (output) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "velnorit-run-XXXXXX").string();
        // mkstemp replaces the XXXXXX and creates the file, which makes the name unique; it is
        // closed at once because the child reopens it by path.
        int fd = ::mkstemp(tmpl.data());
        if (fd < 0) return -1;
        ::close(fd);
        log = tmpl;
    }
    Program p;
    std::string error;
    int status = -1;
    if (p.start(argv, env, log, error)) {
        int raw = -1;
        if (waitFor(p.pid_, timeout, raw)) {
            // Already reaped here, so the destructor must not signal this pid.
            p.pid_ = -1;
            status = exitStatus(raw);
        } else {
            // With 0 seconds the child gets SIGTERM and then SIGKILL after a single check, and
            // status stays -1.
            p.stop(0);
        }
    }
    if (output) {
        std::ifstream in(log);
        output->assign(std::istreambuf_iterator<char>(in), {});
        std::error_code ec;
        std::filesystem::remove(log, ec);
    }
    return status;
}

bool Program::installed(const std::string& name) {
    const char* path = std::getenv("PATH");
    // Used when PATH is unset.
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0) return true;
    return false;
}

} // namespace windowtest
