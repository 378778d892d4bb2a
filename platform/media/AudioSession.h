#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace media {

// The process's audio session: what kind of audio the app does (its category),
// whether it is active, whether a microphone is there, and where output goes.
// Nothing here changes real devices; it keeps what it was asked, in order, for
// the recorder (which needs a recording category) and for tests.
class AudioSession {
  public:
    enum class Category {
        Ambient,
        SoloAmbient,
        Playback,
        Record,
        PlayAndRecord,
        AudioProcessing,
        MultiRoute
    };
    enum class PortOverride { None, Speaker };

    static AudioSession& sharedInstance();
    // Back to a fresh process's session: solo ambient, inactive, a
    // microphone present, no calls made.
    void reset();

    // Returns false (category unchanged, `error` filled) when set to fail.
    bool setCategory(Category category, std::string* error = nullptr);
    Category category() const;
    bool setActive(bool active, std::string* error = nullptr);
    bool isActive() const;
    bool overrideOutputAudioPort(PortOverride port, std::string* error = nullptr);
    PortOverride outputOverride() const;

    bool inputIsAvailable() const;
    // True for the categories that may record (record, play-and-record).
    bool categoryAllowsInput() const;

    // Configuration by the host or a test.
    void setInputAvailable(bool available);
    void setCategoryChangesFail(bool fail);
    // The calls made so far, e.g. "setCategory:PlayAndRecord", "setActive:YES".
    std::vector<std::string> calls() const;

    static const char* name(Category category);

  private:
    AudioSession() = default;
    void note(std::string call);

    mutable std::mutex mutex_;
    Category category_ = Category::SoloAmbient;
    bool active_ = false;
    bool inputAvailable_ = true;
    bool categoryFails_ = false;
    PortOverride override_ = PortOverride::None;
    std::vector<std::string> calls_;
};

} // namespace media
