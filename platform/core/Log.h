#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace core {

// The process log: one line per message on stderr, "[level] text". Messages
// below the threshold are dropped. Tests install a sink to read the lines
// instead of (not in addition to) stderr; a sink must not log itself.
// Safe from any thread.
class Log {
  public:
    enum class Level { Debug = 0, Info, Warn, Error };
    using Sink = std::function<void(Level, const std::string&)>;

    static void debug(std::string_view text) { write(Level::Debug, text); }
    static void info(std::string_view text) { write(Level::Info, text); }
    static void warn(std::string_view text) { write(Level::Warn, text); }
    static void error(std::string_view text) { write(Level::Error, text); }
    static void write(Level level, std::string_view text);

    // Default Info; env VELNORIT_LOG_LEVEL (debug/info/warn/error) sets the start value.
    static void setLevel(Level level);
    static Level level();
    // An empty sink puts stderr back.
    static void setSink(Sink sink);
    static const char* name(Level level);
};

} // namespace core
