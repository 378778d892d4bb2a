#include "shell/HostOptions.h"

#include <map>

const char* HostOptions::usage() {
    return "usage: velnorit [--home DIR] [--resources DIR] [--screenshot FILE.png]\n"
           "       velnorit --headless [--script FILE] [--mic FILE.wav] [--fast] [--out DIR]\n"
           "                [--home DIR] [--resources DIR] [--screenshot FILE.png]\n"
           "       velnorit --help | -h\n"
           "exit status: 0 done, 1 a script step or the screenshot failed, 2 bad use,\n"
           "             3 the home is in use by another velnorit\n";
}

bool HostOptions::parse(int argc, const char* const* argv, HostOptions& o, std::string& error) {
    const std::map<std::string, std::string*> valued = {{"--home", &o.home},
                                                        {"--resources", &o.resources},
                                                        {"--screenshot", &o.screenshot},
                                                        {"--script", &o.script},
                                                        {"--mic", &o.mic},
                                                        {"--out", &o.out}};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            return true;
        }
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fast") {
            o.fast = true;
        } else if (auto it = valued.find(a); it != valued.end()) {
            if (i + 1 >= argc || std::string(argv[i + 1]).empty()) {
                error = a + " needs a value";
                return false;
            }
            *it->second = argv[++i];
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // A script drives the app without a window; running one in the window is not offered.
    if (!o.script.empty() && !o.headless) {
        error = "--script runs only with --headless";
        return false;
    }
    if ((o.fast || !o.out.empty()) && o.script.empty()) {
        error = "--fast and --out go with --script";
        return false;
    }
    return true;
}
