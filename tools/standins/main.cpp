// velnorit-standins: every server of the app as a loopback stand-in, for
// trying the app end to end.
//   velnorit-standins --dir FOLDER --env FILE
// Uploads are also written into FOLDER. Once all servers listen it writes the
// settings that point the app at them to FILE (shell "export" lines) and
// prints "ready"; on SIGINT or SIGTERM it prints what each server was asked
// and stops.
#include "platform/core/Files.h"
#include "tools/servers/StandInServers.h"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A value in single quotes for a POSIX shell.
std::string shellQuoted(const std::string& value) {
    std::string out = "'";
    for (char c : value)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

int main(int argc, char** argv) {
    std::string dir, envFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--dir")
            dir = argv[i + 1];
        else if (a == "--env")
            envFile = argv[i + 1];
        else
            dir.clear();
    }
    if (dir.empty() || envFile.empty() || argc != 5) {
        std::fprintf(stderr, "usage: velnorit-standins --dir FOLDER --env FILE\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);

    // Signals are taken by sigwait below, not by the servers' threads.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    standins::StandInServers servers;
    servers.install();
    servers.fileServer().storeIn(dir);
    std::string exports;
    for (const auto& [name, value] : servers.environment())
        exports += "export " + name + "=" + shellQuoted(value) + "\n";
    if (!core::Files::writeAtomic(envFile, exports)) {
        std::fprintf(stderr, "velnorit-standins: cannot write %s\n", envFile.c_str());
        return 1;
    }
    std::printf("velnorit-standins: ready (file, SDK, image, ad and recommend servers on 127.0.0.1)\n");
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    for (const auto& line : servers.summary())
        std::printf("velnorit-standins: %s\n", line.c_str());
    for (const auto& path : servers.fileServer().storedFiles())
        std::printf("velnorit-standins: stored upload %s\n", path.c_str());
    std::fflush(stdout);
    return 0;
}
