#include "platform/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace core {

namespace {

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
    if (s.sink && level >= s.level) s.sink(level, std::string(text));
    std::fprintf(stderr, "[%s] %.*s\n", name(level), static_cast<int>(text.size()), text.data());
}

std::string Log::safeText(std::string_view text, size_t maxBytes) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::string piece;
        size_t used = 1;
        if (c == '\n') {
            piece = "\\n";
        } else if (c == '\r') {
            piece = "\\r";
        } else if (c == '\t') {
            piece = "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            piece = {'\\', 'x', hex[c >> 4], hex[c & 0xF]};
        } else {
            // A character's UTF-8 bytes stay together, so a cut never splits one.
            while (used < 4 && i + used < text.size() &&
                   (static_cast<unsigned char>(text[i + used]) & 0xC0) == 0x80 && (c & 0xC0) == 0xC0)
                ++used;
            piece = text.substr(i, used);
        }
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
