#pragma once

#include "app/TransformSettings.h"

#include <string>
#include <string_view>
#include <vector>

// The 14 voice presets of the recorder screen: 1-7 transform presets, 8-13
// scene presets (a background sound mixed under the voice), 14 the custom one.
class VoicePreset {
  public:
    static constexpr int kCount = 14;

    struct Entry {
        const char* button;     // outlet of the preset's button (its tag is k)
        const char* idleGif;    // "" when none
        const char* talkingGif; // "" when none
        const char* speed;      // stored triple, as texts
        const char* tone;
        const char* third;
        const char* backgroundWord;
        const char* sceneSound; // "" outside 8-13
        bool speedIsFraction;   // the stored speed is a fraction of tempo change
    };

    static bool isValid(int k) { return k >= 1 && k <= kCount; }
    static bool isTransform(int k) { return k >= 1 && k <= 7; }
    static bool isScene(int k) { return k >= 8 && k <= 13; }
    static bool isCustom(int k) { return k == kCount; }
    // Entry of preset k (1-14); k outside that range gives preset 1.
    static const Entry& entry(int k);

    // The screen's tables: numArray (3 per preset), gifArray, normalGifArray, bgArray.
    static std::vector<std::string> numArray();
    static std::vector<std::string> gifArray();
    static std::vector<std::string> normalGifArray();
    static std::vector<std::string> bgArray();

    // String-to-integer reading: leading blanks, an optional sign, then digits
    // up to the first other character; 0 when there are none.
    static int intValue(std::string_view text);
    // Floating-point reading of the same kind; 0 when there is no number.
    static double floatValue(std::string_view text);

    // Settings of a transform preset's stored triple (selecting preset k).
    static TransformSettings storedSettings(int k);
    // Settings of the custom panel's three value labels.
    static TransformSettings customSettings(std::string_view speedLabel, std::string_view toneLabel,
                                            std::string_view thirdLabel);
};
