/*
 * Checks that the shared audio session keeps the category, activation and output override it was
 * given. Once told to fail category changes, it refuses them with an error and keeps the previous
 * category, yet still logs the refused attempt in calls.
 */
#include "platform/media/AudioSession.h"

#include <gtest/gtest.h>

using namespace media;

TEST(AudioSessionTest, KeepsWhatItWasAskedAndMayRefuseACategory) {
    auto& s = AudioSession::sharedInstance();
    s.reset(); // as a fresh process has it
    EXPECT_EQ(s.category(), AudioSession::Category::SoloAmbient);
    EXPECT_FALSE(s.categoryAllowsInput());
    EXPECT_TRUE(s.setCategory(AudioSession::Category::PlayAndRecord));
    EXPECT_TRUE(s.categoryAllowsInput());
    EXPECT_TRUE(s.setActive(true));
    EXPECT_TRUE(s.overrideOutputAudioPort(AudioSession::PortOverride::Speaker));

    s.setCategoryChangesFail(true);
    std::string error;
    EXPECT_FALSE(s.setCategory(AudioSession::Category::Playback, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(s.category(), AudioSession::Category::PlayAndRecord);

    EXPECT_EQ(s.calls(),
              (std::vector<std::string>{"setCategory:PlayAndRecord", "setActive:YES",
                                        "overrideOutputAudioPort:Speaker", "setCategory:Playback"}));
    EXPECT_EQ(s.outputOverride(), AudioSession::PortOverride::Speaker);
    EXPECT_TRUE(s.isActive());
}
