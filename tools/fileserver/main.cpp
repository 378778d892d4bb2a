// velnorit-fileserver: the file server stand-in for trying the app end to end.
//   velnorit-fileserver --dir FOLDER [--port N]
// Prints "listening on http://127.0.0.1:PORT" once it serves; stops on SIGINT or SIGTERM.
#include "platform/core/Settings.h"
#include "tools/fileserver/FileServer.h"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    std::string dir;
    int port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--dir")
            dir = argv[i + 1];
        else if (a == "--port")
            port = std::atoi(argv[i + 1]);
    }
    if (dir.empty() || argc % 2 == 0 || port < 0 || port > 65535) {
        std::fprintf(stderr, "usage: velnorit-fileserver --dir FOLDER [--port N]\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The same shared suffix the app signs its uploads with.
    auto suffix = core::Settings::getString("fileServer.authSuffix");
    if (!suffix) {
        std::fprintf(stderr, "velnorit-fileserver: the setting fileServer.authSuffix is missing\n");
        return 2;
    }

    // Signals are taken by sigwait below, not by the server's threads.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    FileServer server(dir, *suffix);
    int bound = server.bind(port);
    if (bound < 0) {
        std::fprintf(stderr, "velnorit-fileserver: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::thread serving([&] { server.listen(); });
    std::printf("velnorit-fileserver: listening on http://127.0.0.1:%d (files in %s)\n", bound, dir.c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    serving.join();
    return 0;
}
