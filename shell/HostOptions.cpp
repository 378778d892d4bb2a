/*
 * Turns the host's command line into a HostOptions, and builds the usage text and the no-audio
 * notice. parse walks argv once, sets the flags, and stores each valued option's next argument
 * through a table of string pointers. After the loop it checks how the options combine: --script
 * needs --headless, --fast and --out need --script, and --start-time needs --fast. The --screen
 * and --start-time texts wait in locals until then and are converted by parseScreen and parseTime.
 * parseTime and formatTime move a UTC moment through timegm and gmtime_r, in opposite directions.
 */
#include "shell/HostOptions.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <map>

namespace {

// The screens the app's layouts and pictures are made for.
bool parseScreen(const std::string& text, HostOptions& o) {
    // Only these two sizes are accepted. On any other text `o` is left as it was, and the caller
    // reports the error.
    if (text == "320x480") {
        o.screenWidth = 320;
        o.screenHeight = 480;
    } else if (text == "320x568") {
        o.screenWidth = 320;
        o.screenHeight = 568;
    } else {
        return false;
    }
    return true;
}

bool allDigits(const std::string& s) {
    // Accepts 1 to 12 ASCII digits and nothing else, so signs and spaces are refused. The length
    // cap keeps the value below 10^12, inside long long, so stoll in parseTime cannot overflow.
    // The range check in parse then refuses values that are too large.
    if (s.empty() || s.size() > 12) return false;
    for (unsigned char c : s)
        if (!std::isdigit(c)) return false;
    return true;
}

} // namespace

const char* HostOptions::usage() {
    return "usage: velnorit [--home DIR] [--resources DIR] [--screenshot FILE.png] [--screen WxH]\n"
           "                [--mic FILE.wav]\n"
           "       velnorit --headless [--script FILE] [--mic FILE.wav] [--fast [--start-time TIME]]\n"
           "                [--out DIR] [--home DIR] [--resources DIR] [--screenshot FILE.png] [--screen "
           "WxH]\n"
           "       velnorit --help | -h\n"
           "--screen: the phone's screen in points, 320x568 (the default) or 320x480\n"
           "--start-time: where the clock of --fast starts: YYYY-MM-DDTHH:MM:SS (UTC) or seconds since "
           "1970,\n"
           "              from 2001-01-01T00:00:00Z to 9999-12-31T00:00:00Z\n"
           "exit status: 0 done, 1 a script step or the screenshot failed, 2 bad use,\n"
           "             3 the home is in use by another velnorit\n";
}

// Names the sound file when --mic was given; otherwise it points the user at the two ways to give
// one.
std::string HostOptions::noAudioDeviceNotice() const {
    if (!mic.empty())
        return "velnorit: no audio device, so no sound; the sound file " + mic + " is the microphone";
    return "velnorit: no audio device, so no sound and a silent microphone; with a sound file as the "
           "microphone: velnorit --mic FILE.wav, or without a window: velnorit --headless --script FILE "
           "--mic FILE.wav";
}

std::optional<double> HostOptions::parseTime(const std::string& text) {
    // A bare digit string is taken as seconds as it stands. For example, "978307200" gives
    // 978307200.0 without going through the calendar.
    if (allDigits(text)) return static_cast<double>(std::stoll(text));
    std::string t = text;
    // Only one trailing Z is dropped, so the date with a Z and the same date without one both
    // reach the 19-character check.
    if (!t.empty() && t.back() == 'Z') t.pop_back();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    // Requires exactly 19 characters, all six fields read, and the scan ending at the last
    // character. A one-digit month or a stray character therefore fails.
    if (t.size() != 19 ||
        std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second,
                    &used) != 6 ||
        used != 19)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC, whatever the process's local time zone is.
    const std::time_t seconds = timegm(&tm);
    // timegm moves a day or time out of range on (31 April is 1 May): refuse those.
    std::tm back{};
    // A negative result, a moment before 1970, is refused along with the out-of-range fields, so a
    // parsed value is never negative.
    if (seconds < 0 || !gmtime_r(&seconds, &back) || back.tm_year != year - 1900 ||
        back.tm_mon != month - 1 || back.tm_mday != day || back.tm_hour != hour || back.tm_min != minute ||
        back.tm_sec != second)
        return std::nullopt;
    return static_cast<double>(seconds);
}

std::string HostOptions::formatTime(double secondsSince1970) {
    // The value is truncated to whole seconds. If gmtime_r fails, the buffer stays empty and so
    // does the returned string.
    const auto seconds = static_cast<std::time_t>(secondsSince1970);
    std::tm tm{};
    char text[40] = "";
    if (gmtime_r(&seconds, &tm)) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

bool HostOptions::parse(int argc, const char* const* argv, HostOptions& o, std::string& error) {
    std::string screen, startTime;
    // Each valued option maps to the string it fills, so a repeated option overwrites the earlier
    // value.
    const std::map<std::string, std::string*> valued = {{"--home", &o.home},
                                                        {"--resources", &o.resources},
                                                        {"--screenshot", &o.screenshot},
                                                        {"--script", &o.script},
                                                        {"--mic", &o.mic},
                                                        {"--out", &o.out},
                                                        {"--screen", &screen},
                                                        {"--start-time", &startTime}};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Help ends parsing at once. Later arguments, even unknown ones, are not checked, and
        // `error` stays untouched.
        if (a == "--help" || a == "-h") {
            o.help = true;
            return true;
        }
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fast") {
            o.fast = true;
        } else if (auto it = valued.find(a); it != valued.end()) {
            // The value is the next argument whatever it looks like; for example, "--home --fast"
            // sets home to "--fast". Only a missing or empty value is an error.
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
    // The --fast and --out checks run after the whole line is read, so option order does not
    // matter.
    if ((o.fast || !o.out.empty()) && o.script.empty()) {
        error = "--fast and --out go with --script";
        return false;
    }
    if (!screen.empty() && !parseScreen(screen, o)) {
        error = "--screen takes 320x568 or 320x480, not " + screen;
        return false;
    }
    if (!startTime.empty()) {
        // Parsed before the --fast check, so o.startTime may already be set when false is returned
        // for a missing --fast.
        o.startTime = parseTime(startTime);
        if (!o.fast) {
            error = "--start-time goes with --fast";
            return false;
        }
        if (!o.startTime) {
            error = "--start-time takes YYYY-MM-DDTHH:MM:SS (UTC) or seconds since 1970, not " + startTime;
            return false;
        }
        // Both bounds are inclusive: 978307200 is accepted and 978307199 is refused.
        if (*o.startTime < kEarliestStart || *o.startTime > kLatestStart) {
            error = "--start-time must lie between " + formatTime(kEarliestStart) + " and " +
                    formatTime(kLatestStart) + ", not " + startTime;
            return false;
        }
    }
    return true;
}
