#pragma once

#include "platform/media/AudioFormat.h"
#include "platform/media/AudioInput.h"
#include "platform/media/LevelMeter.h"
#include "platform/media/PcmConverter.h"
#include "platform/media/PcmFileWriter.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class Timer;
}

namespace media {

// Keys of a recorder's settings dictionary.
inline constexpr const char* AVFormatIDKey = "AVFormatIDKey";
inline constexpr const char* AVSampleRateKey = "AVSampleRateKey";
inline constexpr const char* AVNumberOfChannelsKey = "AVNumberOfChannelsKey";
inline constexpr const char* AVLinearPCMBitDepthKey = "AVLinearPCMBitDepthKey";
inline constexpr const char* AVEncoderBitRateKey = "AVEncoderBitRateKey";
inline constexpr const char* AVEncoderAudioQualityKey = "AVEncoderAudioQualityKey";
inline constexpr const char* AVLinearPCMIsBigEndianKey = "AVLinearPCMIsBigEndianKey";
inline constexpr const char* AVLinearPCMIsFloatKey = "AVLinearPCMIsFloatKey";
inline constexpr int kAudioQualityMax = 127;

// What a recorder writes. Only little-endian 16-bit integer linear PCM is
// supported; the file is a WAV file.
struct AudioRecorderSettings {
    uint32_t formatID = kFormatLinearPCM;
    double sampleRate = 44100;
    int channels = 2;
    int bitDepth = 16;
    bool bigEndian = false;
    bool isFloat = false;
    int encoderBitRate = 0;
    int quality = 0;

    // Missing keys keep the defaults above; values of the wrong type count as missing.
    static AudioRecorderSettings fromDictionary(const nlohmann::json& dictionary);
    nlohmann::json toDictionary() const;
    // Empty when the recorder can write these settings, else why not.
    std::string unsupportedReason() const;
};

class AudioRecorder;

class AudioRecorderDelegate {
  public:
    virtual ~AudioRecorderDelegate() = default;
    virtual void audioRecorderDidFinishRecordingSuccessfully(AudioRecorder& recorder, bool flag) = 0;
    virtual void audioRecorderEncodeErrorDidOccurError(AudioRecorder&, const std::string&) {}
};

// Records from an input device into a WAV file with the given settings,
// converting the device's rate and channels. Samples are taken from the device
// every 10 ms of clock time on the main run loop and at stop, so on the manual
// clock a recording held for 3 s holds 3 s of sound. The finish (and any
// encode error) reaches the delegate and the callbacks on the main queue.
// Main thread only.
class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
  public:
    // nullptr (and `error` filled) when the settings cannot be recorded.
    static std::shared_ptr<AudioRecorder> create(const std::string& path, const nlohmann::json& settings,
                                                 std::string* error = nullptr);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // Creates the file; false (and nothing created) when the audio session's
    // category cannot record, no input is available or the file cannot be made.
    bool prepareToRecord();
    // Starts recording (preparing first when needed); false while recording.
    bool record();
    void stop();
    bool isRecording() const { return recording_; }
    // Removes the file; false while recording or when there was none.
    bool deleteRecording();
    // Seconds recorded so far; 0 when not recording.
    double currentTime() const;

    void setMeteringEnabled(bool enabled) { metering_ = enabled; }
    bool isMeteringEnabled() const { return metering_; }
    void updateMeters();
    float peakPowerForChannel(int channel) const;
    float averagePowerForChannel(int channel) const;

    const std::string& url() const { return path_; }
    const AudioRecorderSettings& settings() const { return settings_; }
    // The device to record from; the default input when none is set.
    void setInput(std::shared_ptr<AudioInput> input) { input_ = std::move(input); }

    void setDelegate(std::weak_ptr<AudioRecorderDelegate> delegate) { delegate_ = std::move(delegate); }
    std::function<void(bool)> onFinish;
    std::function<void(const std::string&)> onEncodeError;

  private:
    AudioRecorder(std::string path, AudioRecorderSettings settings)
        : path_(std::move(path)), settings_(settings) {}
    void pull();
    bool writeConverted();
    void end(bool success, const std::string& error);

    std::string path_;
    AudioRecorderSettings settings_;
    std::shared_ptr<AudioInput> input_, active_;
    std::unique_ptr<PcmConverter> converter_;
    PcmFileWriter writer_;
    LevelMeter meter_;
    std::shared_ptr<core::Timer> pullTimer_;
    std::weak_ptr<AudioRecorderDelegate> delegate_;
    std::vector<int16_t> raw_, converted_;
    bool prepared_ = false, recording_ = false, metering_ = false;
    double startedAt_ = 0;
};

} // namespace media
