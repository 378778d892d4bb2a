#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tools/make_resources/Synth.h"

namespace mkres {

struct VoiceDef {
    std::string file; // base file name inside the pack, ASCII
    std::string name; // shown title
    std::string icon; // icon drawn on its picture
    std::function<Signal(int rate, Random&)> make;
};

struct VoicePackDef {
    int id;
    std::string name;
    std::string icon;
    unsigned colorTop, colorBottom;
    std::vector<VoiceDef> voices;
};

// The seven funny-voice packs of the bundle, every voice synthesized.
const std::vector<VoicePackDef>& voicePacks();

} // namespace mkres
