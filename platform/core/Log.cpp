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
    static State s;
    return s;
}

} // namespace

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
