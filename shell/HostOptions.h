#pragma once

#include <string>

// The host's command line.
struct HostOptions {
    std::string home, resources, screenshot, script, mic, out;
    bool headless = false;
    bool fast = false;
    bool help = false; // --help or -h: print the usage and do nothing else

    // Fills `options` from argv; on a bad line, false with `error` telling why.
    static bool parse(int argc, const char* const* argv, HostOptions& options, std::string& error);
    static const char* usage();
};
