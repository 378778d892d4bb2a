/*
 * Holds the fixed table of 14 presets, where preset k sits at index k - 1. From it come the column
 * lists the recorder screen indexes and the TransformSettings that a preset or the custom panel
 * yields. The stored values are texts, read by intValue and floatValue, which parse a leading
 * number and give 0 when there is none.
 */
#include "app/VoicePreset.h"

#include <cctype>
#include <charconv>
#include <climits>

namespace {

// clang-format off
const VoicePreset::Entry kPresets[VoicePreset::kCount] = {
    {"normalButton",    "默认",   "默认_嘴巴动",   "1",    "0",    "1",   "默认",   "",                  false},
    {"manButton",       "男人",   "男人_嘴巴动",   "1",    "-3.2", "1",   "默认",   "",                  false},
    {"womanButton",     "女人",   "女人_嘴巴动",   "1",    "4",    "0.8", "默认",   "",                  false},
    {"luoliButton",     "萝莉",   "萝莉_嘴巴动",   "1",    "7",    "0.9", "默认",   "",                  false},
    {"coolButton",      "型男",   "型男_嘴巴动",   "0.8",  "-2",   "1.1", "默认",   "",                  false},
    {"slowButton",      "慢的",   "慢的_嘴巴动",   "-0.3", "0",    "1",   "默认",   "",                  true},
    {"quickButton",     "快的",   "快的_嘴巴动",   "0.5",  "0",    "1",   "默认",   "",                  true},
    {"maluButton",      "默认",   "默认_嘴巴动",   "1",    "0",    "1",   "马路",   "maluBG.mp3",        false},
    {"markButton",      "默认",   "默认_嘴巴动",   "1",    "0",    "1",   "超市",   "chaoshiBG.mp3",     false},
    {"resturantButton", "餐厅",   "餐厅_嘴巴动",   "1",    "0",    "1",   "默认",   "cantingBG.mp3",     false},
    {"rainButton",      "下雨天", "下雨天_嘴巴动", "1",    "0",    "1",   "下雨天", "rainBG.mp3",        false},
    {"singButton",      "演唱会", "演唱会_嘴巴动", "1",    "0",    "1",   "默认",   "yanchanghuiBG.mp3", false},
    {"vedioButton",     "收音机", "收音机_嘴巴动", "1",    "0",    "1",   "默认",   "vedioBG.mp3",       false},
    {"customerButton",  "",       "",              "1",    "0",    "1",   "默认",   "",                  false},
};
// clang-format on

std::string_view skipBlanks(std::string_view s) {
    size_t i = 0;
    // The cast keeps bytes of UTF-8 text from reaching isspace as negative values, which it does
    // not accept.
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    return s.substr(i);
}

} // namespace

const VoicePreset::Entry& VoicePreset::entry(int k) {
    // Any k outside 1-14 falls back to index 0, preset 1.
    return kPresets[isValid(k) ? k - 1 : 0];
}

std::vector<std::string> VoicePreset::numArray() {
    std::vector<std::string> out;
    // Three texts per preset, so preset k's speed, tone and third sit at 3(k-1), 3(k-1)+1 and
    // 3(k-1)+2: 42 entries in all.
    for (const auto& p : kPresets)
        out.insert(out.end(), {p.speed, p.tone, p.third});
    return out;
}

std::vector<std::string> VoicePreset::gifArray() {
    std::vector<std::string> out;
    for (const auto& p : kPresets)
        out.emplace_back(p.talkingGif);
    return out;
}

std::vector<std::string> VoicePreset::normalGifArray() {
    std::vector<std::string> out;
    for (const auto& p : kPresets)
        out.emplace_back(p.idleGif);
    return out;
}

std::vector<std::string> VoicePreset::bgArray() {
    std::vector<std::string> out;
    // Only the scene presets contribute: six sounds, with preset k at index k - 8.
    for (int k = 8; k <= 13; ++k)
        out.emplace_back(kPresets[k - 1].sceneSound);
    return out;
}

int VoicePreset::intValue(std::string_view text) {
    std::string_view s = skipBlanks(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        // Stopping once v passes INT_MAX + 1 keeps the long long from overflowing on long digit
        // runs. It still lets "-2147483648" read exactly INT_MIN. For example, "  -12ab" reads
        // -12, and a lone "+" reads 0.
        if (v > static_cast<long long>(INT_MAX) + 1) break; // saturates below
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double VoicePreset::floatValue(std::string_view text) {
    std::string_view s = skipBlanks(text);
    // from_chars accepts neither leading blanks nor a '+' sign, so both are removed first; a '-'
    // it parses itself.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    (void)end;
    // Having no digits, or a value out of double's range, both set ec, and the result is then 0.
    return ec == std::errc() ? v : 0.0;
}

// The slow and quick presets scale a fraction to a percent: "-0.3" gives -30 and "0.5" gives 50.
TransformSettings VoicePreset::storedSettings(int k) {
    const Entry& p = entry(k);
    TransformSettings s;
    // Whole-number readings divided in integer arithmetic: "1" -> 0, "0.8" -> 0.
    s.speed = p.speedIsFraction ? static_cast<float>(floatValue(p.speed) * 100.0)
                                : static_cast<float>(intValue(p.speed) / 100);
    // Tone keeps only the integer part: "-3.2" reads -3 semitones.
    s.tone = intValue(p.tone);
    // Every stored third reads as 0 or 1, so this integer division gives 0 for every preset.
    s.zheng = static_cast<float>(intValue(p.third) / 100);
    return s;
}

TransformSettings VoicePreset::customSettings(std::string_view speedLabel, std::string_view toneLabel,
                                              std::string_view thirdLabel) {
    TransformSettings s;
    // Integer division here too: a label of "150" gives 1, while "50" gives 0.
    s.speed = static_cast<float>(intValue(speedLabel) / 100);
    s.tone = intValue(toneLabel);
    // Only the third label divides in floating point: "25" gives 0.25.
    s.zheng = static_cast<float>(floatValue(thirdLabel) / 100.0);
    return s;
}
