/*
 * Turns interleaved float samples into two file formats: an MP3 stream through the LAME encoder,
 * and an uncompressed CAF file built byte by byte. Both formats quantize through toPcm. The CAF
 * writer lays down big-endian chunk headers with putTag and putBE, while the samples themselves
 * are stored little-endian.
 */
#include "tools/make_resources/AudioFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <lame/lame.h>

namespace mkres {
namespace {

// Clamps to -1..1, scales by 32767 and rounds, so 0.5 gives 16384, 2.0 gives 32767 and -1 gives
// -32767.
int16_t toPcm(float v) {
    return int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

// Writes the low "bytes" bytes of v, most significant first: putBE(out, 0x0102, 2) appends 01 02.
void putBE(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t((v >> (8 * i)) & 255));
}

void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(tag[i]));
}

} // namespace

std::vector<uint8_t> encodeMp3(const std::vector<float>& interleaved, int rate, int channels, int kbps) {
    lame_global_flags* gf = lame_init();
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, channels);
    lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(gf, kbps);
    lame_set_VBR(gf, vbr_off);
    lame_set_quality(gf, 5);
    lame_set_bWriteVbrTag(gf, 0);
    lame_set_write_id3tag_automatic(gf, 0);
    lame_init_params(gf);

    // Trailing samples that do not fill a whole frame are dropped. With one channel both buffers
    // get the same sample; with more, right takes the last channel.
    size_t frames = interleaved.size() / size_t(channels);
    std::vector<int16_t> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i) {
        left[i] = toPcm(interleaved[i * channels]);
        right[i] = toPcm(interleaved[i * channels + (channels - 1)]);
    }
    std::vector<uint8_t> out;
    const size_t chunk = 8192;
    std::vector<uint8_t> buf(chunk * 5 / 4 + 7200);
    for (size_t pos = 0; pos < frames; pos += chunk) {
        int n = int(std::min(chunk, frames - pos));
        int got =
            lame_encode_buffer(gf, left.data() + pos, right.data() + pos, n, buf.data(), int(buf.size()));
        if (got > 0) out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    // Flushing returns the audio LAME still holds after the last chunk; without it the end of the
    // sound would be missing.
    int got = lame_encode_flush(gf, buf.data(), int(buf.size()));
    if (got > 0) out.insert(out.end(), buf.begin(), buf.begin() + got);
    lame_close(gf);
    return out;
}

std::vector<uint8_t> encodeCaf(const std::vector<float>& interleaved, int rate, int channels) {
    std::vector<uint8_t> out;
    putTag(out, "caff");
    putBE(out, 1, 2); // version
    putBE(out, 0, 2); // flags
    // Audio description.
    putTag(out, "desc");
    putBE(out, 32, 8);
    double r = rate;
    uint64_t bits;
    std::memcpy(&bits, &r, 8);
    putBE(out, bits, 8);
    putTag(out, "lpcm");
    putBE(out, 2, 4); // little-endian integer samples
    putBE(out, uint64_t(2 * channels), 4);
    putBE(out, 1, 4);
    putBE(out, uint64_t(channels), 4);
    putBE(out, 16, 4);
    // Free chunk so that the samples start at byte 4096 (data header is 12 bytes plus the
    // 4-byte edit count).
    size_t freeSize = 4096 - out.size() - 12 - 16;
    // The header is 52 bytes at this point, so freeSize is 4096 - 52 - 12 - 16 = 4016. With its
    // own 12-byte header the free chunk ends at 4080, and the data header plus edit count end at
    // 4096.
    putTag(out, "free");
    putBE(out, freeSize, 8);
    out.insert(out.end(), freeSize, 0);
    putTag(out, "data");
    // The size counts the 4-byte edit count as well as two bytes per sample.
    putBE(out, uint64_t(interleaved.size() * 2 + 4), 8);
    putBE(out, 0, 4); // edit count
    for (float v : interleaved) {
        int16_t s = toPcm(v);
        out.push_back(uint8_t(uint16_t(s) & 255));
        out.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return out;
}

} // namespace mkres
