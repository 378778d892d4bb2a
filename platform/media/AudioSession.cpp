/*
 * Keeps the shared audio session's state behind one mutex: each setter takes the lock, records its
 * call as a string through note, and stores the new value, while each getter copies a value out
 * under the same lock. setCategory is the only call that can fail, and it fails only after a test
 * has asked category changes to fail; setActive and overrideOutputAudioPort always return true.
 * reset puts every field back to its starting value and empties the call log.
 */
#include "platform/media/AudioSession.h"

namespace media {

AudioSession& AudioSession::sharedInstance() {
    // Created on first use and never destroyed, so the returned reference stays valid through
    // program exit.
    static AudioSession* session = new AudioSession();
    return *session;
}

void AudioSession::reset() {
    std::lock_guard lock(mutex_);
    category_ = Category::SoloAmbient;
    active_ = false;
    inputAvailable_ = true;
    categoryFails_ = false;
    override_ = PortOverride::None;
    calls_.clear();
}

const char* AudioSession::name(Category category) {
    switch (category) {
    case Category::Ambient:
        return "Ambient";
    case Category::SoloAmbient:
        return "SoloAmbient";
    case Category::Playback:
        return "Playback";
    case Category::Record:
        return "Record";
    case Category::PlayAndRecord:
        return "PlayAndRecord";
    case Category::AudioProcessing:
        return "AudioProcessing";
    case Category::MultiRoute:
        return "MultiRoute";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer.
    return "?";
}

// Callers must already hold mutex_, because note takes no lock itself.
void AudioSession::note(std::string call) {
    calls_.push_back(std::move(call));
}

bool AudioSession::setCategory(Category category, std::string* error) {
    std::lock_guard lock(mutex_);
    // The call is logged before the failure check, so a refused category still appears in calls().
    note(std::string("setCategory:") + name(category));
    if (categoryFails_) {
        if (error) *error = "the audio session refused the category";
        return false;
    }
    category_ = category;
    return true;
}

AudioSession::Category AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

bool AudioSession::setActive(bool active, std::string*) {
    std::lock_guard lock(mutex_);
    note(active ? "setActive:YES" : "setActive:NO");
    active_ = active;
    return true;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

bool AudioSession::overrideOutputAudioPort(PortOverride port, std::string*) {
    std::lock_guard lock(mutex_);
    note(port == PortOverride::Speaker ? "overrideOutputAudioPort:Speaker" : "overrideOutputAudioPort:None");
    override_ = port;
    return true;
}

AudioSession::PortOverride AudioSession::outputOverride() const {
    std::lock_guard lock(mutex_);
    return override_;
}

bool AudioSession::inputIsAvailable() const {
    std::lock_guard lock(mutex_);
    return inputAvailable_;
}

bool AudioSession::categoryAllowsInput() const {
    std::lock_guard lock(mutex_);
    // Only Record and PlayAndRecord count; every other category, including MultiRoute, reports
    // that input is not allowed.
    return category_ == Category::Record || category_ == Category::PlayAndRecord;
}

void AudioSession::setInputAvailable(bool available) {
    std::lock_guard lock(mutex_);
    inputAvailable_ = available;
}

void AudioSession::setCategoryChangesFail(bool fail) {
    std::lock_guard lock(mutex_);
    categoryFails_ = fail;
}

std::vector<std::string> AudioSession::calls() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller's list does not change as later calls are noted.
    return calls_;
}

} // namespace media
