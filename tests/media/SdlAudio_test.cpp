// SDL's audio runs only while a sound plays or the microphone records.
#include "platform/media/PcmBuffer.h"
#include "platform/media/SdlAudio.h"
#include "platform/media/SdlAudioInput.h"
#include "platform/media/SdlAudioOutput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

TEST(SdlAudio, RunsOnlyWhileSomethingPlaysOrRecords) {
    // SDL's silent driver: one output and one input on any machine.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto devices = media::SdlAudio::devices();
    EXPECT_GT(devices.outputs, 0);
    EXPECT_FALSE(media::SdlAudio::running()) << "counting the devices leaves it stopped";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    auto pcm = std::make_shared<media::PcmBuffer>();
    pcm->sampleRate = 44100;
    pcm->channels = 1;
    pcm->samples.assign(4410, 0);
    media::SdlAudioOutput speaker;
    auto sound = speaker.start(pcm, 0);
    ASSERT_TRUE(sound);
    media::SdlAudioInput microphone;
    ASSERT_TRUE(microphone.start());
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    sound.reset();
    EXPECT_TRUE(media::SdlAudio::running()) << "the microphone still records";
    microphone.stop();
    EXPECT_FALSE(media::SdlAudio::running());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

} // namespace
