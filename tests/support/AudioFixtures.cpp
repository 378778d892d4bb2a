/*
 * Makes and measures test sound. The sine, chirp and silence buffers all come from one generator,
 * which evaluates a phase function at each frame and copies the 16-bit sample into every channel.
 * writeWav and readPcm move buffers to and from files through the media writer and reader.
 * dominantFrequency, rms and maxChannelDifference measure a buffer. The byte helpers read little-
 * and big-endian numbers and four-byte tags out of a file's raw bytes, and they answer 0 or an
 * empty string rather than read past the end.
 */
#include "tests/support/AudioFixtures.h"

#include "platform/media/AudioFile.h"
#include "platform/media/PcmFileWriter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>

namespace testsupport {

namespace {

// phaseAt receives the time in seconds (frame index divided by rate) and returns the phase in
// radians that goes into sin.
template <typename Phase>
media::PcmBuffer generate(int rate, int channels, double seconds, double amplitude, Phase phaseAt) {
    media::PcmBuffer pcm;
    pcm.sampleRate = rate;
    pcm.channels = channels;
    // The frame count is rounded, not truncated, so a product that lands just below a whole number
    // still gives the full count; 0.5 s at 44100 gives 22050 frames.
    const int64_t frames = std::llround(seconds * rate);
    pcm.samples.resize(size_t(frames) * channels);
    for (int64_t i = 0; i < frames; ++i) {
        // Amplitude is a fraction of full scale: 0.5 gives a peak of lround(16383.5) = 16384.
        auto v = int16_t(std::lround(amplitude * 32767.0 * std::sin(phaseAt(double(i) / rate))));
        for (int c = 0; c < channels; ++c)
            pcm.samples[size_t(i) * channels + c] = v;
    }
    return pcm;
}

// An in-place iterative radix-2 FFT, so the size must be a power of two, which dominantFrequency
// guarantees. The first loop reorders the elements into bit-reversed index order.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // j holds i with its bits reversed; adding one from the top bit down gives, for n = 8, i = 1,
    // 2, 3 mapped to j = 4, 2, 6.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Only i < j swaps, so each pair is exchanged once and not swapped back.
        if (i < j) std::swap(a[i], a[j]);
    }
    // Butterfly stages double len from 2 up to n; w is the len-th root of unity with a negative
    // exponent, which makes this the forward transform.
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> w(std::cos(-2 * std::numbers::pi / double(len)),
                               std::sin(-2 * std::numbers::pi / double(len)));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wn(1);
            for (size_t k = 0; k < len / 2; ++k) {
                auto u = a[i + k], v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wn *= w;
            }
        }
    }
}

} // namespace

// The phase 2πft is linear in time, so the frequency is constant.
media::PcmBuffer sinePcm(double frequency, int rate, int channels, double seconds, double amplitude) {
    return generate(rate, channels, seconds, amplitude,
                    [&](double t) { return 2 * std::numbers::pi * frequency * t; });
}

media::PcmBuffer chirpPcm(double fromHz, double toHz, int rate, int channels, double seconds,
                          double amplitude) {
    // k is the sweep rate in Hz per second, and max keeps a zero duration from dividing by zero.
    // The phase is the integral of fromHz + k·t; from 100 to 1100 Hz over 2 s, k = 500 and the
    // frequency at t = 1 is 600 Hz.
    const double k = (toHz - fromHz) / std::max(seconds, 1e-9);
    return generate(rate, channels, seconds, amplitude,
                    [&](double t) { return 2 * std::numbers::pi * (fromHz * t + 0.5 * k * t * t); });
}

media::PcmBuffer silencePcm(int rate, int channels, double seconds) {
    // Amplitude 0 makes every sample 0, whatever the phase.
    return generate(rate, channels, seconds, 0, [](double) { return 0.0; });
}

bool writeWav(const std::filesystem::path& path, const media::PcmBuffer& pcm) {
    media::PcmFileWriter w;
    // The && chain stops at the first failing step and returns false, so finish runs only after
    // every frame was written.
    return w.open(path, media::PcmFileWriter::Container::WAV, pcm.sampleRate, pcm.channels, false) &&
           w.write(pcm.samples.data(), pcm.frames()) && w.finish();
}

bool writeSineWav(const std::filesystem::path& path, double frequency, int rate, int channels, double seconds,
                  double amplitude) {
    return writeWav(path, sinePcm(frequency, rate, channels, seconds, amplitude));
}

std::optional<media::PcmBuffer> readPcm(const std::filesystem::path& path, int rate, int channels) {
    std::unique_ptr<media::AudioFile> file;
    // Any failure to open or convert gives nullopt rather than a partial buffer.
    if (media::AudioFile::openForReading(path.string(), file) != 0) return std::nullopt;
    const auto& ff = file->fileFormat();
    // A rate or channel count of 0 or less falls back to the file's own format.
    rate = rate > 0 ? rate : int(ff.sampleRate);
    channels = channels > 0 ? channels : int(ff.channelsPerFrame);
    if (file->setClientFormat(rate, channels) != 0) return std::nullopt;
    media::PcmBuffer pcm;
    pcm.sampleRate = rate;
    pcm.channels = channels;
    // The file is read 32768 frames at a time. The buffer grows by one block, readFrames sets
    // frames to the count it actually read, and the buffer is trimmed to that. A read of zero
    // frames marks the end; a read error drops everything read so far.
    constexpr uint32_t kBlock = 32768;
    for (;;) {
        size_t old = pcm.samples.size();
        pcm.samples.resize(old + size_t(kBlock) * channels);
        uint32_t frames = kBlock;
        if (file->readFrames(pcm.samples.data() + old, frames) != 0) return std::nullopt;
        pcm.samples.resize(old + size_t(frames) * channels);
        if (frames == 0) return pcm;
    }
}

double dominantFrequency(const media::PcmBuffer& pcm, int channel) {
    const int64_t frames = pcm.frames();
    // Fewer than 16 frames, or a channel beyond the buffer's, gives 0.
    if (frames < 16 || channel >= pcm.channels) return 0;
    // n is the largest power of two not above the frame count, capped at 65536. For 44100 frames n
    // = 32768, and the window starts at frame (44100 − 32768) / 2 = 5666, so it is centred.
    size_t n = 1;
    while (n * 2 <= size_t(frames) && n < 65536)
        n *= 2;
    const int64_t start = (frames - int64_t(n)) / 2;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i) {
        // A Hann window tapers both ends to zero, which narrows the leakage around a peak so the
        // strongest bin is that of the tone.
        double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n - 1));
        a[i] = w * pcm.samples[size_t(start + int64_t(i)) * pcm.channels + channel];
    }
    fft(a);
    // Bin 0 (the constant offset) is skipped, and only bins below n/2 are searched, since the
    // upper half mirrors them for real input.
    size_t best = 1;
    for (size_t k = 1; k < n / 2; ++k)
        if (std::abs(a[k]) > std::abs(a[best])) best = k;
    double shift = 0;
    // Fits a parabola through the log magnitudes of the peak and its two neighbours to place the
    // peak between bins. This only happens when both neighbours are inside the searched range; the
    // 1e-12 keeps log away from zero.
    if (best > 1 && best + 1 < n / 2) {
        double l = std::log(std::abs(a[best - 1]) + 1e-12), c = std::log(std::abs(a[best]) + 1e-12),
               r = std::log(std::abs(a[best + 1]) + 1e-12);
        double d = l - 2 * c + r;
        if (d != 0) shift = 0.5 * (l - r) / d;
    }
    // Bin to Hz: with best = 743, shift = 0.2, rate 44100 and n = 32768, the result is 743.2 ×
    // 44100 / 32768 ≈ 1000.2 Hz.
    return (double(best) + shift) * pcm.sampleRate / double(n);
}

double rms(const media::PcmBuffer& pcm, int channel) {
    double sum = 0;
    int64_t count = 0;
    for (size_t i = 0; i < pcm.samples.size(); ++i) {
        // A sample's channel is its index modulo the channel count, because samples are
        // interleaved frame by frame.
        if (channel >= 0 && int(i % pcm.channels) != channel) continue;
        // Dividing by 32768 maps −32768 to exactly −1.0. An empty selection returns 0 below
        // instead of dividing by zero.
        double v = pcm.samples[i] / 32768.0;
        sum += v * v;
        ++count;
    }
    return count ? std::sqrt(sum / double(count)) : 0;
}

int maxChannelDifference(const media::PcmBuffer& pcm, int a, int b) {
    int worst = 0;
    for (int64_t f = 0; f < pcm.frames(); ++f) {
        const int16_t* s = pcm.samples.data() + f * pcm.channels;
        // The difference is taken in int, since 32767 − (−32768) = 65535 does not fit in int16.
        worst = std::max(worst, std::abs(int(s[a]) - int(s[b])));
    }
    return worst;
}

std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, because the stream iterator starts at
    // its end.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    // Bytes 2C 00 00 00 give 44. Fewer than four bytes left give 0.
    return at + 4 > b.size() ? 0
                             : uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                   uint32_t(b[at + 3]) << 24;
}

uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return at + 2 > b.size() ? 0 : uint16_t(b[at] | b[at + 1] << 8);
}

uint64_t be64(const std::vector<uint8_t>& b, size_t at) {
    uint64_t v = 0;
    // Reads up to eight bytes, most significant first. Near the end it stops early, so only the
    // bytes present make up the value, with no zero padding on the right.
    for (size_t i = 0; i < 8 && at + i < b.size(); ++i)
        v = v << 8 | b[at + i];
    return v;
}

std::string tagAt(const std::vector<uint8_t>& b, size_t at) {
    // Four raw bytes as a string, or empty when fewer than four remain.
    return at + 4 > b.size() ? std::string() : std::string(b.begin() + long(at), b.begin() + long(at) + 4);
}

} // namespace testsupport
