/*
 * Tests HostOptions::parse against command lines and checks both the fields it fills and the exact
 * error text it gives on refusal. Each case goes through the local parse helper, which adds a
 * program name in front. The valid lines check the defaults: a 320x568 screen and no start time.
 * The start time may be given as a UTC date or as seconds since 1970, and must fall in a fixed
 * range. noAudioDeviceNotice's wording is checked with and without a --mic file.
 */
#include "shell/HostOptions.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// Takes the list by value, so putting the program name first at argv[0] leaves the caller's list
// alone and the options begin at index 1, as on a real command line.
bool parse(std::vector<const char*> args, HostOptions& o, std::string& error) {
    args.insert(args.begin(), "velnorit");
    return HostOptions::parse(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(HostOptions, ReadsTheHeadlessScriptLine) {
    HostOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--script", "a.script", "--mic", "s.wav", "--fast", "--home", "h",
                       "--out", "o", "--resources", "r", "--screenshot", "x.png"},
                      o, error));
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.fast);
    EXPECT_EQ(o.script, "a.script");
    EXPECT_EQ(o.mic, "s.wav");
    EXPECT_EQ(o.home, "h");
    EXPECT_EQ(o.out, "o");
    EXPECT_EQ(o.resources, "r");
    EXPECT_EQ(o.screenshot, "x.png");
    // Without --screen the screen is 320x568.
    EXPECT_EQ(o.screenWidth, 320);
    EXPECT_EQ(o.screenHeight, 568);
    // Leaving out --start-time leaves startTime empty.
    EXPECT_FALSE(o.startTime);
}

TEST(HostOptions, ReadsTheScreenAndWhereTheClockStarts) {
    // Each row holds the extra options, the expected screen height and the expected start in
    // seconds. A time with Z and one without give the same 1800086401, so a bare time is read as
    // UTC. 978307200 and 253402214400 are both accepted, so the range is inclusive at both ends.
    const std::tuple<std::vector<const char*>, int, double> table[] = {
        {{"--screen", "320x480", "--start-time", "2027-01-16T08:00:01Z"}, 480, 1800086401},
        {{"--screen", "320x568", "--start-time", "2027-01-16T08:00:01"}, 568, 1800086401},
        {{"--start-time", "1800000000"}, 568, 1800000000},
        {{"--start-time", "2028-02-29T23:59:59"}, 568, 1835481599},
        {{"--start-time", "2001-01-01T00:00:00Z"}, 568, 978307200},
        {{"--start-time", "978307200"}, 568, 978307200},
        {{"--start-time", "9999-12-31T00:00:00Z"}, 568, 253402214400},
        {{"--start-time", "253402214400"}, 568, 253402214400},
    };
    for (const auto& [args, height, start] : table) {
        HostOptions o;
        std::string error;
        // --start-time needs --fast, and --fast needs --script under --headless, so every row
        // starts from this line.
        std::vector<const char*> line = {"--headless", "--fast", "--script", "a.script"};
        line.insert(line.end(), args.begin(), args.end());
        ASSERT_TRUE(parse(line, o, error)) << error;
        EXPECT_EQ(o.screenWidth, 320);
        EXPECT_EQ(o.screenHeight, height);
        // Printing the last option shows which row failed.
        EXPECT_EQ(o.startTime, start) << args.back();
    }
}

TEST(HostOptions, RefusesBadLinesSayingWhy) {
    // An empty value counts as missing, as "--home" "" shows. --script is refused without
    // --headless, and --fast or --out without --script.
    const std::pair<std::vector<const char*>, std::string> table[] = {
        {{"--window"}, "unknown option --window"},
        {{"--headless", "--script"}, "--script needs a value"},
        {{"--home", ""}, "--home needs a value"},
        {{"--script", "a.script"}, "--script runs only with --headless"},
        {{"--headless", "--fast"}, "--fast and --out go with --script"},
        {{"--headless", "--out", "o"}, "--fast and --out go with --script"},
        {{"--screen", "640x960"}, "--screen takes 320x568 or 320x480, not 640x960"},
        {{"--headless", "--script", "a", "--start-time", "1800000000"}, "--start-time goes with --fast"},
    };
    for (const auto& [args, message] : table) {
        HostOptions o;
        std::string error;
        EXPECT_FALSE(parse(args, o, error)) << message;
        EXPECT_EQ(error, message);
    }
}

// A time the app's dates cannot hold (a five-digit year in a saved
// recording's name) is refused like one that is no time.
TEST(HostOptions, RefusesTimesThatAreNotWholeOrOutOfRange) {
    const std::string notATime = "--start-time takes YYYY-MM-DDTHH:MM:SS (UTC) or seconds since 1970, not ";
    const std::string outOfRange =
        "--start-time must lie between 2001-01-01T00:00:00Z and 9999-12-31T00:00:00Z, not ";
    // The second member refers to notATime or outOfRange, both of which live past the loop. For
    // example, 999999999999 parses but is above 253402214400, so it gets outOfRange, while a
    // 13-digit number is refused as no time at all.
    const std::pair<const char*, const std::string&> table[] = {
        {"2027-02-29T08:00:00", notATime},
        {"2027-01-15T24:00:00", notATime},
        {"2027-01-15 08:00:00", notATime},
        {"2027-01-15T08:00", notATime},
        {"2027-01-15T08:00:00+08:00", notATime},
        {"-5", notATime},
        {"1.5", notATime},
        {"yesterday", notATime},
        {"", notATime},
        {"99999999999999999999", notATime},
        {"1000000000000", notATime},
        {"10000-01-01T00:00:00Z", notATime},
        {"999999999999", outOfRange},
        {"978307199", outOfRange},
        {"0", outOfRange},
        {"2000-12-31T23:59:59Z", outOfRange},
        {"1970-01-01T00:00:00", outOfRange},
        {"253402214401", outOfRange},
        {"9999-12-31T00:00:01Z", outOfRange},
    };
    for (const auto& [bad, message] : table) {
        HostOptions o;
        std::string error;
        EXPECT_FALSE(parse({"--headless", "--fast", "--script", "a", "--start-time", bad}, o, error)) << bad;
        // For the empty value, *bad is the terminating zero, so the expected message becomes
        // "needs a value" in place of the table's notATime.
        EXPECT_EQ(error, *bad ? message + bad : "--start-time needs a value");
    }
}

// A window with no audio device plays nothing; a sound file given as the
// microphone still records, and only without one is the microphone silent.
TEST(HostOptions, TellsWhatAWindowWithoutAudioDeviceHears) {
    // One error string serves both parses, because each parse is expected to succeed.
    HostOptions withFile, withoutFile;
    std::string error;
    ASSERT_TRUE(parse({"--mic", "voice.wav"}, withFile, error)) << error;
    ASSERT_TRUE(parse({}, withoutFile, error)) << error;
    EXPECT_EQ(withFile.noAudioDeviceNotice(),
              "velnorit: no audio device, so no sound; the sound file voice.wav is the microphone");
    // rfind at position 0 is a prefix test, so only the opening of the notice is fixed and
    // whatever follows the colon may vary.
    EXPECT_EQ(withoutFile.noAudioDeviceNotice().rfind("velnorit: no audio device, so no sound and a silent "
                                                      "microphone; with a sound file as the microphone: ",
                                                      0),
              0u)
        << withoutFile.noAudioDeviceNotice();
}

} // namespace
