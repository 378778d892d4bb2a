/*
 * Checks VoicePreset's fixed tables against chosen entries and how it turns a stored preset number
 * or three custom text fields into TransformSettings. Both conversions go through intValue, which
 * reads only the leading integer of a string, so a reading like "-3.2" counts as -3. Speed and the
 * third field are then divided by 100, and tone is kept as read.
 */
#include "app/VoicePreset.h"

#include <gtest/gtest.h>

TEST(VoicePresetTest, TablesHoldTheFourteenPresets) {
    auto nums = VoicePreset::numArray();
    // 42 readings is three for each of the fourteen presets the test name counts.
    ASSERT_EQ(nums.size(), 42u);
    EXPECT_EQ(nums[3], "1");
    EXPECT_EQ(nums[4], "-3.2");
    EXPECT_EQ(nums[15], "-0.3");
    EXPECT_EQ(VoicePreset::gifArray()[10], "下雨天_嘴巴动");
    // Entry 13 is present in the table but holds an empty name.
    EXPECT_EQ(VoicePreset::normalGifArray()[13], "");
    EXPECT_EQ(VoicePreset::bgArray(),
              (std::vector<std::string>{"maluBG.mp3", "chaoshiBG.mp3", "cantingBG.mp3", "rainBG.mp3",
                                        "yanchanghuiBG.mp3", "vedioBG.mp3"}));
    EXPECT_STREQ(VoicePreset::entry(9).backgroundWord, "超市");
    EXPECT_STREQ(VoicePreset::entry(14).button, "customerButton");
}

// Presets 6 and 7 give speeds of -30 and 50, which are percentages of tempo change. Presets 2 to 5
// change only the tone, by semitones.
TEST(VoicePresetTest, StoredTriplesBecomeTransformSettings) {
    // Whole-number readings divided by 100 in integers; 6 and 7 hold fractions of tempo change.
    struct Case {
        int k;
        TransformSettings want;
    } cases[] = {
        {1, {0, 0, 0}},  {2, {0, -3, 0}},  {3, {0, 4, 0}},  {4, {0, 7, 0}},
        {5, {0, -2, 0}}, {6, {-30, 0, 0}}, {7, {50, 0, 0}},
    };
    for (const auto& c : cases) {
        auto s = VoicePreset::storedSettings(c.k);
        EXPECT_FLOAT_EQ(s.speed, c.want.speed) << c.k;
        EXPECT_EQ(s.tone, c.want.tone) << c.k;
        EXPECT_FLOAT_EQ(s.zheng, c.want.zheng) << c.k;
    }
}

// Worked case: "150" reads as 150, and 150 / 100 in integers gives a speed of 1. The third field
// "50" gives 0.5, so that field is divided in floating point. "1.0" reads as 1, which gives speed
// 0, tone 1 and third 0.01. Text with no digits gives 0.
TEST(VoicePresetTest, CustomLabelsBecomeTransformSettings) {
    struct Case {
        const char *speed, *tone, *third;
        TransformSettings want;
    } cases[] = {
        {"150", "0", "50", {1, 0, 0.5f}},       {"99", "0", "0", {0, 0, 0}},
        {"-99", "0", "0", {0, 0, 0}},           {"1.0", "1.0", "1.0", {0, 1, 0.01f}},
        {"-250", "-12", "-100", {-2, -12, -1}}, {"", "x", "abc", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        auto s = VoicePreset::customSettings(c.speed, c.tone, c.third);
        EXPECT_FLOAT_EQ(s.speed, c.want.speed) << c.speed;
        EXPECT_EQ(s.tone, c.want.tone) << c.tone;
        EXPECT_FLOAT_EQ(s.zheng, c.want.zheng) << c.third;
    }
}

// Leading blanks and a '+' are accepted, but a '-' followed by a space reads as 0. Values beyond
// the int range saturate at INT_MAX or INT_MIN instead of wrapping.
TEST(VoicePresetTest, IntegerReadingStopsAtTheFirstOtherCharacter) {
    std::pair<const char*, int> cases[] = {{"-3.2", -3},
                                           {"0.8", 0},
                                           {"1.1", 1},
                                           {"-0.3", 0},
                                           {"  +12x", 12},
                                           {"", 0},
                                           {"- 5", 0},
                                           {"99999999999", INT_MAX},
                                           {"-99999999999", INT_MIN}};
    for (auto [text, want] : cases)
        EXPECT_EQ(VoicePreset::intValue(text), want) << text;
}
