/*
 * Turns a 16-bit PCM recording into a pitch- and tempo-changed WAV. transformFile reads the whole
 * file, and process feeds its samples to SoundTouch in 4096-frame blocks, collecting the output
 * behind a 44-byte gap that then takes the WAV header. The result is written atomically to
 * upLoad.wav. Both workers hold one process-wide mutex around the transform (and around the save's
 * encoding) and post their outcome to the main queue through a weak owner. Global counters track
 * the workers in flight and the largest block fed.
 */
#include "app/VoiceTransformer.h"

#include "app/PcmFile.h"
#include "app/SavedRecording.h"
#include "app/SloveRecord.h"
#include "app/WavHeader.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Queue.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>

namespace {

// Frames handed to SoundTouch per call: one call with a whole recording
// makes its buffers move the same samples again and again.
constexpr size_t kBlockFrames = 4096;
// A change of -100 % or less would stop (or reverse) time.
constexpr float kLowestChange = -95.0f;

// One transform and its files at a time: two workers started together leave
// the complete "upLoad.wav" of the one that ran last, and a save encodes the
// output of its own transform.
std::mutex gFilesMutex;
// Incremented before a worker thread is detached, so running() counts the worker even before its
// thread starts.
std::atomic<int> gRunning{0};
std::atomic<size_t> gLargestBlock{0};

// Hands one block to the processor, keeping the largest block size seen.
void feed(soundtouch::SoundTouch& st, const float* samples, size_t frames) {
    // On a failed swap, compare_exchange_weak reloads seen. The loop therefore ends once the
    // stored maximum is at least frames, or the swap succeeds. Relaxed ordering suffices for a
    // statistic.
    size_t seen = gLargestBlock.load(std::memory_order_relaxed);
    while (frames > seen && !gLargestBlock.compare_exchange_weak(seen, frames, std::memory_order_relaxed)) {
    }
    st.putSamples(samples, static_cast<unsigned>(frames));
}

// Only the recording's file name is logged, not its full path.
void logFailure(const std::string& recording, const std::string& why) {
    core::Log::warn("transform: " + std::filesystem::path(recording).filename().string() +
                    " not transformed: " + why);
}

struct RunningMark {
    RunningMark() { ++gRunning; }
    ~RunningMark() { --gRunning; }
};

// Each little-endian byte pair becomes a signed 16-bit value scaled by 1/32768, so -32768 maps to
// -1.0.
void toFloat(const uint8_t* bytes, size_t count, float* out) {
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)) * (1.0f / 32768.0f);
}

void appendInt16(const float* in, size_t count, std::vector<uint8_t>& out) {
    size_t at = out.size();
    out.resize(at + 2 * count);
    uint8_t* dst = out.data() + at;
    for (size_t i = 0; i < count; ++i) {
        // SoundTouch output can exceed the [-1, 1) range. For example, 1.0 rounds to 32768 and is
        // clamped to 32767. Each value is written low byte first.
        long v = std::lrintf(in[i] * 32768.0f);
        v = std::clamp(v, -32768L, 32767L);
        dst[2 * i] = static_cast<uint8_t>(v & 0xFF);
        dst[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
}

} // namespace

// make_shared cannot reach the private constructor. Shared ownership is required because the
// workers take weak_from_this.
std::shared_ptr<VoiceTransformer> VoiceTransformer::create(Callbacks callbacks) {
    return std::shared_ptr<VoiceTransformer>(new VoiceTransformer(std::move(callbacks)));
}

std::filesystem::path VoiceTransformer::outputPath() {
    return core::Paths::caches() / "Recorders" / "upLoad.wav";
}

std::filesystem::path VoiceTransformer::previewCopy() {
    return core::Paths::documents() / "sound.wav";
}

int VoiceTransformer::running() {
    return gRunning.load();
}

size_t VoiceTransformer::largestBlockFed() {
    return gLargestBlock.load();
}

void VoiceTransformer::resetLargestBlockFed() {
    gLargestBlock = 0;
}

std::vector<uint8_t> VoiceTransformer::process(const uint8_t* samples, size_t frames, unsigned channels,
                                               unsigned sampleRate, const TransformSettings& settings,
                                               size_t headerGap) {
    // The floor of -95 keeps each factor positive: 1 + (-95)/100 = 0.05.
    float tempoChange = std::max(settings.speed, kLowestChange);
    float rateChange = std::max(settings.zheng, kLowestChange);
    soundtouch::SoundTouch st;
    st.setSampleRate(sampleRate);
    st.setChannels(channels);
    st.setTempoChange(tempoChange);
    st.setPitchSemiTones(settings.tone);
    st.setRateChange(rateChange);
    st.setSetting(SETTING_SEQUENCE_MS, 40);
    st.setSetting(SETTING_SEEKWINDOW_MS, 32);
    st.setSetting(SETTING_OVERLAP_MS, 16);

    // Reserve the expected length so that the output grows in place.
    double ratio = 1.0 / ((1.0 + tempoChange / 100.0) * (1.0 + rateChange / 100.0));
    size_t expected = static_cast<size_t>(static_cast<double>(frames) * ratio) + 2 * kBlockFrames;
    // The output starts with headerGap zero bytes, which the caller can overwrite with a header in
    // place.
    std::vector<uint8_t> out(headerGap);
    out.reserve(headerGap + expected * 2 * channels);

    std::vector<float> in(kBlockFrames * channels), got(kBlockFrames * channels);
    // receiveSamples counts frames, while appendInt16 counts samples, hence n * channels. Draining
    // after every block keeps SoundTouch's internal buffer small.
    auto drain = [&] {
        while (unsigned n = st.receiveSamples(got.data(), kBlockFrames))
            appendInt16(got.data(), n * channels, out);
    };
    const size_t frameBytes = 2 * channels;
    for (size_t done = 0; done < frames;) {
        // The last block holds whatever frames remain.
        size_t n = std::min(kBlockFrames, frames - done);
        toFloat(samples + done * frameBytes, n * channels, in.data());
        feed(st, in.data(), n);
        drain();
        done += n;
    }
    // Push the samples still inside the processor out, so none are lost.
    st.flush();
    drain();
    return out;
}

// Every failure, thrown or returned, ends in one log line and nullopt. No exception escapes to a
// detached worker thread, where it would terminate the program.
std::optional<std::string> VoiceTransformer::transform(const std::string& recording,
                                                       const TransformSettings& settings, bool preview) {
    std::string why;
    try {
        if (auto path = transformFile(recording, settings, preview, why)) return path;
    } catch (const std::exception& e) {
        // SoundTouch reports bad settings by throwing.
        why = e.what();
    } catch (...) {
        why = "an unknown failure";
    }
    logFailure(recording, why);
    return std::nullopt;
}

std::optional<std::string> VoiceTransformer::transformFile(const std::string& recording,
                                                           const TransformSettings& settings, bool preview,
                                                           std::string& why) {
    // One buffer of the file's size: a 60-s recording is about 10.6 MB.
    auto bytes = core::Files::readBytes(recording);
    if (!bytes) {
        // The reason distinguishes a missing recording from one that exists but cannot be read.
        why = core::Files::exists(recording) ? "cannot read it" : "no such file";
        return std::nullopt;
    }
    auto layout = PcmFile::parse(bytes->data(), bytes->size(), bytes->size());
    if (!layout) {
        why = "not a WAV or CAF file";
        return std::nullopt;
    }
    // Anything other than little-endian 16-bit samples with at most 16 channels is refused.
    if (!layout->isInt16() || layout->bigEndian || layout->channels > 16) {
        why = "not little-endian 16-bit PCM";
        return std::nullopt;
    }

    // Only whole frames are transformed. With 4-byte frames, a dataLength of 10 gives 2 frames,
    // and the trailing 2 bytes are dropped.
    size_t frames = static_cast<size_t>(layout->dataLength / layout->frameBytes());
    // The 44-byte gap receives the WAV header, so the output needs no second buffer.
    auto out = process(bytes->data() + layout->dataOffset, frames, layout->channels, layout->sampleRate,
                       settings, 44);
    // The input buffer is freed before the header is built and the file is written.
    bytes.reset();
    // The header's data size is everything after the 44-byte gap.
    auto header = makeWavHeader(static_cast<uint32_t>(out.size() - 44), layout->channels, layout->sampleRate,
                                layout->bitsPerSample);
    std::memcpy(out.data(), header.data(), header.size());

    auto path = outputPath();
    if (!core::Files::writeAtomic(path, out)) {
        why = "cannot write " + path.filename().string();
        return std::nullopt;
    }
    // A failed preview copy is only logged; the transform still returns the output path.
    if (preview && !core::Files::writeAtomic(previewCopy(), out))
        core::Log::warn("transform: cannot write " + previewCopy().filename().string());
    return path.string();
}

// The owner is held weakly, so a task queued after the transformer is destroyed is skipped.
// callbacks_ is read when the task runs on the main queue.
void VoiceTransformer::onMain(const Owner& owner, std::function<void(const Callbacks&)> task) {
    core::Queue::main()->async([owner, task = std::move(task)] {
        if (auto self = owner.lock()) task(self->callbacks_);
    });
}

// The job is moved into the thread. The count drops when the worker returns, though its posted
// callbacks may still be queued.
void VoiceTransformer::startChangeRecord(TransformJob job) {
    ++gRunning;
    core::Thread::detach([owner = weak_from_this(), job = std::move(job)] {
        runChangeRecord(owner, job);
        --gRunning;
    });
}

void VoiceTransformer::startBeforeUPLoadChangeRecord(TransformJob job) {
    ++gRunning;
    core::Thread::detach([owner = weak_from_this(), job = std::move(job)] {
        runBeforeUPLoadChangeRecord(owner, job);
        --gRunning;
    });
}

// The synchronous forms leave the running count untouched.
void VoiceTransformer::changeRecord(const TransformJob& job) {
    runChangeRecord(weak_from_this(), job);
}

void VoiceTransformer::beforeUPLoadChangeRecord(const TransformJob& job) {
    runBeforeUPLoadChangeRecord(weak_from_this(), job);
}

void VoiceTransformer::runChangeRecord(const Owner& owner, const TransformJob& job) {
    std::optional<std::string> output;
    {
        // The lock covers only the transform; callbacks are posted after it is released.
        std::lock_guard lock(gFilesMutex);
        output = transform(job.recordURL, job.settings, true);
    }
    if (!output) {
        onMain(owner, [](const Callbacks& c) {
            if (c.transformFailed) c.transformFailed();
        });
        return;
    }
    // One main-queue task sets the upload URL before the preview is played.
    onMain(owner, [path = *output](const Callbacks& c) {
        if (c.setUploadRecordURL) c.setUploadRecordURL(path);
        if (c.previewReady) c.previewReady(path);
    });
}

void VoiceTransformer::runBeforeUPLoadChangeRecord(const Owner& owner, const TransformJob& job) {
    // A unique_lock is used because each path releases the lock at a different point.
    std::unique_lock lock(gFilesMutex);
    auto output = transform(job.recordURL, job.settings, false);
    if (!output) {
        lock.unlock();
        // The failure is reported by job kind: a null saved path for a save, sendFailed for a
        // send.
        onMain(owner, [save = job.isSaveOrSend](const Callbacks& c) {
            if (save && c.saveFinished) c.saveFinished(std::nullopt);
            if (!save && c.sendFailed) c.sendFailed();
        });
        return;
    }
    onMain(owner, [path = *output](const Callbacks& c) {
        if (c.setUploadRecordURL) c.setUploadRecordURL(path);
    });
    if (job.isSaveOrSend) {
        // Encode and copy before another transform may replace the output.
        auto saved = SavedRecording::encodeAndKeep(*output, job.kingOfVoice);
        lock.unlock();
        onMain(owner, [saved](const Callbacks& c) {
            if (c.saveFinished) c.saveFinished(saved);
        });
        return;
    }
    // The lock is released before the send starts; willSend and the upload follow outside it.
    lock.unlock();
    onMain(owner, [](const Callbacks& c) {
        if (c.willSend) c.willSend();
    });
    std::function<void(const std::string&, const std::string&, const std::string&)> upload;
    // The upload callback is copied while the owner is alive. If the owner is already gone,
    // nothing is uploaded.
    if (auto self = owner.lock()) upload = self->callbacks_.upload;
    // The image name carries the voice number: kingOfVoice 3 gives "index_expression_3".
    if (upload) upload(*output, job.nameOfPost, "index_expression_" + std::to_string(job.kingOfVoice));
}
