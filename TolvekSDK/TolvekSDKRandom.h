#pragma once
#include <functional>

// The SDK's one source of random draws: the C library's random(), seeded
// once per process by the ad-server client. The ad-server client's draws and
// the video module's choice of network both take from it, so a test can give
// one sequence for all of them.
class TolvekSDKRandom {
  public:
    // srandom(seed).
    static void seed(unsigned seed);
    // The next draw: random(), or the test's source when one is set.
    static long next();
    // Replaces random() for tests; an empty function restores it.
    static void setSourceForTesting(std::function<long()> source);
};
