/*
 * Holds the process-wide default AudioInput behind a mutex. It starts as a SilentAudioInput, and
 * setting nullptr restores silence, so defaultInput() never returns null.
 */
#include "platform/media/AudioInput.h"

#include "platform/media/SilentAudioInput.h"

#include <mutex>

namespace media {

namespace {
std::mutex& inputMutex() {
    // Built on first use, and shared by both calls.
    static std::mutex m;
    return m;
}
std::shared_ptr<AudioInput>& currentInput() {
    static std::shared_ptr<AudioInput> input = std::make_shared<SilentAudioInput>();
    return input;
}
} // namespace

std::shared_ptr<AudioInput> AudioInput::defaultInput() {
    std::lock_guard lock(inputMutex());
    return currentInput();
}

void AudioInput::setDefaultInput(std::shared_ptr<AudioInput> input) {
    std::lock_guard lock(inputMutex());
    currentInput() = input ? std::move(input) : std::make_shared<SilentAudioInput>();
}

} // namespace media
