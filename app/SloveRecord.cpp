/*
 * Converts a WAV or CAF file of 16-bit PCM into an MP3 scratch file with LAME. toMp3 first deletes
 * any old output. encodeFile then probes and checks the header, seeks to the sample data and runs
 * encode, and toMp3 writes the result atomically. Every failure or exception becomes a logged
 * reason and nullopt. encode reads blocks of up to 8192 frames and converts their byte order. It
 * feeds them to LAME as interleaved stereo or mono, flushes at the end of the data, and finally
 * writes the LAME tag over the stream's opening frame.
 */
#include "app/SloveRecord.h"

#include "app/PcmFile.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <lame/lame.h>

#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Frames per read; with 4-byte stereo frames a block is 8192 x 4 = 32768 bytes.
constexpr size_t kBlockFrames = 8192;

// Ties lame_close to the unique_ptr, so every early return in encode releases the encoder.
struct LameCloser {
    void operator()(lame_global_flags* g) const { lame_close(g); }
};
using Lame = std::unique_ptr<lame_global_flags, LameCloser>;

Lame makeEncoder(const PcmFile::Layout& layout) {
    Lame lame(lame_init());
    if (!lame) return nullptr;
    // Only mono input sets the channel count; stereo input keeps the encoder's default.
    if (layout.channels == 1) lame_set_num_channels(lame.get(), 1);
    lame_set_in_samplerate(lame.get(), static_cast<int>(layout.sampleRate));
    // With VBR off and no bit rate of its own, LAME takes the mean as its constant rate.
    lame_set_VBR_mean_bitrate_kbps(lame.get(), 24);
    lame_set_VBR_max_bitrate_kbps(lame.get(), 36);
    lame_set_VBR_min_bitrate_kbps(lame.get(), 8);
    // A rate or channel count LAME cannot take fails here and returns a null encoder, which encode
    // reports with the layout.
    if (lame_init_params(lame.get()) < 0) return nullptr;
    return lame;
}

// Turns file bytes into native 16-bit samples, whatever the file's byte order.
void toSamples(const uint8_t* bytes, size_t count, bool bigEndian, std::vector<short>& out) {
    // count is samples, not frames (frames x channels), so bytes must hold 2 x count bytes.
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* b = bytes + 2 * i;
        // Little-endian example: bytes 0x34 0x12 give 0x1234; big-endian reads the same two bytes
        // in the other order.
        out[i] = static_cast<short>(bigEndian ? (b[0] << 8) | b[1] : b[0] | (b[1] << 8));
    }
}

// The MP3 bytes, or nullopt with the reason in `why`.
std::optional<std::vector<uint8_t>> encode(std::ifstream& in, const PcmFile::Layout& layout,
                                           std::string& why) {
    Lame lame = makeEncoder(layout);
    if (!lame) {
        why = "the encoder refused " + std::to_string(layout.sampleRate) + " Hz, " +
              std::to_string(layout.channels) + " channels";
        return std::nullopt;
    }
    // For the 16-bit layouts that encodeFile lets through, a frame is channels x 2 bytes.
    const size_t frameBytes = layout.frameBytes();
    std::vector<uint8_t> raw(kBlockFrames * frameBytes);
    std::vector<short> pcm;
    // LAME's own bound for one block: 1.25 x samples + 7200.
    std::vector<unsigned char> block(kBlockFrames * 5 / 4 + 7200);
    std::vector<uint8_t> mp3;
    // Frames are counted from the header's data length, and a trailing partial frame is dropped;
    // 10 data bytes of stereo (4-byte frames) give 2 frames.
    uint64_t left = layout.dataLength / frameBytes;
    while (true) {
        size_t frames = static_cast<size_t>(std::min<uint64_t>(left, kBlockFrames));
        int made;
        if (frames > 0) {
            in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(frames * frameBytes));
            // A short read near the end of the file shrinks the block to the whole frames actually
            // read; zero then leads to the flush branch.
            frames = static_cast<size_t>(in.gcount()) / frameBytes;
        }
        if (frames > 0) {
            left -= frames;
            // Stereo goes through the interleaved call; mono passes the same buffer as both left
            // and right.
            toSamples(raw.data(), frames * layout.channels, layout.bigEndian, pcm);
            made = layout.channels == 2
                       ? lame_encode_buffer_interleaved(lame.get(), pcm.data(), static_cast<int>(frames),
                                                        block.data(), static_cast<int>(block.size()))
                       : lame_encode_buffer(lame.get(), pcm.data(), pcm.data(), static_cast<int>(frames),
                                            block.data(), static_cast<int>(block.size()));
        } else {
            // Zero frames on a bad stream is a read error; otherwise zero frames is the normal end
            // of the data, and the encoder is flushed.
            if (in.bad()) {
                why = "reading the samples failed";
                return std::nullopt;
            }
            // The flush emits the encoder's buffered last frames; the loop then ends because
            // frames is zero.
            made = lame_encode_flush(lame.get(), block.data(), static_cast<int>(block.size()));
        }
        if (made < 0) {
            why = "the encoder failed with code " + std::to_string(made);
            return std::nullopt;
        }
        // Only the first made bytes of block are valid; zero is allowed and appends nothing.
        mp3.insert(mp3.end(), block.begin(), block.begin() + made);
        if (frames == 0) break;
    }
    // The stream opens with a blank frame held for the tag; filled in, it
    // tells decoders the encoder's delay and padding to trim.
    const size_t tag = lame_get_lametag_frame(lame.get(), block.data(), block.size());
    // The tag is copied only when the stream is at least as long as the tag; otherwise the bytes
    // stay as encoded.
    if (tag > 0 && tag <= mp3.size()) std::copy(block.begin(), block.begin() + tag, mp3.begin());
    return mp3;
}

} // namespace

std::filesystem::path SloveRecord::outputPath() {
    return core::Paths::caches() / "Mp3Recorders" / "downloadFile.mp3";
}

std::optional<std::string> SloveRecord::toMp3(const std::string& path) {
    const auto out = outputPath();
    // Deleting first means a failed run leaves no MP3 from an earlier call behind.
    core::Files::remove(out);
    std::string why;
    try {
        // A failed write leaves why empty, since encodeFile fills it only on its own failures; the
        // next line then names the output file.
        if (auto mp3 = encodeFile(path, why); mp3 && core::Files::writeAtomic(out, *mp3)) return out.string();
        if (why.empty()) why = "cannot write " + out.filename().string();
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "an unknown failure";
    }
    // Nothing escapes the encoder; a failure is reported as no result.
    core::Log::warn("mp3: " + std::filesystem::path(path).filename().string() + " not encoded: " + why);
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> SloveRecord::encodeFile(const std::string& path, std::string& why) {
    // Checks run cheapest first (existence, header, sample format), and each one sets its own
    // reason for the log.
    if (!core::Files::exists(path)) {
        why = "no such file";
        return std::nullopt;
    }
    auto layout = PcmFile::probe(path);
    if (!layout) {
        why = "not a readable WAV or CAF file";
        return std::nullopt;
    }
    // Only 16-bit integer samples in one or two channels match the sample conversion and the two
    // LAME encode calls.
    if (!layout->isInt16() || layout->channels > 2) {
        why = "not 16-bit PCM in one or two channels";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    // seekg also fails on a stream that did not open, so this one test covers both opening and
    // seeking.
    if (!in.seekg(static_cast<std::streamoff>(layout->dataOffset))) {
        why = "cannot open it";
        return std::nullopt;
    }
    auto mp3 = encode(in, *layout, why);
    // An empty result counts as a failure, so toMp3 never writes an empty file.
    if (mp3 && mp3->empty()) {
        why = "the encoder gave nothing";
        return std::nullopt;
    }
    return mp3;
}
