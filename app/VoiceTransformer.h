#pragma once

#include "app/TransformSettings.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a transform worker reads from the recorder screen, copied when it starts.
struct TransformJob {
    std::string recordURL;
    TransformSettings settings;
    int kingOfVoice = 1;
    bool isSaveOrSend = true; // save (true) or send (false)
    std::string nameOfPost;
};

// The pitch/tempo transform of a recording into "upLoad.wav" and the two
// workers that run it: the preview (`changeRecord`) and the save or send
// (`beforeUPLoadChangeRecord`). The recorder screen owns one and fills its
// callbacks with lambdas that capture the screen weakly. Results reach the
// callbacks on the main queue, and only while this object is alive.
class VoiceTransformer : public std::enable_shared_from_this<VoiceTransformer> {
  public:
    struct Callbacks {
        // Main queue. The output was written: the screen's uploadRecordURL.
        std::function<void(const std::string& output)> setUploadRecordURL;
        // Main queue. Preview written: the screen plays it.
        std::function<void(const std::string& output)> previewReady;
        // Main queue. The preview could not be made: nothing was written.
        std::function<void()> transformFailed;
        // Main queue. Save ended: the saved path, or nullopt when the transform,
        // the MP3 or the copy failed.
        std::function<void(const std::optional<std::string>& saved)> saveFinished;
        // Main queue. A send starts: show the "sending" indicator.
        std::function<void()> willSend;
        // Main queue. The voice to send could not be made (a full disk, an
        // unreadable recording): nothing is uploaded.
        std::function<void()> sendFailed;
        // Worker thread: start the upload of the output (it must not touch a screen).
        std::function<void(const std::string& output, const std::string& nameOfPost,
                           const std::string& imageName)>
            upload;
    };

    static std::shared_ptr<VoiceTransformer> create(Callbacks callbacks);

    // Start a worker on a new detached thread.
    void startChangeRecord(TransformJob job);
    void startBeforeUPLoadChangeRecord(TransformJob job);

    // The workers themselves, on the calling thread.
    void changeRecord(const TransformJob& job);
    void beforeUPLoadChangeRecord(const TransformJob& job);

    // The transform: reads the recording, writes the output whole and
    // atomically (also to Documents/sound.wav for a preview). The output path,
    // or nullopt when the recording cannot be read or the output written (the
    // reason goes to the log).
    static std::optional<std::string> transform(const std::string& recording,
                                                const TransformSettings& settings, bool preview);
    // Transforms interleaved little-endian 16-bit samples; the result holds
    // `headerGap` zero bytes and then the output samples.
    static std::vector<uint8_t> process(const uint8_t* samples, size_t frames, unsigned channels,
                                        unsigned sampleRate, const TransformSettings& settings,
                                        size_t headerGap = 0);

    static std::filesystem::path outputPath();  // Caches/Recorders/upLoad.wav
    static std::filesystem::path previewCopy(); // Documents/sound.wav
    // Workers started and not yet ended (their last callbacks may still be queued).
    static int running();
    // The most frames handed to SoundTouch in one call since the last reset:
    // the transform feeds a recording block by block, never whole.
    static size_t largestBlockFed();
    static void resetLargestBlockFed();

  private:
    explicit VoiceTransformer(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}
    static std::optional<std::string> transformFile(const std::string& recording,
                                                    const TransformSettings& settings, bool preview,
                                                    std::string& why);
    using Owner = std::weak_ptr<VoiceTransformer>;
    // Posts `task` to the main queue; it runs only while the owner lives.
    static void onMain(const Owner& owner, std::function<void(const Callbacks&)> task);
    static void runChangeRecord(const Owner& owner, const TransformJob& job);
    static void runBeforeUPLoadChangeRecord(const Owner& owner, const TransformJob& job);

    Callbacks callbacks_;
};
