/*
 * Holds the fault state in process-wide atomics: the operations counted, the count at which to
 * kill, and the bytes writes may still use. The environment is read once, by the first call that
 * needs it, so values set later through killAt, setSpaceLeft or reset are never overwritten by it.
 */
#include "platform/core/FileFaults.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>

namespace core {

namespace {

// All bits set means no limit on space.
constexpr uint64_t kUnlimited = ~uint64_t(0);

std::atomic<uint64_t> gCount{0};
std::atomic<uint64_t> gKillAt{0};
std::atomic<uint64_t> gSpaceLeft{kUnlimited};
std::once_flag gEnvironmentRead;

std::optional<uint64_t> numberFrom(const char* name) {
    const char* text = std::getenv(name);
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 10);
    // strtoull would accept a sign and wrap a negative number, so a leading '-' is refused, as is
    // any trailing text.
    if (errno != 0 || *end != '\0' || text[0] == '-') return std::nullopt;
    return value;
}

void report() {
    std::fprintf(stderr, "file operations: %llu\n", static_cast<unsigned long long>(gCount.load()));
}

void readEnvironment() {
    std::call_once(gEnvironmentRead, [] {
        if (auto n = numberFrom("VELNORIT_FAULT_KILL_AT")) gKillAt = *n;
        if (auto bytes = numberFrom("VELNORIT_FAULT_SPACE")) gSpaceLeft = *bytes;
        if (numberFrom("VELNORIT_FAULT_REPORT").value_or(0) != 0) std::atexit(report);
    });
}

// Takes `bytes` from the space left; false when they do not fit.
bool take(uint64_t bytes) {
    uint64_t left = gSpaceLeft.load();
    // On a failed exchange left holds the fresh value and is checked again, so concurrent writes
    // never take more than is left.
    do {
        if (left == kUnlimited) return true;
        if (bytes > left) return false;
    } while (!gSpaceLeft.compare_exchange_weak(left, left - bytes));
    return true;
}

} // namespace

bool FileFaults::allow(Op op, size_t bytes) {
    readEnvironment();
    const uint64_t n = ++gCount;
    const uint64_t killAt = gKillAt.load();
    // With a kill point of 13, operations 11 and 12 go ahead and the process dies before the 13th
    // is done.
    if (killAt != 0 && n >= killAt) ::kill(::getpid(), SIGKILL);
    if (op == Op::Write && !take(bytes)) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

void FileFaults::killAt(uint64_t n) {
    readEnvironment();
    // Counted from the current total: after 10 operations, killAt(3) stores 13, so the third
    // operation from now never happens.
    gKillAt = n == 0 ? 0 : gCount.load() + n;
}

void FileFaults::setSpaceLeft(std::optional<uint64_t> bytes) {
    readEnvironment();
    gSpaceLeft = bytes.value_or(kUnlimited);
}

uint64_t FileFaults::operations() {
    return gCount.load();
}

void FileFaults::reset() {
    readEnvironment();
    gCount = 0;
    gKillAt = 0;
    gSpaceLeft = kUnlimited;
}

} // namespace core
