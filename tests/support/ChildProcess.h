#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Another program run by a test, its standard output and error caught in
// files beside each other. Killed if still running when the object goes.
class ChildProcess {
  public:
    struct Result {
        int status = -1; // exit status; -1 when it did not end in time or died of a signal
        int signal = 0;  // the signal it died of; 0 when it exited or was stopped for its time
        std::string out, err;
    };

    // Starts `argv` with the test's environment plus `env` ("NAME=value").
    explicit ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // What it has written to standard output so far.
    std::string outputSoFar() const;
    // Waits up to `timeout` real seconds; kills the program past that.
    Result wait(double timeout);
    void kill();

    static Result run(const std::vector<std::string>& argv, double timeout,
                      const std::vector<std::string>& env = {});

  private:
    pid_t pid_ = -1;
    std::filesystem::path dir_;
};

// A busy loop per processor while the object lives: a loaded machine.
class BusyMachine {
  public:
    BusyMachine();
    ~BusyMachine();

  private:
    std::vector<std::unique_ptr<ChildProcess>> loops_;
};

} // namespace testsupport
