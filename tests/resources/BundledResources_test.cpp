// Checks the generated application bundle against resources/manifest.json: every named
// resource is present where the bundle lookup finds it, pictures have the laid-out sizes,
// animations really animate, sounds are long enough and decodable, and the voice packs,
// strings and SDK configuration hold what the app and SDK read.
#include "platform/core/Bundle.h"
#include "platform/core/Plist.h"
#include "platform/media/AudioFile.h"
#include "platform/ui/ImageDecoder.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Every path in these tests is resolved against the default main bundle folder.
fs::path bundleDir() {
    return core::Bundle::defaultMainBundlePath();
}

std::vector<uint8_t> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

json readJson(const fs::path& p) {
    std::ifstream in(p);
    // Parsing with exceptions off: a missing or malformed file gives a discarded value instead of
    // throwing, so callers check is_object or is_array.
    return json::parse(in, nullptr, false);
}

const json& manifest() {
    // Read once, on first use, and shared by every test in this file.
    static const json m = readJson(bundleDir() / "manifest.json");
    return m;
}

// Entries of one kind: (bundle-relative path, entry).
std::vector<std::pair<std::string, json>> entriesOf(const std::string& kind) {
    std::vector<std::pair<std::string, json>> out;
    // Resources form an object keyed by bundle-relative path. An entry without a kind matches only
    // the empty kind.
    for (auto it = manifest()["resources"].begin(); it != manifest()["resources"].end(); ++it)
        if (it.value().value("kind", std::string()) == kind) out.emplace_back(it.key(), it.value());
    return out;
}

fs::path pathOf(const std::string& name) {
    // u8path keeps UTF-8 names from the manifest intact on every platform.
    return bundleDir() / fs::u8path(name);
}

// Expected pixel size of a picture entry: its points times its scale.
std::pair<int, int> pixelSize(const json& entry) {
    // Scale defaults to 2, so size [160, 90] gives 320×180 pixels. lround rounds fractional
    // products, for example 12.5 × 3 = 37.5 becomes 38 rather than 37.
    double scale = entry.value("scale", 2.0);
    return {int(std::lround(entry["size"][0].get<double>() * scale)),
            int(std::lround(entry["size"][1].get<double>() * scale))};
}

// Reads four bytes big-endian. The caller must make sure at + 3 lies inside b.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Rate and channels come from the last frame read, seconds is the total samples over that rate,
// and frames is the count of headers walked.
struct Mp3Info {
    int rate = 0;
    int channels = 0;
    double seconds = 0;
    int frames = 0;
};

// Walks the MPEG audio frames of a layer III stream (no tags are written by the
// generator, but a leading ID3v2 tag is skipped all the same).
std::optional<Mp3Info> mp3Info(const std::vector<uint8_t>& b) {
    // Rows are chosen by MPEG version and columns by the header's rate index. The two bitrate
    // tables serve MPEG-1 and MPEG-2/2.5.
    static const int rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    static const int kbps1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kbps2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    size_t pos = 0;
    if (b.size() > 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3')
        pos = 10 + ((b[6] & 127) << 21 | (b[7] & 127) << 14 | (b[8] & 127) << 7 | (b[9] & 127));
    Mp3Info info;
    double samples = 0;
    // Each pass reads one 4-byte header and jumps by the frame's computed length. Any header that
    // fails a check rejects the whole stream.
    while (pos + 4 <= b.size()) {
        uint32_t h = be32(b, pos);
        // The top 11 bits are the frame sync and must all be set.
        if ((h >> 21) != 0x7FF) return std::nullopt;
        int version = (h >> 19) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        int layer = (h >> 17) & 3;   // 1: layer III
        int bitrateIndex = (h >> 12) & 15, rateIndex = (h >> 10) & 3, padding = (h >> 9) & 1;
        // Rejects the reserved version, any layer but III, the reserved rate index, and
        // free-format or invalid bitrates.
        if (version == 1 || layer != 1 || rateIndex == 3 || bitrateIndex == 0 || bitrateIndex == 15)
            return std::nullopt;
        int row = version == 3 ? 0 : version == 2 ? 1 : 2;
        int rate = rates[row][rateIndex];
        int kbps = version == 3 ? kbps1[bitrateIndex] : kbps2[bitrateIndex];
        int perFrame = version == 3 ? 1152 : 576;
        // Slot-length formula. For MPEG-1 at 128 kbps and 44100 Hz: 144 · 128000 / 44100 = 417,
        // plus one byte when padded.
        size_t length = size_t(perFrame / 8 * kbps * 1000 / rate + padding);
        info.rate = rate;
        // Channel mode 3 is mono; the other three modes carry two channels.
        info.channels = ((h >> 6) & 3) == 3 ? 1 : 2;
        samples += perFrame;
        ++info.frames;
        pos += length;
    }
    // The last frame must end exactly at the file's end, so trailing or truncated bytes fail. A
    // stream with no frames is rejected before the division below.
    if (info.frames == 0 || pos != b.size()) return std::nullopt;
    // For example, 2000 MPEG-1 frames of 1152 samples at 44100 Hz come to about 52.2 s.
    info.seconds = samples / info.rate;
    return info;
}

struct Gif {
    int width = 0, height = 0, frames = 0;
    std::vector<uint8_t> pixels; // RGBA, frame after frame
};

std::optional<Gif> decodeGif(const std::vector<uint8_t>& bytes) {
    int* delays = nullptr;
    int w = 0, h = 0, frames = 0, comp = 0;
    stbi_uc* px =
        stbi_load_gif_from_memory(bytes.data(), int(bytes.size()), &delays, &w, &h, &frames, &comp, 4);
    if (!px) return std::nullopt;
    // The pixels are copied out before stb's buffers are freed; the frame delays are not used.
    Gif g{w, h, frames, std::vector<uint8_t>(px, px + size_t(w) * h * frames * 4)};
    stbi_image_free(px);
    stbi_image_free(delays);
    return g;
}

// Files of a zip archive by name.
std::optional<std::map<std::string, std::vector<uint8_t>>> unzipAll(const fs::path& path) {
    unzFile zf = unzOpen(path.string().c_str());
    if (!zf) return std::nullopt;
    std::map<std::string, std::vector<uint8_t>> files;
    // Walks every entry in archive order. Names longer than the 512-byte buffer are cut short.
    for (int r = unzGoToFirstFile(zf); r == UNZ_OK; r = unzGoToNextFile(zf)) {
        char name[512];
        unz_file_info info;
        unzGetCurrentFileInfo(zf, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        // Each entry is read whole at its stated uncompressed size. A short read closes the
        // archive and fails the whole unzip.
        std::vector<uint8_t> data(info.uncompressed_size);
        unzOpenCurrentFile(zf);
        int got = data.empty() ? 0 : unzReadCurrentFile(zf, data.data(), unsigned(data.size()));
        unzCloseCurrentFile(zf);
        if (got != int(data.size())) {
            unzClose(zf);
            return std::nullopt;
        }
        // Entry names keep any folder part, which the voice-pack test relies on to spot folders.
        files[name] = std::move(data);
    }
    unzClose(zf);
    return files;
}

// Returns the text after the last slash, or the whole string when there is none.
std::string lastPiece(const std::string& s) {
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

TEST(Bundle, ManifestNamesExistAndTheBundleLookupFindsThem) {
    ASSERT_TRUE(manifest().is_object()) << "no manifest in " << bundleDir();
    ASSERT_GT(manifest()["resources"].size(), 100u);
    core::Bundle bundle(bundleDir());
    for (auto it = manifest()["resources"].begin(); it != manifest()["resources"].end(); ++it) {
        const std::string& name = it.key();
        SCOPED_TRACE(name);
        fs::path file = pathOf(name);
        ASSERT_TRUE(fs::is_regular_file(file));
        EXPECT_GT(fs::file_size(file), 0u);
        std::string kind = it.value().value("kind", std::string());
        EXPECT_FALSE(kind.empty());
        // Strings tables are only checked for existence here.
        if (kind == "strings") continue; // reached through the strings lookup, below
        // Top-level names are looked up by file name alone, so no other file may shadow them;
        // names with a folder are paths inside the bundle.
        auto found = bundle.pathForResource(name);
        // A lookup must succeed and lead to the same file, compared by identity rather than by
        // spelling.
        ASSERT_TRUE(found.has_value());
        EXPECT_TRUE(fs::equivalent(*found, file));
    }
}

TEST(Bundle, PicturesHaveTheirLaidOutSizeAtTheirScale) {
    for (const auto& [name, entry] : entriesOf("image")) {
        SCOPED_TRACE(name);
        auto bytes = readBytes(pathOf(name));
        ASSERT_GE(bytes.size(), 24u);
        // Width and height are read from the IHDR chunk at bytes 16 and 20. The checks just before
        // confirm the signature and the chunk type.
        ASSERT_EQ(be32(bytes, 0), 0x89504E47u);  // PNG signature
        ASSERT_EQ(be32(bytes, 12), 0x49484452u); // IHDR
        auto [w, h] = pixelSize(entry);
        EXPECT_EQ(int(be32(bytes, 16)), w);
        EXPECT_EQ(int(be32(bytes, 20)), h);
    }
    for (const auto& [name, entry] : entriesOf("jpg")) {
        SCOPED_TRACE(name);
        auto bytes = readBytes(pathOf(name));
        ASSERT_GE(bytes.size(), 4u);
        // Only the start and end markers are checked; a JPEG's size is not read.
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xD8);
        EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
        EXPECT_EQ(bytes[bytes.size() - 1], 0xD9);
    }
}

TEST(Bundle, PresetAnimationsDecodeAndMove) {
    auto gifs = entriesOf("gif");
    ASSERT_EQ(gifs.size(), 22u); // idle and talking for the eleven characters
    for (const auto& [name, entry] : gifs) {
        SCOPED_TRACE(name);
        auto gif = decodeGif(readBytes(pathOf(name)));
        ASSERT_TRUE(gif.has_value()) << stbi_failure_reason();
        auto [w, h] = pixelSize(entry);
        EXPECT_EQ(gif->width, w);
        EXPECT_EQ(gif->height, h);
        ASSERT_GE(gif->frames, 4);
        size_t frameBytes = size_t(w) * h * 4;
        int changed = 0, transparent = 0;
        // Counts the frames that differ byte for byte from the first one.
        for (int f = 1; f < gif->frames; ++f)
            changed += std::equal(gif->pixels.begin(), gif->pixels.begin() + frameBytes,
                                  gif->pixels.begin() + f * frameBytes)
                           ? 0
                           : 1;
        // Reads the alpha channel of the first frame only. More than a tenth of its pixels must be
        // fully transparent.
        for (size_t i = 3; i < frameBytes; i += 4)
            transparent += gif->pixels[i] == 0;
        EXPECT_GE(changed, 2) << "frames barely change";
        // The character floats over the scene background: corners are see-through.
        EXPECT_GT(transparent, int(frameBytes / 4 / 10));
    }
}

TEST(Bundle, SceneSoundsOutlastALongestRecordingAndDecode) {
    auto sounds = entriesOf("mp3");
    ASSERT_EQ(sounds.size(), 6u);
    for (const auto& [name, entry] : sounds) {
        SCOPED_TRACE(name);
        auto bytes = readBytes(pathOf(name));
        auto info = mp3Info(bytes);
        ASSERT_TRUE(info.has_value()) << "not a clean layer III stream";
        // A scene is cut to the recording (at most 60 s) plus one second.
        EXPECT_GE(info->seconds, 61.0);
        // Every scene sound must be stereo, at least 11025 Hz and under 400 KiB.
        EXPECT_EQ(info->channels, 2);
        EXPECT_GE(info->rate, 11025);
        EXPECT_LT(bytes.size(), 400u * 1024) << "keep the bundle small";
    }
}

// Reads a whole sound through the audio file API at the mixer's client format.
std::vector<int16_t> readThroughAudioFile(const fs::path& path, double rate, int channels) {
    std::unique_ptr<media::AudioFile> file;
    std::vector<int16_t> all;
    // An open or format failure returns an empty vector, so the callers' length checks fail
    // instead of crashing.
    if (media::AudioFile::openForReading(path.string(), file) != 0 ||
        file->setClientFormat(rate, channels) != 0)
        return all;
    // readFrames takes the buffer's capacity in frames and sets frames to the number actually
    // read. The loop stops on an error or when no frames come back.
    std::vector<int16_t> buf(2048 * channels);
    for (;;) {
        uint32_t frames = 2048;
        if (file->readFrames(buf.data(), frames) != 0 || frames == 0) break;
        all.insert(all.end(), buf.begin(), buf.begin() + frames * channels);
    }
    return all;
}

double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to && i < s.size(); ++i)
        sum += double(s[i]) * s[i];
    // RMS scaled to full scale: a constant 3277 gives about 0.1. It divides by the requested span
    // even if the samples end early, so a short stream yields a lower value. An empty range gives
    // 0.
    return to > from ? std::sqrt(sum / double(to - from)) / 32768.0 : 0;
}

TEST(Bundle, SoundsDecodeThroughTheAudioFileApiAndSoundToTheEnd) {
    const double rate = 11025; // the scene mix rate
    for (const auto& [name, entry] : entriesOf("mp3")) {
        SCOPED_TRACE(name);
        auto samples = readThroughAudioFile(pathOf(name), rate, 2);
        // Samples are interleaved stereo, so the count is halved before dividing by the rate.
        double seconds = double(samples.size()) / 2 / rate;
        EXPECT_GE(seconds, 61.0);
        // Audible in the first and in the last full second a recording can reach.
        EXPECT_GT(rms(samples, size_t(rate) * 2, size_t(rate) * 4), 0.01);
        EXPECT_GT(rms(samples, size_t(rate * 2 * 59), size_t(rate * 2 * 60)), 0.01);
    }
    // The intro sound is read at 44100 Hz, where its own test expects at least half a second and a
    // clearly non-silent level.
    auto intro = readThroughAudioFile(pathOf("temp.caf"), 44100, 2);
    EXPECT_GE(double(intro.size()) / 2 / 44100, 0.5);
    EXPECT_GT(rms(intro, 0, intro.size()), 0.02);
}

TEST(Bundle, IntroSoundIsPcmCafWithSamplesAtByte4096) {
    auto b = readBytes(pathOf("temp.caf"));
    ASSERT_GT(b.size(), 4096u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "caff");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "desc");
    EXPECT_EQ(std::string(b.begin() + 28, b.begin() + 32), "lpcm");
    // The desc chunk's fields are big-endian from byte 20: rate as float64, then format, and bytes
    // per packet at 36. For linear PCM a packet is one frame. The channel count sits at 44 and
    // bits per channel at 48.
    uint32_t bytesPerFrame = be32(b, 36), channels = be32(b, 44), bits = be32(b, 48);
    EXPECT_EQ(bits, 16u);
    EXPECT_EQ(bytesPerFrame, 2 * channels);
    // The eight big-endian bytes are assembled into a host-order integer, then copied into a
    // double to reinterpret the IEEE bits.
    uint64_t rateBits = uint64_t(be32(b, 20)) << 32 | be32(b, 24);
    double rate;
    std::memcpy(&rate, &rateBits, 8);
    // The data chunk header (12 bytes) and edit count (4) end exactly at 4096.
    EXPECT_EQ(std::string(b.begin() + 4080, b.begin() + 4084), "data");
    // Everything from byte 4096 to the end of the file counts as sample data.
    double seconds = double(b.size() - 4096) / bytesPerFrame / rate;
    EXPECT_GE(seconds, 0.5);
    EXPECT_LE(seconds, 3.0);
    // Not silence.
    int16_t peak = 0;
    // Samples are 16-bit little-endian; the loop keeps the largest absolute value.
    for (size_t i = 4096; i + 1 < b.size(); i += 2)
        peak = std::max<int16_t>(peak, int16_t(std::abs(int16_t(b[i] | b[i + 1] << 8))));
    EXPECT_GT(peak, 8000);
}

TEST(Bundle, VoicePacksHoldTheirListIconsAndSoundsAtTheTop) {
    json settings = readJson(bundleDir() / "Settings.json");
    // The prefix the voice-pack store replaces with its data folder.
    ASSERT_TRUE(settings.is_object());
    // The key with a dot is a flat key. When it is empty, the base falls back to the file server
    // base plus a fixed folder.
    std::string base = settings.value("voicePackServer.base", std::string());
    if (base.empty()) base = settings.value("fileServer.base", std::string()) + "/wechatQuorelle_voice_v5";
    json index = readJson(pathOf("voice_pkgs.json"));
    ASSERT_TRUE(index.is_array());
    ASSERT_EQ(index.size(), 7u);
    std::set<int> ids, orders;
    for (const json& pack : index) {
        ASSERT_TRUE(pack.is_object());
        int id = pack["id"].get<int>();
        SCOPED_TRACE("pack " + std::to_string(id));
        ids.insert(id);
        orders.insert(pack["sortOrder"].get<int>());
        EXPECT_FALSE(pack["name"].get<std::string>().empty());
        // Each pack's cover and download address must be the base, the pack id and a fixed suffix.
        EXPECT_EQ(pack["cover"], base + "/" + std::to_string(id) + ".zip.jpg");
        EXPECT_EQ(pack["downloadUrl"], base + "/" + std::to_string(id) + ".zip");
        ASSERT_TRUE(fs::is_regular_file(pathOf(std::to_string(id) + ".zip.jpg")));

        auto files = unzipAll(pathOf(std::to_string(id) + ".zip"));
        ASSERT_TRUE(files.has_value());
        ASSERT_TRUE(files->count("voice.json"));
        const auto& listBytes = files->at("voice.json");
        json list = json::parse(listBytes.begin(), listBytes.end(), nullptr, false);
        ASSERT_TRUE(list.is_array());
        ASSERT_FALSE(list.empty());
        // Only the first list element's voices are checked.
        const json& voices = list[0]["voices"];
        ASSERT_TRUE(voices.is_array());
        EXPECT_GE(voices.size(), 5u);
        EXPECT_LE(voices.size(), 10u);
        for (const json& v : voices) {
            // Image and sound fields may carry a path. Only their last piece must be present in
            // the archive.
            std::string image = lastPiece(v["image"].get<std::string>()),
                        mp3 = lastPiece(v["mp3"].get<std::string>());
            SCOPED_TRACE(v["name"].get<std::string>());
            ASSERT_TRUE(files->count(image));
            ASSERT_TRUE(files->count(mp3));
            EXPECT_EQ(be32(files->at(image), 0), 0x89504E47u);
            auto info = mp3Info(files->at(mp3));
            ASSERT_TRUE(info.has_value());
            EXPECT_GE(info->seconds, 0.3);
            EXPECT_LE(info->seconds, 4.0);
        }
        // Nothing in a folder: the archive unpacks straight into its pack folder.
        for (const auto& [name, data] : *files)
            EXPECT_EQ(name.find('/'), std::string::npos) << name;
    }
    // Seven packs with exactly the ids and sort orders 1 to 7 means no id or order repeats.
    EXPECT_EQ(ids, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(orders, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
}

// What lies under the phone of an add-WeChat help picture: the caption's
// lines (ink left of the icon) and the WeChat icon (green), in pixel rows.
struct HelpPictureFoot {
    // -1 means not found. All values are pixel rows and columns of the decoded picture.
    int phoneBottom = -1, iconTop = -1, iconLeft = -1, captionBottom = -1;
    size_t captionLines = 0;
};

HelpPictureFoot footOf(const ui::DecodedPixels& p) {
    // Points at the RGBA bytes of (x, y), rows stored top to bottom.
    auto pixel = [&p](int x, int y) { return &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4]; };
    // A phone pixel is opaque and within 5 of a fixed colour in each channel.
    auto isPhone = [](const uint8_t* c) {
        return c[3] > 200 && std::abs(c[0] - 41) < 6 && std::abs(c[1] - 41) < 6 && std::abs(c[2] - 46) < 6;
    };
    auto isGreen = [](const uint8_t* c) { return c[3] > 200 && c[1] > c[0] + 80 && c[1] > c[2] + 80; };
    auto isInk = [](const uint8_t* c) { return c[3] > 200 && c[0] < 170 && c[0] > c[2] + 8 && c[1] <= c[0]; };
    HelpPictureFoot foot;
    // phoneBottom ends as the lowest row holding any phone pixel. It stays -1 when there is none,
    // and the scans below then start at row 0.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (isPhone(pixel(x, y))) foot.phoneBottom = y;
    // iconTop is the first row below the phone with green. iconLeft is the leftmost green column
    // anywhere below the phone.
    for (int y = foot.phoneBottom + 1; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (isGreen(pixel(x, y))) {
                if (foot.iconTop < 0) foot.iconTop = y;
                if (foot.iconLeft < 0 || x < foot.iconLeft) foot.iconLeft = x;
            }
    bool inLine = false;
    // Rows with ink left of the icon belong to the caption, and each run of such rows counts as
    // one line. With no icon, iconLeft stays -1, so no ink is found.
    for (int y = foot.phoneBottom + 1; y < p.height; ++y) {
        bool ink = false;
        for (int x = 0; x < foot.iconLeft && !ink; ++x)
            ink = isInk(pixel(x, y));
        if (ink) foot.captionBottom = y;
        if (ink && !inLine) ++foot.captionLines;
        inLine = ink;
    }
    return foot;
}

size_t occurrences(const std::string& text, const std::string& piece) {
    size_t n = 0;
    // The search resumes one byte past each match, so overlapping matches are counted.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// The add-WeChat help pictures keep the caption under the phone clear of the
// WeChat icon. The narrow ones break their caption by hand (set by the width
// alone, a quoted word was cut in two): after punctuation, quotes whole on
// each line, and the picture shows just those lines.
TEST(Bundle, AddWeChatHelpCaptionsAreWholeAndClearOfTheIcon) {
    size_t checked = 0;
    for (const auto& [name, entry] : entriesOf("image")) {
        if (entry.value("art", std::string()) != "addwx-help") continue;
        SCOPED_TRACE(name);
        ++checked;
        auto bytes = readBytes(pathOf(name));
        auto pixels = ui::ImageDecoder::decode(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        ASSERT_TRUE(pixels);
        // Pixels per point, taken from the decoded width over the manifest's width in points.
        const double scale = pixels->width / entry["size"][0].get<double>();
        const HelpPictureFoot foot = footOf(*pixels);
        ASSERT_GT(foot.phoneBottom, 0);
        ASSERT_GT(foot.iconTop, foot.phoneBottom);
        ASSERT_GT(foot.captionLines, 0u);
        // At least four points of clear rows must separate the caption's last ink from the icon's
        // top.
        EXPECT_GE(foot.iconTop - foot.captionBottom, 4 * scale) << "the caption touches the icon";

        const json caption = entry.value("caption", json::array());
        // Pictures under 400 points tall must list their caption lines. The lines of ink found
        // must then match that list's length.
        if (entry["size"][1].get<double>() < 400) {
            EXPECT_FALSE(caption.empty()) << "no caption lines";
        }
        if (caption.empty()) continue;
        EXPECT_EQ(foot.captionLines, caption.size());
        for (size_t i = 0; i < caption.size(); ++i) {
            const std::string line = caption[i].get<std::string>();
            // Each line holds as many opening as closing full-width quotes, so no quote is split
            // across lines.
            EXPECT_EQ(occurrences(line, "“"), occurrences(line, "”")) << line;
            const std::string comma = "，";
            if (i + 1 < caption.size()) {
                // Every line but the last must end with a full-width comma.
                EXPECT_TRUE(line.ends_with(comma)) << line;
            }
        }
    }
    // Exactly four pictures in the manifest carry this art tag.
    EXPECT_EQ(checked, 4u);
}

TEST(Bundle, StringsTablesTranslateEveryKeyTheAppAndSdkUse) {
    core::Bundle bundle(bundleDir());
    std::vector<std::string> appKeys = {
        "NoPush",     "Over60s",          "NoOver01s", "NoClickToStop",     "IsTurning", "NoNetwork",
        "AlertTitle", "AlertOKButton",    "NoWX",      "NoSupportWX",       "NoQQ",      "NoSupportQQ",
        "ShareTitle", "Sharedescription", "GoodTitle", "GoodContent",       "GoodNO",    "GoodOK",
        "useVoice",   "myVoice",          "NO_Update", "GetCoin_StateTitle"};
    appKeys.push_back("UploadFailed");
    for (int s = 0; s < 3; ++s)
        appKeys.push_back("section" + std::to_string(s));
    for (int row = 0; row < 3; ++row)
        appKeys.push_back("section0-row" + std::to_string(row));
    for (int row = 0; row < 5; ++row)
        appKeys.push_back("section1-row" + std::to_string(row));
    // Each translation must differ from its key and must not be empty.
    for (const auto& key : appKeys) {
        std::string text = bundle.localizedString(key);
        EXPECT_NE(text, key) << key;
        EXPECT_FALSE(text.empty()) << key;
    }
    for (const auto& key : {"SDK_WARN", "SDK_CONFIG_UNVALID", "SDK_CONFIG_NO_USR", "SDK_ALERT_CANCELBTN",
                            "SDK_SELFAD_JUMP_DEFAULT", "SDK_SELFAD_CLOSE_DEFAULT"}) {
        // The SDK's keys are looked up in their own strings table.
        std::string text = bundle.localizedString(key, "TolvekSDKLocalize");
        EXPECT_NE(text, key) << key;
        EXPECT_FALSE(text.empty()) << key;
    }
    // The library cuts this text's length off voice paths: it must cut nothing.
    EXPECT_EQ(bundle.localizedString("AllFilePath"), "");
}

TEST(Bundle, SdkConfigurationHasEveryKeyTheSdkReads) {
    auto config = core::Plist::readFile(pathOf("TolvekSDKConfig.plist"));
    ASSERT_TRUE(config.has_value());
    // Every listed key, in this nested section and the ones below, must be present as a string.
    for (const char* key : {"app_Key", "appSerect", "usr", "activeKey", "debug"})
        EXPECT_TRUE((*config)["sdk_info"][key].is_string()) << key;
    EXPECT_TRUE((*config)["AppInfo"]["channel"].is_string());
    EXPECT_TRUE((*config)["AppInfo"]["itunes_id"].is_string());
    EXPECT_TRUE((*config)["VideoAds"]["Vungle"]["appid"].is_string());
    EXPECT_TRUE((*config)["VideoAds"]["UnityAds"]["GameID"].is_string());
}

} // namespace
