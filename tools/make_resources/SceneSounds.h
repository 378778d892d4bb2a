#pragma once
#include <string>

#include "tools/make_resources/Synth.h"

namespace mkres {

// Background ambience of a recorder scene: "street", "supermarket", "restaurant", "rain",
// "concert" or "radio".
Stereo makeScene(const std::string& scene, int rate, double seconds);

} // namespace mkres
