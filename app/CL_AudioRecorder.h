#pragma once

#include "platform/media/AudioRecorder.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace core {
class Timer;
}

// Records the user's voice into the one file Caches/Recorders/tempRecordAudio.wav
// (44.1 kHz stereo 16-bit PCM) and creates the Caches folders the app writes
// into. Main thread only.
class CL_AudioRecorder : public media::AudioRecorderDelegate,
                         public std::enable_shared_from_this<CL_AudioRecorder> {
  public:
    using FinishRecordingBlock = std::function<void(CL_AudioRecorder&, bool success)>;
    using EncodeErrorRecordingBlock = std::function<void(CL_AudioRecorder&, const std::string& error)>;
    using ReceivedRecordingBlock =
        std::function<void(CL_AudioRecorder&, float peak, float average, float currentTime)>;

    static std::shared_ptr<CL_AudioRecorder>
    initWithFinishRecordingBlockEncodeErrorRecordingBlockReceivedRecordingBlock(
        FinishRecordingBlock finish, EncodeErrorRecordingBlock error, ReceivedRecordingBlock received);
    ~CL_AudioRecorder() override;

    bool startRecord() { return startRecordForDuration(0); }
    // Starts a recording; false when one runs, the session cannot record,
    // no input is there, a folder or the recorder cannot be made.
    bool startRecordForDuration(double duration);
    // Stops 0.1 s later, on the main queue.
    void stopRecord();
    void stopAndDeleteRecord();
    void stopAndDeleteAllRecords() { stopAndDeleteRecord(); }
    void cleanAllBlocks();

    // "" until a start got past the preparation.
    const std::string& recorderingPath() const { return recorderingPath_; }
    bool deletedRecording() const { return deletedRecording_; }
    const std::shared_ptr<media::AudioRecorder>& audioRecorder() const { return audioRecorder_; }
    nlohmann::json recordingSettings() const;

    void startReceivedRecordingCallBackTimer();
    void audioRecorderReceivedRecordingCallBack(core::Timer& timer);
    static std::string stringWithUUID();

    // The recording file and the folders every start makes, in order.
    static std::string recordingFilePath();
    static const char* const kCachesFolders[5];

    const FinishRecordingBlock& finishRecordingBlock() const { return finishRecordingBlock_; }
    void setFinishRecordingBlock(FinishRecordingBlock b) { finishRecordingBlock_ = std::move(b); }
    const EncodeErrorRecordingBlock& encodeErrorRecordingBlock() const { return encodeErrorRecordingBlock_; }
    void setEncodeErrorRecordingBlock(EncodeErrorRecordingBlock b) {
        encodeErrorRecordingBlock_ = std::move(b);
    }
    const ReceivedRecordingBlock& receivedRecordingBlock() const { return receivedRecordingBlock_; }
    void setReceivedRecordingBlock(ReceivedRecordingBlock b) { receivedRecordingBlock_ = std::move(b); }
    int m_audioFileCount() const { return m_audioFileCount_; }
    void setM_audioFileCount(int count) { m_audioFileCount_ = count; }

    // media::AudioRecorderDelegate
    void audioRecorderDidFinishRecordingSuccessfully(media::AudioRecorder& recorder, bool flag) override;
    void audioRecorderEncodeErrorDidOccurError(media::AudioRecorder& recorder,
                                               const std::string& error) override;

  private:
    CL_AudioRecorder() = default;
    void stopTimer();
    // Stops after 0.1 s; `then` runs after the stop.
    void stopLater(std::function<void(CL_AudioRecorder&)> then);

    FinishRecordingBlock finishRecordingBlock_;
    EncodeErrorRecordingBlock encodeErrorRecordingBlock_;
    ReceivedRecordingBlock receivedRecordingBlock_;
    int m_audioFileCount_ = 0;
    std::shared_ptr<media::AudioRecorder> audioRecorder_;
    std::string recorderingPath_;
    bool deletedRecording_ = false;
    std::shared_ptr<core::Timer> recordTimer_;
};
