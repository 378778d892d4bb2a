/*
 * Parses recorder settings from a JSON dictionary and records only 16-bit little-endian integer
 * PCM, mono or stereo, at whole rates from 8000 to 192000, into a WAV file. record() opens the
 * file, builds a PcmConverter from the input device's rate and channels to the settings', starts
 * the device and schedules a repeating 10-ms timer that calls pull(). pull() drains the device,
 * converts, meters and writes. stop() pulls once more, flushes the converter and calls end(),
 * which finishes the file and posts the notices. A failed write also goes through end().
 */
#include "platform/media/AudioRecorder.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/media/AudioSession.h"

#include <cmath>
#include <filesystem>

namespace media {

namespace {
constexpr double kPullInterval = 0.01;

// A missing or non-numeric key leaves the field as it was. Numbers are read as double and cast to
// T, so a fraction is dropped when T is integral.
template <typename T> void readNumber(const nlohmann::json& d, const char* key, T& out) {
    auto it = d.find(key);
    if (it != d.end() && it->is_number()) out = T(it->template get<double>());
}
// Accepts a boolean, or a number where any nonzero value means true; other types are ignored.
void readBool(const nlohmann::json& d, const char* key, bool& out) {
    auto it = d.find(key);
    if (it == d.end()) return;
    if (it->is_boolean())
        out = it->get<bool>();
    else if (it->is_number())
        out = it->get<double>() != 0;
}
} // namespace

AudioRecorderSettings AudioRecorderSettings::fromDictionary(const nlohmann::json& d) {
    AudioRecorderSettings s;
    // Anything but an object yields the default settings.
    if (!d.is_object()) return s;
    readNumber(d, AVFormatIDKey, s.formatID);
    readNumber(d, AVSampleRateKey, s.sampleRate);
    readNumber(d, AVNumberOfChannelsKey, s.channels);
    readNumber(d, AVLinearPCMBitDepthKey, s.bitDepth);
    readNumber(d, AVEncoderBitRateKey, s.encoderBitRate);
    readNumber(d, AVEncoderAudioQualityKey, s.quality);
    readBool(d, AVLinearPCMIsBigEndianKey, s.bigEndian);
    readBool(d, AVLinearPCMIsFloatKey, s.isFloat);
    return s;
}

nlohmann::json AudioRecorderSettings::toDictionary() const {
    return {{AVFormatIDKey, formatID},
            {AVSampleRateKey, sampleRate},
            {AVNumberOfChannelsKey, channels},
            {AVLinearPCMBitDepthKey, bitDepth},
            {AVEncoderBitRateKey, encoderBitRate},
            {AVEncoderAudioQualityKey, quality},
            {AVLinearPCMIsBigEndianKey, bigEndian},
            {AVLinearPCMIsFloatKey, isFloat}};
}

std::string AudioRecorderSettings::unsupportedReason() const {
    if (formatID != kFormatLinearPCM) return "only linear PCM can be recorded";
    if (bitDepth != 16 || isFloat || bigEndian)
        return "only 16-bit little-endian integer samples are written";
    // The negated range test also rejects NaN. 44100 passes, while 44100.5 fails the floor test.
    if (!(sampleRate >= 8000 && sampleRate <= 192000) || std::floor(sampleRate) != sampleRate)
        return "unsupported sample rate";
    if (channels < 1 || channels > 2) return "only mono or stereo can be recorded";
    // An empty reason means the settings are supported; create() tests for that.
    return {};
}

std::shared_ptr<AudioRecorder> AudioRecorder::create(const std::string& path, const nlohmann::json& settings,
                                                     std::string* error) {
    auto s = AudioRecorderSettings::fromDictionary(settings);
    // An empty path is refused before the settings are checked.
    std::string why = path.empty() ? "no file" : s.unsupportedReason();
    if (!why.empty()) {
        if (error) *error = why;
        return nullptr;
    }
    return std::shared_ptr<AudioRecorder>(new AudioRecorder(path, s));
}

AudioRecorder::~AudioRecorder() {
    // The timer is stopped first so it cannot pull during teardown. A running recording gets a
    // last pull and a device stop, but no end(), so nothing is posted.
    if (pullTimer_) pullTimer_->invalidate();
    if (recording_) {
        pull();
        if (active_) active_->stop();
    }
    // The writer finishes the file in its own destructor.
}

bool AudioRecorder::prepareToRecord() {
    if (recording_) return true;
    auto& session = AudioSession::sharedInstance();
    // Both the session category and an available input are required before the file is opened.
    if (!session.categoryAllowsInput() || !session.inputIsAvailable()) return false;
    prepared_ = writer_.open(path_, PcmFileWriter::Container::WAV, int(settings_.sampleRate),
                             settings_.channels, true);
    if (!prepared_)
        core::Log::warn("recorder: cannot create " + std::filesystem::path(path_).filename().string());
    return prepared_;
}

bool AudioRecorder::record() {
    if (recording_) return false;
    // Prepares on demand when prepareToRecord() was not called or failed.
    if (!prepared_ && !prepareToRecord()) return false;
    // The recorder's own input wins; otherwise the default at this moment is used.
    active_ = input_ ? input_ : AudioInput::defaultInput();
    converter_ = std::make_unique<PcmConverter>(active_->sampleRate(), active_->channels(),
                                                int(settings_.sampleRate), settings_.channels);
    // On either failure the prepared file is abandoned and prepared_ cleared, so the next record()
    // opens a new one.
    if (!converter_->isValid() || !active_->start()) {
        core::Log::warn(converter_->isValid() ? "recorder: the input device did not start"
                                              : "recorder: the input's format cannot be converted");
        writer_.abandon();
        prepared_ = false;
        active_.reset();
        return false;
    }
    // Meters and the raw buffer restart with each recording.
    meter_.reset(settings_.channels);
    raw_.clear();
    recording_ = true;
    startedAt_ = core::Clock::current().now();
    std::weak_ptr<AudioRecorder> weak = weak_from_this();
    pullTimer_ = core::Timer::scheduled(kPullInterval, true, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->pull();
    });
    return true;
}

// Takes what the device captured, converts it and appends it to the file.
void AudioRecorder::pull() {
    if (!recording_) return;
    // Cleared because read() appends.
    raw_.clear();
    active_->read(raw_);
    if (raw_.empty()) return;
    converted_.clear();
    // Frames are samples divided by the device's channels: 882 stereo samples give 441 frames.
    converter_->convert(raw_.data(), int64_t(raw_.size()) / active_->channels(), converted_);
    // A failed write ends the recording with an error notice.
    if (!writeConverted()) end(false, "cannot write the recording to " + path_);
}

bool AudioRecorder::writeConverted() {
    // Frames are counted in the settings' channels, since converted_ holds output samples.
    const int64_t frames = int64_t(converted_.size()) / settings_.channels;
    if (metering_) meter_.add(converted_.data(), frames);
    return writer_.write(converted_.data(), frames);
}

void AudioRecorder::stop() {
    if (!recording_) return;
    pull();
    // pull() may already have ended the recording.
    if (!recording_) return; // a write failed and ended the recording
    converted_.clear();
    // Collects the converter's remaining output so the file ends with all captured sound.
    converter_->flush(converted_);
    bool ok = writeConverted();
    end(ok, ok ? std::string() : "cannot write the recording to " + path_);
}

void AudioRecorder::end(bool success, const std::string& error) {
    // Flags clear first, so a later pull() does nothing and a new record() must prepare again.
    recording_ = false;
    prepared_ = false;
    if (pullTimer_) pullTimer_->invalidate();
    pullTimer_.reset();
    if (active_) active_->stop();
    active_.reset();
    const bool finished = writer_.finish();
    if (!error.empty()) core::Log::warn("recorder: " + error);
    if (!finished)
        core::Log::warn("recorder: cannot finish " + std::filesystem::path(path_).filename().string());
    // Success requires both the writes and finishing the file.
    success = finished && success;
    std::weak_ptr<AudioRecorder> weak = weak_from_this();
    // success and error are captured by value. A recorder released before the post runs gets no
    // notices.
    core::RunLoop::main().post([weak, success, error] {
        auto self = weak.lock();
        if (!self) return;
        auto delegate = self->delegate_.lock();
        // The encode error, if any, is reported before the finish notice.
        if (!error.empty()) {
            if (delegate) delegate->audioRecorderEncodeErrorDidOccurError(*self, error);
            if (self->onEncodeError) self->onEncodeError(error);
        }
        if (delegate) delegate->audioRecorderDidFinishRecordingSuccessfully(*self, success);
        if (self->onFinish) self->onFinish(success);
    });
}

bool AudioRecorder::deleteRecording() {
    if (recording_) return false;
    // A prepared but unrecorded file is abandoned; otherwise whatever is at the path is removed.
    // The call returns false when nothing was removed or removal failed.
    if (prepared_) {
        writer_.abandon();
        prepared_ = false;
        return true;
    }
    std::error_code ec;
    return std::filesystem::remove(path_, ec);
}

double AudioRecorder::currentTime() const {
    // Reads 0 when not recording, including after stop().
    return recording_ ? core::Clock::current().now() - startedAt_ : 0;
}

void AudioRecorder::updateMeters() {
    if (!metering_) return;
    // Pulls first so the meters include the newest samples.
    pull();
    meter_.update();
}

float AudioRecorder::peakPowerForChannel(int channel) const {
    // Without metering, every channel reads LevelMeter::kSilence.
    return metering_ ? meter_.peakPower(channel) : LevelMeter::kSilence;
}

float AudioRecorder::averagePowerForChannel(int channel) const {
    return metering_ ? meter_.averagePower(channel) : LevelMeter::kSilence;
}

} // namespace media
