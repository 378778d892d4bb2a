#pragma once

#include <cstdint>

// How many rewarded videos ended with their reward: the user-defaults integer
// "com.corvantis.velnorit.VideoUnlock" (0 when absent). Each unlocks one more
// voice pack in the library, beyond the four usable from the start.
class VideoUnlockCounter {
  public:
    static constexpr const char* kKey = "com.corvantis.velnorit.VideoUnlock";
    static constexpr int64_t kFreePacks = 4;

    static int64_t value();
    static void store(int64_t count);
    // The packs the library shows: min(counter + 4, packs); never negative.
    static int64_t visiblePacks(int64_t counter, int64_t packs);
};
