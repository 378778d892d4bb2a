#pragma once

#include <cstddef>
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
    // Writes to the log and, even when a sink takes the log, to stderr: for
    // what the person running the program must see (a broken settings file).
    static void announce(Level level, std::string_view text);

    // Text from outside the process (a server's message, a key from a reply)
    // made fit for one log line: control characters escaped ("\n", "\x1b",
    // C1 controls and bidirectional marks, overrides and isolates as
    // "\u0085", "\u200f", "\u202e"), bytes that are no UTF-8 character as
    // "\xff", cut to `maxBytes` at a character boundary with "..." after
    // the cut.
    static constexpr size_t kMaxOutsideBytes = 512;
    static std::string safeText(std::string_view text, size_t maxBytes = kMaxOutsideBytes);

    // Default Info; env VELNORIT_LOG_LEVEL (debug/info/warn/error) sets the start value.
    static void setLevel(Level level);
    static Level level();
    // An empty sink puts stderr back.
    static void setSink(Sink sink);
    // The level from the environment and no sink, as at start.
    static void reset();
    static const char* name(Level level);
};

} // namespace core
