/*
 * Draws, seeding and swapping the test source all run under one mutex. That mutex and the function
 * are heap-allocated and never deleted, so they outlive static destruction.
 */
#include "TolvekSDK/TolvekSDKRandom.h"
#include <cstdlib>
#include <mutex>

namespace {

std::mutex& sourceMutex() {
    static auto* m = new std::mutex;
    return *m;
}

std::function<long()>& testSource() {
    static auto* s = new std::function<long()>;
    return *s;
}

} // namespace

void TolvekSDKRandom::seed(unsigned seed) {
    std::lock_guard lock(sourceMutex());
    srandom(seed);
}

long TolvekSDKRandom::next() {
    std::lock_guard lock(sourceMutex());
    return testSource() ? testSource()() : random();
}

void TolvekSDKRandom::setSourceForTesting(std::function<long()> source) {
    std::lock_guard lock(sourceMutex());
    testSource() = std::move(source);
}
