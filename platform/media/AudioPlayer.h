#pragma once

#include "platform/media/AudioOutput.h"
#include "platform/media/PcmBuffer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class Timer;
}

namespace media {

class AudioPlayer;

class AudioPlayerDelegate {
  public:
    virtual ~AudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlayingSuccessfully(AudioPlayer& player, bool flag) = 0;
};

// Plays one sound (wav, caf, mp3, m4a...) decoded whole when the player is made.
// Playback follows the process clock: a 3-s sound started at t finishes at t+3,
// when the delegate and `onFinish` are called on the main queue. Only a natural
// end calls them; stop and pause do not. A player whose sound could not be read
// stays empty: duration 0, play() returns false. Main thread only.
class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
  public:
    // One start of playback, kept process-wide for tests and the host.
    struct PlayRecord {
        std::string label;    // the file's path, or the label given with bytes
        double duration = 0;  // the sound's whole length in seconds
        double startTime = 0; // process clock at play()
        double fromTime = 0;  // position playback started from
    };

    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    static std::shared_ptr<AudioPlayer> create(); // empty player
    static std::shared_ptr<AudioPlayer> createWithContentsOfFile(const std::string& path);
    static std::shared_ptr<AudioPlayer> createWithData(std::vector<uint8_t> bytes,
                                                       std::string label = "<data>");

    bool isValid() const { return status_ == 0 && pcm_; }
    int32_t status() const { return status_; }
    const std::string& label() const { return label_; }

    bool prepareToPlay() { return isValid(); }
    bool play();
    void pause();
    void stop();
    bool isPlaying() const { return playing_; }
    double duration() const { return pcm_ ? pcm_->seconds() : 0; }
    double currentTime() const;
    void setCurrentTime(double seconds);

    void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::function<void(bool)> onFinish;
    // The device this player sends to (the default output when made).
    void setOutput(std::shared_ptr<AudioOutput> output) { output_ = std::move(output); }
    std::shared_ptr<const PcmBuffer> pcm() const { return pcm_; }

    static std::vector<PlayRecord> playLog();
    static void clearPlayLog();

  private:
    AudioPlayer() = default;
    void halt();
    void finished();

    std::string label_;
    int32_t status_ = 0;
    std::shared_ptr<const PcmBuffer> pcm_;
    std::shared_ptr<AudioOutput> output_;
    std::unique_ptr<AudioOutput::Voice> voice_;
    std::shared_ptr<core::Timer> endTimer_;
    std::weak_ptr<AudioPlayerDelegate> delegate_;
    bool playing_ = false;
    double position_ = 0;  // seconds, while not playing
    double startedAt_ = 0; // clock time of the last play()
};

} // namespace media
