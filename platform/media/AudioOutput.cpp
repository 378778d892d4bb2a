/*
 * Holds the process-wide default AudioOutput behind a mutex. It starts as a NullAudioOutput, and
 * passing nullptr restores it, so defaultOutput() never returns null.
 */
#include "platform/media/AudioOutput.h"

#include "platform/media/NullAudioOutput.h"

#include <mutex>

namespace media {

namespace {
std::mutex& outputMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<AudioOutput>& currentOutput() {
    static std::shared_ptr<AudioOutput> output = std::make_shared<NullAudioOutput>();
    return output;
}
} // namespace

std::shared_ptr<AudioOutput> AudioOutput::defaultOutput() {
    std::lock_guard lock(outputMutex());
    return currentOutput();
}

void AudioOutput::setDefaultOutput(std::shared_ptr<AudioOutput> output) {
    std::lock_guard lock(outputMutex());
    // Players made earlier keep the device they already hold.
    currentOutput() = output ? std::move(output) : std::make_shared<NullAudioOutput>();
}

} // namespace media
