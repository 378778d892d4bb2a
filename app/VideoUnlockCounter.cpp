#include "app/VideoUnlockCounter.h"

#include "platform/core/UserDefaults.h"

#include <algorithm>
#include <limits>

int64_t VideoUnlockCounter::value() {
    return core::UserDefaults::standardUserDefaults().integerForKey(kKey);
}

void VideoUnlockCounter::store(int64_t count) {
    core::UserDefaults::standardUserDefaults().setInteger(kKey, count);
}

int64_t VideoUnlockCounter::visiblePacks(int64_t counter, int64_t packs) {
    // A counter near the integer limit must not wrap when the free packs are added.
    int64_t unlocked =
        counter > std::numeric_limits<int64_t>::max() - kFreePacks ? packs : counter + kFreePacks;
    return std::max<int64_t>(0, std::min(unlocked, packs));
}
