/*
 * Parses host scripts line by line into ScriptCommand values, collecting one error per bad line
 * instead of stopping at the first. tokenize splits each line into bare words and quoted texts,
 * with escapes resolved. parseLine then looks up the command word and checks the word count. It
 * hands the arguments to small parsers for targets, seconds, directions, screenshot names and
 * answers. scriptQuoted and ScriptTarget::describe write values back in script form, so the
 * runner's messages echo what a script would say.
 */
#include "shell/ScriptParser.h"

#include "platform/core/UrlOpener.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

namespace {

struct Token {
    // Records whether the token came from quotes. A quoted "tap" is then not the command, and a
    // quoted "#5" is a text target rather than a tag.
    std::string text;
    bool quoted = false;
};

// What the character after a backslash in a quoted text stands for; false
// for one that is no escape.
bool unescape(char c, std::string& out) {
    // Only these four letters are escapes. Any other character after a backslash makes tokenize
    // fail.
    static const std::map<char, char> escapes = {{'n', '\n'}, {'t', '\t'}, {'\\', '\\'}, {'"', '"'}};
    auto it = escapes.find(c);
    if (it == escapes.end()) return false;
    out += it->second;
    return true;
}

// Splits a line into words and "quoted texts"; nullopt with `error` set on a
// bad quote or escape.
std::optional<std::vector<Token>> tokenize(const std::string& line, std::string& error) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // Spaces, tabs and carriage returns separate tokens, so the \r of a CRLF line ending is
        // ignored.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        Token t;
        if (c == '"') {
            t.quoted = true;
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                // A backslash as the very last character is not an escape. It is kept as text, and
                // the quote is then reported as unterminated.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    if (!unescape(line[++i], t.text)) {
                        error = std::string("bad escape '\\") + line[i] + "' (\\n, \\t, \\\\ or \\\")";
                        return std::nullopt;
                    }
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    t.text += line[i];
                }
            }
            if (!closed) {
                error = "unterminated quote";
                return std::nullopt;
            }
            // A closing quote must end its token: "a"b is refused, while "a" "b" gives two tokens.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                error = "text after closing quote";
                return std::nullopt;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                // A quote may only begin a token, so ab"c" is an error rather than one joined
                // word.
                if (line[i] == '"') {
                    error = "quote inside a word";
                    return std::nullopt;
                }
                t.text += line[i++];
            }
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

bool parseTarget(const Token& t, ScriptTarget& target, std::string& error) {
    if (t.quoted) {
        // An empty quoted text names no view and is refused.
        if (t.text.empty()) {
            error = "empty text target";
            return false;
        }
        target = {ScriptTarget::Kind::Text, t.text, 0};
        return true;
    }
    static const std::pair<std::string, ScriptTarget::Kind> prefixes[] = {
        {"action", ScriptTarget::Kind::Action}, {"image", ScriptTarget::Kind::Image}};
    for (const auto& [word, kind] : prefixes) {
        // rfind at position 0 tests for a prefix. For example, action:save: gives an Action target
        // named "save:", and image:btn gives an Image target named "btn".
        if (t.text.rfind(word + ":", 0) != 0) continue;
        if (t.text.size() == word.size() + 1) {
            error = "empty " + word + " in '" + t.text + "'";
            return false;
        }
        target = {kind, t.text.substr(word.size() + 1), 0};
        return true;
    }
    // An unquoted token always holds at least one character, so the first one can be read.
    if (t.text[0] == '#') {
        const char* digits = t.text.c_str() + 1;
        char* end = nullptr;
        errno = 0;
        long tag = std::strtol(digits, &end, 10);
        // Refuses "#" alone, trailing characters as in "#5a", overflow, and values outside 32-bit
        // int. strtol accepts a sign, so "#-3" is tag -3.
        if (*digits == '\0' || *end != '\0' || errno == ERANGE || tag < INT32_MIN || tag > INT32_MAX) {
            error = "bad tag '" + t.text + "'";
            return false;
        }
        target = {ScriptTarget::Kind::Tag, "", static_cast<int>(tag)};
        return true;
    }
    // Any other word is an outlet name, taken as written.
    target = {ScriptTarget::Kind::Outlet, t.text, 0};
    return true;
}

bool parseSeconds(const Token& t, double& seconds, std::string& error) {
    char* end = nullptr;
    // A quoted token is never a number. Its strtod call is skipped, and the t.quoted test comes
    // first, so `end` is never read for it.
    double v = t.quoted ? NAN : std::strtod(t.text.c_str(), &end);
    // strtod accepts forms such as 1.5 and 2e1. inf and nan fail isfinite and negatives fail the
    // sign test, so 0 is the smallest value allowed.
    if (t.quoted || t.text.empty() || *end != '\0' || !std::isfinite(v) || v < 0) {
        error = "bad seconds '" + t.text + "'";
        return false;
    }
    seconds = v;
    return true;
}

bool parseDirection(const Token& t, ui::Direction& d, std::string& error) {
    static const std::map<std::string, ui::Direction> names = {{"left", ui::Direction::Left},
                                                               {"right", ui::Direction::Right},
                                                               {"up", ui::Direction::Up},
                                                               {"down", ui::Direction::Down}};
    // Only these lower-case words match, and a quoted word never does.
    auto it = t.quoted ? names.end() : names.find(t.text);
    if (it == names.end()) {
        error = "bad direction '" + t.text + "' (left, right, up or down)";
        return false;
    }
    d = it->second;
    return true;
}

// Screenshots land in the output folder, so the name is a plain file name.
bool parsePngName(const Token& t, std::string& name, std::string& error) {
    const std::string& s = t.text;
    // Needs a non-empty stem before ".png", no slash and no leading dot, with the suffix
    // case-sensitive. For example, a.png passes, while .png, ../a.png and x/a.png fail.
    bool png = s.size() > 4 && s.compare(s.size() - 4, 4, ".png") == 0;
    if (!png || s.find('/') != std::string::npos || s[0] == '.') {
        error = "screenshot name must be a plain NAME.png, not '" + s + "'";
        return false;
    }
    name = s;
    return true;
}

// The whole string must be one integer in 32-bit range. A leading + or - passes through strtol.
bool isWholeNumber(const std::string& s) {
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && *end == '\0' && errno != ERANGE && n >= INT32_MIN && n <= INT32_MAX;
}

// What a stand-in answers next: WeChat an error code, QQ a result text, the
// share sheet an HTTP status, the update check "NO" or the update's address.
bool parseAnswer(const Token& service, const Token& value, ScriptCommand& c, std::string& error) {
    // A quoted service word is cleared so it matches no service name, but the error message below
    // still shows it as written.
    c.text = service.quoted ? "" : service.text;
    c.value = value.text;
    // The range check matters because the runner reads these values with std::stoi.
    if (c.text == "wechat" || c.text == "share") {
        if (isWholeNumber(c.value)) return true;
        error = "bad " + c.text + " answer '" + c.value + "' (a whole number)";
        return false;
    }
    // Any text, the empty one included, is accepted as this result.
    if (c.text == "qq") return true;
    if (c.text == "update") {
        auto scheme = core::UrlOpener::schemeOf(c.value);
        // Accepts exactly NO, or a value whose scheme is http or https.
        if (c.value == "NO" || (scheme && (*scheme == "http" || *scheme == "https"))) return true;
        error = "bad update answer '" + c.value + "' (NO or an http(s) address)";
        return false;
    }
    error = "no stand-in '" + service.text + "' answers (wechat, qq, share or update)";
    return false;
}

bool parseLine(const std::vector<Token>& w, ScriptCommand& c, std::string& error) {
    using A = ScriptCommand::Action;
    static const std::map<std::string, std::pair<A, size_t>> commands = {
        {"tap", {A::Tap, 2}},
        {"press", {A::Press, 3}},
        {"swipe", {A::Swipe, 3}},
        {"wait", {A::Wait, 2}},
        {"screenshot", {A::Screenshot, 2}},
        {"expect-toast", {A::ExpectToast, 2}},
        {"background", {A::Background, 1}},
        {"foreground", {A::Foreground, 1}},
        {"install", {A::Install, 2}},
        {"answer", {A::Answer, 3}},
        {"type", {A::Type, 2}}};
    // Blank and comment lines are skipped before tokenizing, so any line that reaches here has at
    // least one token.
    auto it = w[0].quoted ? commands.end() : commands.find(w[0].text);
    if (it == commands.end()) {
        error = "unknown command '" + w[0].text + "'";
        return false;
    }
    c.action = it->second.first;
    // The count includes the command word. press needs 3 words, for example, so "press ok" fails
    // with the expected form.
    if (w.size() != it->second.second) {
        static const std::map<A, std::string> forms = {{A::Tap, "tap TARGET"},
                                                       {A::Press, "press TARGET SECONDS"},
                                                       {A::Swipe, "swipe TARGET left|right|up|down"},
                                                       {A::Wait, "wait SECONDS"},
                                                       {A::Screenshot, "screenshot NAME.png"},
                                                       {A::ExpectToast, "expect-toast \"text\""},
                                                       {A::Background, "background"},
                                                       {A::Foreground, "foreground"},
                                                       {A::Install, "install SCHEME"},
                                                       {A::Answer, "answer wechat|qq|share|update VALUE"},
                                                       {A::Type, "type \"text\""}};
        error = "expected: " + forms.at(c.action);
        return false;
    }
    switch (c.action) {
    case A::Tap:
        return parseTarget(w[1], c.target, error);
    case A::Press:
        return parseTarget(w[1], c.target, error) && parseSeconds(w[2], c.seconds, error);
    case A::Swipe:
        return parseTarget(w[1], c.target, error) && parseDirection(w[2], c.direction, error);
    case A::Wait:
        return parseSeconds(w[1], c.seconds, error);
    case A::Screenshot:
        return parsePngName(w[1], c.text, error);
    case A::ExpectToast:
        // Takes a bare word as well as a quoted text; only an empty text is refused.
        c.text = w[1].text;
        if (c.text.empty()) error = "empty toast text";
        return !c.text.empty();
    case A::Background:
    case A::Foreground:
        return true;
    case A::Answer:
        return parseAnswer(w[1], w[2], c, error);
    case A::Type:
        c.text = w[1].text;
        // Unlike expect-toast, typing demands quotes, and the error it sets decides the result.
        if (!w[1].quoted || c.text.empty()) error = "expected a \"quoted text\" to type";
        return error.empty();
    case A::Install:
        c.text = w[1].text;
        // A ':' is appended so schemeOf judges the word as a URL scheme. A quoted word is always
        // refused.
        if (w[1].quoted || !core::UrlOpener::schemeOf(c.text + ":")) {
            error = "bad URL scheme '" + c.text + "'";
            return false;
        }
        return true;
    }
    // Reached only for an action that no case handles.
    return false;
}

} // namespace

std::string scriptQuoted(const std::string& text) {
    std::string out = "\"";
    // The inverse of tokenize's escapes, so a text passed through here reads back unchanged. For
    // example, a"b becomes "a\"b".
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\' || c == '"')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

std::string ScriptTarget::describe() const {
    switch (kind) {
    case Kind::Text:
        return scriptQuoted(name);
    case Kind::Tag:
        return "#" + std::to_string(tag);
    case Kind::Action:
        return "action:" + name;
    case Kind::Image:
        return "image:" + name;
    case Kind::Outlet:
        break;
    }
    // An outlet is shown bare, as the script wrote it.
    return name;
}

ScriptParser::Result ScriptParser::parse(const std::string& text) {
    Result result;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        size_t first = line.find_first_not_of(" \t\r");
        // '#' marks a comment only as the first non-blank character. Later in a line it begins a
        // tag.
        if (first == std::string::npos || line[first] == '#') continue;
        std::string error;
        ScriptCommand command;
        // Numbers count every line, skipped ones too, so they match the line numbers in the file.
        command.line = number;
        auto words = tokenize(line, error);
        // A command that parseLine filled in part before failing is dropped; only its error is
        // kept.
        if (words && parseLine(*words, command, error))
            result.commands.push_back(std::move(command));
        else
            result.errors.push_back("line " + std::to_string(number) + ": " + error);
    }
    return result;
}
