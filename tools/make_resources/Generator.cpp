/*
 * Builds each resource listed in the manifest's "resources" object and writes it under the bundle
 * folder. run filters the keys and passes each entry to make, which picks a builder by the entry's
 * "kind". The builders produce cairo drawings saved as PNG or JPEG, multi-frame character GIFs,
 * synthesized scene and intro sounds, voice-pack archives and text files. Voice packs come from
 * the voicePacks() table, matched by the number at the start of a file name. Their URLs are built
 * by serverBase from the bundle's Settings.json as it exists at run time. Single files go through
 * writeFile, while archives are written by writeZip.
 */
#include "tools/make_resources/Generator.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <map>

#include "tools/make_resources/Art.h"
#include "tools/make_resources/AudioFiles.h"
#include "tools/make_resources/Faces.h"
#include "tools/make_resources/GifWriter.h"
#include "tools/make_resources/Icons.h"
#include "tools/make_resources/ImageFiles.h"
#include "tools/make_resources/Paint.h"
#include "tools/make_resources/SceneSounds.h"
#include "tools/make_resources/TextResources.h"
#include "tools/make_resources/VoiceEffects.h"
#include "tools/make_resources/ZipWriter.h"

namespace mkres {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

constexpr int kAudioRate = 22050;
constexpr double kSceneSeconds = 62.0; // a scene is cut to at most 60 s plus one
constexpr int kGifDelay = 12;          // centiseconds, the rate the animation view plays at
const char* kPackFolder = "wechatQuorelle_voice_v5";

// Pixels per point; 2 when the entry has no "scale".
double entryScale(const json& entry) {
    return entry.value("scale", 2.0);
}

// Uses "size" only when it is an array of exactly two numbers. For example, [120, 40] gives 120 x
// 40, while a missing value, a string or a three-element array falls back to w x h.
std::pair<double, double> entrySize(const json& entry, double w, double h) {
    auto it = entry.find("size");
    if (it != entry.end() && it->is_array() && it->size() == 2 && (*it)[0].is_number() &&
        (*it)[1].is_number())
        return {(*it)[0].get<double>(), (*it)[1].get<double>()};
    return {w, h};
}

std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// Byte-wise xor-then-multiply hash. Its result is fixed by this code alone, so the per-voice seeds
// stay the same between runs and builds.
uint64_t fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// Linear search of the pack table; returns null when no pack has this id.
const VoicePackDef* packById(int id) {
    for (const auto& p : voicePacks())
        if (p.id == id) return &p;
    return nullptr;
}

// Pack number of "3.zip" / "3.zip.jpg"; 0 when the name is not a pack file.
int packNumber(const std::string& name) {
    // stoi reads the leading digits of the text before the first ".zip", so "12.zip" gives 12. A
    // name with anything before the digits, such as a folder, makes stoi throw and gives 0, and so
    // does a number too large for int.
    size_t dot = name.find(".zip");
    if (dot == std::string::npos || dot == 0) return 0;
    try {
        return std::stoi(name.substr(0, dot));
    } catch (...) {
        return 0;
    }
}

void drawCover(cairo_t* cr, double w, double h, const VoicePackDef& pack) {
    // A rounded card filled with the pack's two-colour gradient, then a white disc behind the pack
    // icon, then the pack name near the bottom.
    roundedRect(cr, 0, 0, w, h, w * 0.12);
    fillGradient(cr, cairo_pattern_create_linear(0, 0, w, h), hex(pack.colorTop), hex(pack.colorBottom));
    circle(cr, w / 2, h * 0.4, w * 0.27);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_fill(cr);
    drawIcon(cr, pack.icon, w / 2, h * 0.4, w * 0.38, hex(pack.colorBottom));
    centredText(cr, pack.name, w / 2, h * 0.83, {w * 0.15, true, {1, 1, 1}, 1, true, hex(0x3B2A20)});
}

void drawVoiceIcon(cairo_t* cr, double w, double h, const VoicePackDef& pack, const VoiceDef& voice) {
    // The circle is inset by 1 point so its edge is not cut off by the canvas. The radial
    // gradient's highlight sits up and left of centre, and the white icon is 62% of the width.
    circle(cr, w / 2, h / 2, w / 2 - 1);
    fillGradient(cr, cairo_pattern_create_radial(w * 0.35, h * 0.3, 1, w / 2, h / 2, w / 2),
                 hex(pack.colorTop), hex(pack.colorBottom));
    drawIcon(cr, voice.icon, w / 2, h / 2, w * 0.62, {1, 1, 1});
}

std::vector<uint8_t> render(double w, double h, double scale, const std::function<void(cairo_t*)>& draw) {
    // Draws into a fresh surface, encodes it as PNG and destroys the surface.
    cairo_surface_t* s = renderSurface(w, h, scale, draw);
    auto bytes = pngBytes(s);
    cairo_surface_destroy(s);
    return bytes;
}

} // namespace

Generator::Generator(fs::path bundle, json manifest)
    : bundle_(std::move(bundle)), manifest_(std::move(manifest)) {}

bool Generator::run(const std::string& filter) {
    const json& resources = manifest_["resources"];
    if (!resources.is_object()) {
        std::cerr << "make-resources: manifest has no \"resources\" object\n";
        return false;
    }
    bool ok = true;
    // An empty filter builds every entry; otherwise only keys that contain it are built. Failures
    // are reported and the loop goes on, so one bad entry does not stop the rest, but the result
    // becomes false.
    for (auto it = resources.begin(); it != resources.end(); ++it) {
        if (!filter.empty() && it.key().find(filter) == std::string::npos) continue;
        if (!make(it.key(), it.value())) {
            std::cerr << "make-resources: failed: " << it.key() << "\n";
            ok = false;
        }
    }
    return ok;
}

bool Generator::make(const std::string& name, const json& entry) {
    std::string kind = entry.value("kind", std::string());
    // The json, strings and plist kinds also match on the file name, so an entry of those kinds
    // with any other name reaches the error at the end.
    if (kind == "image") return writeFile(name, image(entry));
    if (kind == "gif") return writeFile(name, gif(entry));
    if (kind == "jpg") return writeFile(name, cover(name, entry));
    if (kind == "mp3") return writeFile(name, sceneSound(name));
    if (kind == "caf") return writeFile(name, introSound());
    if (kind == "zip") return voicePack(name);
    if (kind == "json" && fs::path(name).filename() == "voice_pkgs.json") return writeText(name, packIndex());
    if (kind == "strings" && fs::path(name).filename() == "Localizable.strings")
        return writeText(name, localizableStrings());
    if (kind == "strings" && fs::path(name).filename() == "TolvekSDKLocalize.strings")
        return writeText(name, sdkLocalizeStrings());
    if (kind == "plist" && fs::path(name).filename() == "TolvekSDKConfig.plist")
        return writeText(name, sdkConfigPlist());
    // Kinds made by hand (layouts, settings) are only checked, not generated.
    if (kind == "nib" || kind == "file") return true;
    std::cerr << "make-resources: no generator for " << name << " (kind \"" << kind << "\")\n";
    return false;
}

bool Generator::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    // An empty result counts as failure; this is how builders such as sceneSound signal a name
    // they do not know. Bytes go to name.tmp and are then renamed into place, so a failed write
    // does not replace an earlier file at the final path.
    if (bytes.empty()) return false;
    fs::path path = bundle_ / fs::u8path(name);
    std::error_code ec;
    // A failure here is not checked directly; it shows up when the file cannot be opened.
    fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) return false;
    }
    fs::rename(tmp, path, ec);
    if (ec) return false;
    std::cout << "  " << name << " (" << bytes.size() << " bytes)\n";
    return true;
}

bool Generator::writeText(const std::string& name, const std::string& text) {
    return writeFile(name, bytesOf(text));
}

std::vector<uint8_t> Generator::image(const json& entry) {
    // 60 x 60 points unless the entry gives a size.
    auto [w, h] = entrySize(entry, 60, 60);
    return render(w, h, entryScale(entry), [&](cairo_t* cr) { drawArt(cr, w, h, entry); });
}

std::vector<uint8_t> Generator::gif(const json& entry) {
    // The default canvas fits the 254-point-high face area that drawFaceFrame lays out.
    auto [w, h] = entrySize(entry, 260, 254);
    std::string face = entry.value("face", std::string("默认"));
    bool talking = entry.value("motion", std::string()) == "talk";
    // Idle: eyes open, then a blink; talking: the mouth opens and closes.
    static const double blinkSteps[] = {0, 0, 0, 0, 0, 0.6, 1, 0.5};
    static const double mouthSteps[] = {0.15, 0.6, 1.0, 0.45, 0.85, 0.3};
    std::vector<RgbaFrame> frames;
    int count = talking ? 6 : 8;
    for (int i = 0; i < count; ++i) {
        double blink = talking ? (i == 3 ? 0.3 : 0) : blinkSteps[i];
        double mouth = talking ? mouthSteps[i] : 0;
        // Talking frames bounce +1, -2, +1 and so on. Idle frames follow one sine cycle of 1.5
        // points; for example, frame 2 of 8 is sin(pi/2) * 1.5 = 1.5.
        double bob = talking ? (i % 2 ? -2 : 1) : std::sin(i * 2 * M_PI / count) * 1.5;
        cairo_surface_t* s = renderSurface(
            w, h, entryScale(entry), [&](cairo_t* cr) { drawFaceFrame(cr, face, w, h, blink, mouth, bob); });
        // The frame is taken from the surface before the surface is destroyed.
        frames.push_back(frameOf(s));
        cairo_surface_destroy(s);
    }
    // At 12 centiseconds per frame, the idle loop lasts 0.96 s and the talking loop 0.72 s.
    return GifWriter::encode(frames, kGifDelay);
}

std::vector<uint8_t> Generator::cover(const std::string& name, const json& entry) {
    auto [w, h] = entrySize(entry, 100, 100);
    // A name such as "3.zip.jpg" gets the cover of pack 3; any other jpg falls back to the
    // manifest's art.
    const VoicePackDef* pack = packById(packNumber(name));
    cairo_surface_t* s = renderSurface(w, h, entryScale(entry), [&](cairo_t* cr) {
        if (pack)
            drawCover(cr, w, h, *pack);
        else
            drawArt(cr, w, h, entry);
    });
    auto bytes = jpegBytes(s, 85);
    cairo_surface_destroy(s);
    return bytes;
}

std::vector<uint8_t> Generator::sceneSound(const std::string& name) {
    static const std::map<std::string, std::string> scenes = {
        {"maluBG.mp3", "street"}, {"chaoshiBG.mp3", "supermarket"}, {"cantingBG.mp3", "restaurant"},
        {"rainBG.mp3", "rain"},   {"yanchanghuiBG.mp3", "concert"}, {"vedioBG.mp3", "radio"},
    };
    // Only the six file names listed have a scene. Any other name returns no bytes, and writeFile
    // then reports failure.
    auto it = scenes.find(fs::path(name).filename().string());
    if (it == scenes.end()) return {};
    Stereo st = makeScene(it->second, kAudioRate, kSceneSeconds);
    // 62 s of stereo at 22050 Hz, encoded at 32 kbps.
    return encodeMp3(st.interleaved(), kAudioRate, 2, 32);
}

std::vector<uint8_t> Generator::introSound() {
    // A cheerful "ta-da": rising bells over a soft boing.
    Signal s(kAudioRate, 1.5);
    // Four ascending notes start 0.09 s apart, at 0, 0.09, 0.18 and 0.27 s. The last one plays at
    // full level and the others at 0.7.
    const double notes[] = {523.3, 659.3, 784.0, 1046.5};
    for (int i = 0; i < 4; ++i) {
        double f = notes[i];
        Signal n = tone(
            kAudioRate, 0.9, [=](double) { return f; }, Wave::Triangle,
            [](double t) { return attackDecay(t, 0.004, 0.25); });
        addAt(s, n, i * 0.09, i == 3 ? 1.0 : 0.7);
    }
    // The pitch starts at 150 Hz plus a wobble of 9 cycles a second, whose depth decays from 60 Hz
    // by e^-4t. The tone enters at 0.36 s.
    Signal boing = tone(
        kAudioRate, 0.8, [](double t) { return 150 + 60 * std::exp(-t * 4) * std::sin(t * 2 * M_PI * 9); },
        Wave::Sine, [](double t) { return attackDecay(t, 0.005, 0.3); });
    addAt(s, boing, 0.36, 0.8);
    // The mix is scaled to a 0.8 peak after all parts are added, then shaped by fadeInOut over its
    // 1.5 s.
    normalize(s, 0.8);
    gain(s, [](double t) { return fadeInOut(t, 1.5, 0.01); });
    return encodeCaf(s.s, kAudioRate, 1);
}

std::string Generator::serverBase() const {
    // The voice-pack prefix of the deployment settings, when the bundle has them: the
    // voice-pack store replaces exactly this text with its data folder.
    std::ifstream in(bundle_ / "Settings.json");
    // Parsing with exceptions off yields a discarded value for a missing or broken file. That
    // value fails is_object, so every key then reads as empty.
    json settings = json::parse(in, nullptr, false);
    auto text = [&](const char* key) -> std::string {
        // Keys are looked up whole at the top level: "voicePackServer.base" is a single key
        // containing a dot, not a nested path.
        if (settings.is_object() && settings.contains(key) && settings[key].is_string())
            return settings[key].get<std::string>();
        return {};
    };
    // Trailing slashes are removed so that joining with "/" never doubles them; "base//" becomes
    // "base".
    auto trimmed = [](std::string s) {
        while (!s.empty() && s.back() == '/')
            s.pop_back();
        return s;
    };
    std::string base = trimmed(text("voicePackServer.base"));
    if (!base.empty()) return base;
    std::string server = trimmed(text("fileServer.base"));
    // Without a voice-pack base, the file-server base (or a built-in host) is used, followed by
    // the fixed pack folder name.
    return (server.empty() ? std::string("http://files.velnorit.invalid") : server) + "/" + kPackFolder;
}

std::string Generator::packIndex() {
    // One entry per pack, in table order, with sortOrder equal to the id. The cover and archive
    // URLs use the "<id>.zip.jpg" and "<id>.zip" names that cover and voicePack resolve through
    // packNumber.
    json index = json::array();
    std::string base = serverBase();
    for (const auto& pack : voicePacks()) {
        std::string n = std::to_string(pack.id);
        index.push_back({{"id", pack.id},
                         {"name", pack.name},
                         {"sortOrder", pack.id},
                         {"cover", base + "/" + n + ".zip.jpg"},
                         {"downloadUrl", base + "/" + n + ".zip"}});
    }
    return index.dump(1) + "\n";
}

bool Generator::voicePack(const std::string& name) {
    const VoicePackDef* pack = packById(packNumber(name));
    if (!pack) return false;
    // Voice URLs inside the archive point under a folder named after the pack id.
    std::string base = serverBase() + "/" + std::to_string(pack->id);
    json voices = json::array();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const auto& voice : pack->voices) {
        // Each voice has its own seed, so editing one voice leaves the others unchanged.
        Random rnd(uint64_t(pack->id) * 1000003 + fnv1a(voice.file));
        Signal sound = voice.make(kAudioRate, rnd);
        // Each voice yields a mono 32 kbps MP3 and an 80 x 80 icon at scale 1, both named after
        // the voice's file name.
        files.push_back({voice.file + ".mp3", encodeMp3(sound.s, kAudioRate, 1, 32)});
        files.push_back({voice.file + ".png",
                         render(80, 80, 1, [&](cairo_t* cr) { drawVoiceIcon(cr, 80, 80, *pack, voice); })});
        voices.push_back({{"name", voice.name},
                          {"image", base + "/" + voice.file + ".png"},
                          {"mp3", base + "/" + voice.file + ".mp3"}});
    }
    json list = json::array({json{{"id", pack->id}, {"title", pack->name}, {"voices", voices}}});
    std::string text = list.dump(1) + "\n";
    // voice.json goes first in the archive, ahead of the sound and icon files.
    files.insert(files.begin(), {"voice.json", bytesOf(text)});
    fs::path path = bundle_ / name;
    // The archive is written straight to its final path, without a temporary file.
    if (!writeZip(path.string(), files)) return false;
    std::cout << "  " << name << " (" << fs::file_size(path) << " bytes)\n";
    return true;
}

} // namespace mkres
