/*
 * Records the voice into one WAV file through a media::AudioRecorder and reports through three
 * callbacks: levels, finish and encode error. A start checks the audio session and input, makes
 * the Caches folders and a fresh recorder with the PCM settings; a repeating 0.1 s timer, started
 * separately, feeds the level callback while recording runs. Every stop is delayed 0.1 s on the
 * main queue and cancels that timer. The timer and the delayed stop hold only weak references, so
 * they do nothing once the recorder object is gone.
 */
#include "app/CL_AudioRecorder.h"

#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/Queue.h"
#include "platform/core/Timer.h"
#include "platform/core/Uuid.h"
#include "platform/media/AudioFormat.h"
#include "platform/media/AudioSession.h"

#include <cmath>

const char* const CL_AudioRecorder::kCachesFolders[5] = {"Recorders", "mixRecorder", "SaveRecorders",
                                                         "Mp3Recorders", "usuallyUseVoice"};

std::shared_ptr<CL_AudioRecorder>
CL_AudioRecorder::initWithFinishRecordingBlockEncodeErrorRecordingBlockReceivedRecordingBlock(
    FinishRecordingBlock finish, EncodeErrorRecordingBlock error, ReceivedRecordingBlock received) {
    // Built through a shared_ptr because weak_from_this, used for the delegate, the timer and the
    // delayed stop, is empty without shared ownership.
    std::shared_ptr<CL_AudioRecorder> r(new CL_AudioRecorder());
    r->finishRecordingBlock_ = std::move(finish);
    r->encodeErrorRecordingBlock_ = std::move(error);
    r->receivedRecordingBlock_ = std::move(received);
    r->m_audioFileCount_ = 0;
    return r;
}

CL_AudioRecorder::~CL_AudioRecorder() {
    stopTimer();
}

std::string CL_AudioRecorder::recordingFilePath() {
    return (core::Paths::caches() / "Recorders" / "tempRecordAudio.wav").string();
}

nlohmann::json CL_AudioRecorder::recordingSettings() const {
    using namespace media;
    return {{AVFormatIDKey, kFormatLinearPCM},  {AVSampleRateKey, 44100.0},
            {AVNumberOfChannelsKey, 2},         {AVLinearPCMBitDepthKey, 16},
            {AVEncoderBitRateKey, 96},          {AVEncoderAudioQualityKey, kAudioQualityMax},
            {AVLinearPCMIsBigEndianKey, false}, {AVLinearPCMIsFloatKey, false}};
}

// The duration is ignored. The checks run in order and fail early; folders made before a failing
// folder or recorder stay on disk.
bool CL_AudioRecorder::startRecordForDuration(double) {
    if (audioRecorder_ && audioRecorder_->isRecording()) return false;
    auto& session = media::AudioSession::sharedInstance();
    auto category = session.category();
    if (category != media::AudioSession::Category::PlayAndRecord &&
        category != media::AudioSession::Category::Record)
        return false;
    if (!session.inputIsAvailable()) return false;
    for (const char* folder : kCachesFolders)
        if (!core::Files::createFolder(core::Paths::caches() / folder)) return false;

    const std::string path = recordingFilePath();
    // The previous recorder is released before a new one opens the same path.
    audioRecorder_.reset();
    audioRecorder_ = media::AudioRecorder::create(path, recordingSettings());
    if (!audioRecorder_) return false;
    audioRecorder_->setDelegate(weak_from_this());
    audioRecorder_->setMeteringEnabled(true);
    if (!audioRecorder_->prepareToRecord()) return false;
    // Path and deletion flag change only once preparation succeeds, so a failed start keeps the
    // previous values.
    recorderingPath_ = path;
    deletedRecording_ = false;
    return audioRecorder_->record();
}

void CL_AudioRecorder::stopLater(std::function<void(CL_AudioRecorder&)> then) {
    // The samples of this tenth of a second still go into the file.
    std::weak_ptr<CL_AudioRecorder> weak = weak_from_this();
    // Only a weak reference is captured, so a recorder destroyed within the 0.1 s skips both the
    // stop and `then`.
    core::Queue::main()->after(0.1, [weak, then = std::move(then)] {
        auto self = weak.lock();
        if (!self) return;
        self->stopTimer();
        if (self->audioRecorder_ && self->audioRecorder_->isRecording()) self->audioRecorder_->stop();
        if (then) then(*self);
    });
}

void CL_AudioRecorder::stopRecord() {
    stopLater(nullptr);
}

void CL_AudioRecorder::stopAndDeleteRecord() {
    stopLater([](CL_AudioRecorder& self) {
        // The delete result is kept, so later calls do not delete again once one has succeeded.
        if (!self.deletedRecording_ && self.audioRecorder_)
            self.deletedRecording_ = self.audioRecorder_->deleteRecording();
    });
}

void CL_AudioRecorder::cleanAllBlocks() {
    finishRecordingBlock_ = nullptr;
    encodeErrorRecordingBlock_ = nullptr;
    receivedRecordingBlock_ = nullptr;
}

void CL_AudioRecorder::stopTimer() {
    if (recordTimer_) recordTimer_->invalidate();
    recordTimer_.reset();
}

void CL_AudioRecorder::startReceivedRecordingCallBackTimer() {
    // Cancels any running timer first, so repeated calls never leave two timers feeding the block.
    stopTimer();
    std::weak_ptr<CL_AudioRecorder> weak = weak_from_this();
    recordTimer_ = core::Timer::scheduled(0.1, true, [weak](core::Timer& timer) {
        if (auto self = weak.lock()) self->audioRecorderReceivedRecordingCallBack(timer);
    });
}

void CL_AudioRecorder::audioRecorderReceivedRecordingCallBack(core::Timer&) {
    // Ticks while not recording, or with no block set, do nothing but keep the timer alive.
    if (!receivedRecordingBlock_ || !audioRecorder_ || !audioRecorder_->isRecording()) return;
    audioRecorder_->updateMeters();
    // Decibels to linear amplitude.
    float peak = std::pow(10.0f, 0.05f * audioRecorder_->peakPowerForChannel(0));
    float average = std::pow(10.0f, 0.05f * audioRecorder_->averagePowerForChannel(0));
    receivedRecordingBlock_(*this, peak, average, static_cast<float>(audioRecorder_->currentTime()));
}

std::string CL_AudioRecorder::stringWithUUID() {
    return core::Uuid::make();
}

void CL_AudioRecorder::audioRecorderDidFinishRecordingSuccessfully(media::AudioRecorder&, bool flag) {
    // The timer is stopped before the block, so a block that starts a new recording and timer
    // keeps them.
    stopTimer();
    if (finishRecordingBlock_) finishRecordingBlock_(*this, flag);
}

void CL_AudioRecorder::audioRecorderEncodeErrorDidOccurError(media::AudioRecorder&,
                                                             const std::string& error) {
    stopTimer();
    if (encodeErrorRecordingBlock_) encodeErrorRecordingBlock_(*this, error);
}
