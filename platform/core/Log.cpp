/*
 * Keeps the threshold and an optional sink in one shared State guarded by a mutex. write drops a
 * message below the threshold, then hands it to the sink or prints it to stderr, all under the
 * lock, so lines printed here never interleave; announce always prints to stderr. The threshold
 * starts from the environment, and reset reads it again. safeText stands apart: it turns outside
 * text into one escaped, capped line.
 */
#include "platform/core/Log.h"

#include "platform/core/Utf8.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace core {

namespace {

// The match is exact and case-sensitive, so "DEBUG" or an unknown word gives Info.
Log::Level levelFromEnvironment() {
    const char* env = std::getenv("VELNORIT_LOG_LEVEL");
    if (!env) return Log::Level::Info;
    for (auto l : {Log::Level::Debug, Log::Level::Info, Log::Level::Warn, Log::Level::Error})
        if (std::strcmp(env, Log::name(l)) == 0) return l;
    return Log::Level::Info;
}

struct State {
    std::mutex mutex;
    Log::Level level = levelFromEnvironment();
    Log::Sink sink;
};

State& state() {
    // Never destroyed: workers still log while the process exits.
    static auto* s = new State();
    return *s;
}

} // namespace

void Log::reset() {
    std::lock_guard lock(state().mutex);
    state().level = levelFromEnvironment();
    state().sink = nullptr;
}

const char* Log::name(Level level) {
    switch (level) {
    case Level::Debug:
        return "debug";
    case Level::Info:
        return "info";
    case Level::Warn:
        return "warn";
    case Level::Error:
        return "error";
    }
    return "info";
}

// The sink runs under the lock; since the mutex is not recursive, a sink that logs would block on
// it.
void Log::write(Level level, std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (level < s.level) return;
    if (s.sink) {
        s.sink(level, std::string(text));
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", name(level), static_cast<int>(text.size()), text.data());
}

void Log::announce(Level level, std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // The stderr line is printed whatever the threshold; only the copy sent to the sink is
    // filtered.
    if (s.sink && level >= s.level) s.sink(level, std::string(text));
    std::fprintf(stderr, "[%s] %.*s\n", name(level), static_cast<int>(text.size()), text.data());
}

namespace {

// Characters that steer a terminal or reorder the text around them:
// C0 and C1 controls, DEL, and every bidirectional formatting character
// (the marks, embeddings, overrides and isolates).
bool isSteering(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x061C || point == 0x200E ||
           point == 0x200F || (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

} // namespace

// Works one character at a time and escapes as it goes. maxBytes limits the escaped output, and
// "..." is added after it, so a cut line can be 3 bytes longer: with maxBytes 4, "abcdef" gives
// "abcd...".
std::string Log::safeText(std::string_view text, size_t maxBytes) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        char32_t point = 0;
        size_t used = Utf8::characterAt(text, i, point);
        std::string piece;
        if (used == 0) {
            // A byte that starts no character (a C1 control in an 8-bit terminal, say).
            auto c = static_cast<unsigned char>(text[i]);
            piece = {'\\', 'x', hex[c >> 4], hex[c & 0xF]};
            used = 1;
        } else if (point == '\n') {
            piece = "\\n";
        } else if (point == '\r') {
            piece = "\\r";
        } else if (point == '\t') {
            piece = "\\t";
        } else if (point < 0x80 && isSteering(point)) {
            piece = {'\\', 'x', hex[point >> 4], hex[point & 0xF]};
        } else if (isSteering(point)) {
            piece = {'\\',
                     'u',
                     hex[(point >> 12) & 0xF],
                     hex[(point >> 8) & 0xF],
                     hex[(point >> 4) & 0xF],
                     hex[point & 0xF]};
        } else {
            // A character's UTF-8 bytes stay together, so a cut never splits one.
            piece = text.substr(i, used);
        }
        // Stops before a piece that would overflow, so an escape is never split.
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
        i += used;
    }
    if (i < text.size()) out += "...";
    return out;
}

void Log::setLevel(Level level) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.level = level;
}

Log::Level Log::level() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.level;
}

void Log::setSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

} // namespace core
