/*
 * Decodes a whole sound into a PcmBuffer when the player is made, then plays it against the
 * process clock. play() notes the start time, asks the output for a voice and schedules a one-shot
 * timer for the remaining seconds. halt() folds the elapsed time into position_ and drops the
 * voice and the timer. When the timer fires, finished() rewinds and posts the delegate and
 * onFinish calls to the main run loop. Every play() appends a PlayRecord to a process-wide log.
 */
#include "platform/media/AudioPlayer.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioStatus.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>

namespace media {

namespace {

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
std::vector<AudioPlayer::PlayRecord>& log() {
    static std::vector<AudioPlayer::PlayRecord> records;
    return records;
}

void logRefused(const std::string& label, int32_t st) {
    // Only the file-name part of the label is logged.
    core::Log::warn("player: cannot play " + std::filesystem::path(label).filename().string() + ": status " +
                    status::describe(st));
}

// Rate and channels are read before readAll; on failure `out` is left untouched.
int32_t decodeWhole(std::unique_ptr<AudioDecoder> decoder, std::shared_ptr<const PcmBuffer>& out) {
    auto pcm = std::make_shared<PcmBuffer>();
    pcm->sampleRate = decoder->outputRate();
    pcm->channels = decoder->channels();
    int32_t st = decoder->readAll(pcm->samples);
    if (st != status::Ok) return st;
    out = std::move(pcm);
    return status::Ok;
}

} // namespace

std::shared_ptr<AudioPlayer> AudioPlayer::create() {
    std::shared_ptr<AudioPlayer> p(new AudioPlayer());
    p->output_ = AudioOutput::defaultOutput();
    // An empty player fails isValid(), since its status is not Ok.
    p->status_ = status::InvalidOperationOrder;
    return p;
}

std::shared_ptr<AudioPlayer> AudioPlayer::createWithContentsOfFile(const std::string& path) {
    auto p = create();
    p->label_ = path;
    std::unique_ptr<AudioDecoder> decoder;
    p->status_ = AudioDecoder::open(path, decoder);
    if (p->status_ == status::Ok) p->status_ = decodeWhole(std::move(decoder), p->pcm_);
    // A player that cannot decode is still returned, with pcm_ cleared and the status kept.
    if (p->status_ != status::Ok) {
        p->pcm_.reset();
        logRefused(path, p->status_);
    }
    return p;
}

std::shared_ptr<AudioPlayer> AudioPlayer::createWithData(std::vector<uint8_t> bytes, std::string label) {
    auto p = create();
    p->label_ = std::move(label);
    std::unique_ptr<AudioDecoder> decoder;
    p->status_ =
        AudioDecoder::openBytes(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), decoder);
    if (p->status_ == status::Ok) p->status_ = decodeWhole(std::move(decoder), p->pcm_);
    if (p->status_ != status::Ok) {
        p->pcm_.reset();
        logRefused(p->label_, p->status_);
    }
    return p;
}

AudioPlayer::~AudioPlayer() {
    // Stops a pending end timer; its callback also holds only a weak pointer.
    if (endTimer_) endTimer_->invalidate();
}

double AudioPlayer::currentTime() const {
    if (!playing_) return position_;
    // Elapsed clock time is added and capped at the duration. For example, position 1 s plus 5 s
    // elapsed on a 3-s sound reads 3 even before the timer fires.
    return std::min(position_ + core::Clock::current().now() - startedAt_, duration());
}

void AudioPlayer::setCurrentTime(double seconds) {
    const bool wasPlaying = playing_;
    if (wasPlaying) halt();
    // NaN or infinity becomes 0, and then the value is clamped to [0, duration]. Halting first
    // makes play() restart the voice from the new frame.
    position_ = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, duration());
    if (wasPlaying) play();
}

bool AudioPlayer::play() {
    if (!isValid()) return false;
    if (playing_) return true;
    // A player at or past the end starts again from zero.
    if (position_ >= duration()) position_ = 0;
    playing_ = true;
    startedAt_ = core::Clock::current().now();
    // The start frame is the position times the rate, rounded: 1.5 s at 44100 gives 66150. A null
    // voice leaves timing unaffected.
    if (output_) voice_ = output_->start(pcm_, std::llround(position_ * pcm_->sampleRate));
    {
        std::lock_guard lock(logMutex());
        log().push_back({label_, duration(), startedAt_, position_});
    }
    std::weak_ptr<AudioPlayer> weak = weak_from_this();
    // One-shot timer for the remaining seconds.
    endTimer_ = core::Timer::scheduled(duration() - position_, false, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->finished();
    });
    return true;
}

// Stops the sound and the end timer, keeping the position.
void AudioPlayer::halt() {
    if (!playing_) return;
    // This must be read while playing_ is still true, because currentTime() adds elapsed time only
    // then.
    position_ = currentTime();
    playing_ = false;
    voice_.reset();
    if (endTimer_) endTimer_->invalidate();
    endTimer_.reset();
}

void AudioPlayer::pause() {
    halt();
}

void AudioPlayer::stop() {
    halt();
}

void AudioPlayer::finished() {
    halt();
    // Rewinds after the natural end, so the next play() starts at zero.
    position_ = 0;
    std::weak_ptr<AudioPlayer> weak = weak_from_this();
    // Callbacks are posted, not called. A player released before the post runs gets none.
    core::RunLoop::main().post([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate_.lock()) d->audioPlayerDidFinishPlayingSuccessfully(*self, true);
        if (self->onFinish) self->onFinish(true);
    });
}

std::vector<AudioPlayer::PlayRecord> AudioPlayer::playLog() {
    std::lock_guard lock(logMutex());
    // Returns a copy taken under the lock.
    return log();
}

void AudioPlayer::clearPlayLog() {
    std::lock_guard lock(logMutex());
    log().clear();
}

} // namespace media
