#pragma once

#include <optional>
#include <string>

// The host's command line.
struct HostOptions {
    std::string home, resources, screenshot, script, mic, out;
    bool headless = false;
    bool fast = false;
    bool help = false; // --help or -h: print the usage and do nothing else
    // --screen WxH: the device's screen in points (320x568 unless given).
    int screenWidth = 320, screenHeight = 568;
    // --start-time: where the manual clock of --fast starts, in seconds since 1970 (UTC).
    std::optional<double> startTime;

    // Fills `options` from argv; on a bad line, false with `error` telling why.
    static bool parse(int argc, const char* const* argv, HostOptions& options, std::string& error);
    static const char* usage();
    // What a window without an audio device does for sound, told to the user.
    std::string noAudioDeviceNotice() const;
    // "YYYY-MM-DDTHH:MM:SS" in UTC (a "Z" after it allowed), or whole seconds since 1970.
    static std::optional<double> parseTime(const std::string& text);
    // The same moment as "YYYY-MM-DDTHH:MM:SSZ".
    static std::string formatTime(double secondsSince1970);

    // Where --start-time may start the clock: the app's dates count from
    // 2001 and name files with four-digit years, and a run started on the
    // last day of 9999 has a day before its dates reach the year 10000.
    static constexpr double kEarliestStart = 978307200;  // 2001-01-01T00:00:00Z
    static constexpr double kLatestStart = 253402214400; // 9999-12-31T00:00:00Z
};
