/*
 * Reads outside JSON behind two cheap checks run before nlohmann parses anything: the byte cap,
 * then a bracket-depth scan that never recurses. readFile checks the file size, reads it and goes
 * through read, which goes through readFiltered, so every path shares those checks and the parse
 * with exceptions off.
 */
#include "platform/core/Json.h"

#include "platform/core/Files.h"

namespace core {

namespace {

void say(std::string* why, const char* reason) {
    if (why) *why = reason;
}

} // namespace

// Scans once and skips brackets inside strings; a backslash in a string skips the next byte, so an
// escaped quote does not end it. With limit 64 and 100 opening brackets it returns 65 and stops
// there.
int Json::depthOf(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            if (deepest > limit) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

std::optional<nlohmann::json> Json::read(std::string_view text, size_t maxBytes, std::string* why) {
    return readFiltered(text, nullptr, maxBytes, why);
}

std::optional<nlohmann::json> Json::readFiltered(std::string_view text,
                                                 const nlohmann::json::parser_callback_t& callback,
                                                 size_t maxBytes, std::string* why) {
    if (text.size() > maxBytes) {
        say(why, "JSON text larger than its cap");
        return std::nullopt;
    }
    if (depthOf(text) > kMaxDepth) {
        say(why, "JSON nested too deeply");
        return std::nullopt;
    }
    // With exceptions off, a parse error gives a discarded value instead of throwing.
    auto value = nlohmann::json::parse(text, callback, false);
    if (value.is_discarded()) {
        say(why, "not JSON");
        return std::nullopt;
    }
    return value;
}

std::string Json::write(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<nlohmann::json> Json::readFile(const std::filesystem::path& path, size_t maxBytes,
                                             std::string* why) {
    // Only a known size is checked here; when it is unknown the text is read anyway and read()
    // still applies the cap to it.
    auto size = Files::size(path);
    if (size && *size > maxBytes) {
        say(why, "JSON file larger than its cap");
        return std::nullopt;
    }
    auto text = Files::read(path);
    if (!text) {
        say(why, "unreadable file");
        return std::nullopt;
    }
    return read(*text, maxBytes, why);
}

const std::string* Json::textAt(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

} // namespace core
