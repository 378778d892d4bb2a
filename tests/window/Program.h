#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace windowtest {

// Another program run by the window test, with the test's environment plus
// `env` ("NAME=value") and its output in `log`. Stopped (SIGTERM, then
// SIGKILL) when the object goes.
class Program {
  public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Starts `argv` (the first word searched in PATH); `keepFd` stays open in
    // the program. False with `error` when it cannot start.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::filesystem::path& log, std::string& error, int keepFd = -1);
    pid_t pid() const { return pid_; }
    bool running();
    // Asks it to end (SIGTERM), waits up to `seconds`, then kills it.
    // Its exit status; -1 when it died of a signal.
    int stop(double seconds = 5);
    // Processor seconds it has used so far (user and system).
    double cpuSeconds() const;
    // The names of its threads now.
    std::vector<std::string> threadNames() const;

    // Runs a program to its end within `timeout` seconds, its output into
    // `output` when given; its exit status, -1 when it could not start, was
    // killed or took too long.
    static int run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   double timeout = 10, std::string* output = nullptr);
    // Whether `name` is an executable in PATH.
    static bool installed(const std::string& name);

  private:
    pid_t pid_ = -1;
    int status_ = -1;
};

} // namespace windowtest
