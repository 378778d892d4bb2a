/*
 * Parses localized strings tables into a sorted key-to-value map and answers lookups from it.
 * StringsTable::parse hands the whole text to a one-shot Parser, which walks it with a single
 * position and reads entries until the text runs out. load reads a file first and gives nullopt
 * only when that read fails, so a file with no valid entries still yields an empty table. Lookups
 * go through find, and lookup falls back to the key itself.
 */
#include "platform/core/StringsTable.h"

#include "platform/core/Files.h"

#include <cctype>
#include <cstdint>

namespace core {

namespace {

// Writes the code point as one to four UTF-8 bytes, chosen by range; for example U+00E9 takes the
// two-byte branch: 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

class Parser {
  public:
    explicit Parser(std::string_view text) : s_(text) {
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    }

    // Each pass skips blanks and comments, then tries one entry. On failure the position goes back
    // to where that entry began and the rest of its line is dropped, so one bad line never stops
    // the entries after it.
    void run(std::map<std::string, std::string>& out) {
        for (;;) {
            skipSpaceAndComments();
            if (pos_ >= s_.size()) return;
            size_t start = pos_;
            if (!entry(out)) {
                pos_ = start;
                skipLine();
            }
        }
    }

  private:
    // A key followed by ';' stores the key as its own value; otherwise '=', a value and ';' must
    // follow. A miss returns false with the position part way through, which run undoes. A
    // repeated key overwrites the earlier one, so the last entry wins.
    bool entry(std::map<std::string, std::string>& out) {
        auto key = token();
        if (!key) return false;
        skipSpaceAndComments();
        if (peek() == ';') {
            ++pos_;
            out[*key] = *key;
            return true;
        }
        if (peek() != '=') return false;
        ++pos_;
        skipSpaceAndComments();
        auto value = token();
        if (!value) return false;
        skipSpaceAndComments();
        if (peek() != ';') return false;
        ++pos_;
        out[*key] = *value;
        return true;
    }

    // A bare word is a run of letters, digits, '_', '.' and '-'; an empty run gives nullopt, which
    // makes the entry fail.
    std::optional<std::string> token() {
        if (peek() == '"') return quoted();
        std::string word;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '-') break;
            word.push_back(c);
            ++pos_;
        }
        if (word.empty()) return std::nullopt;
        return word;
    }

    std::optional<std::string> quoted() {
        ++pos_; // opening quote
        std::string out;
        while (pos_ < s_.size()) {
            char c = s_[pos_++];
            if (c == '"') return out;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (pos_ >= s_.size()) return std::nullopt;
            char e = s_[pos_++];
            switch (e) {
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 'u':
            case 'U': {
                auto cp = codePoint();
                if (!cp) return std::nullopt;
                appendUtf8(out, *cp);
                break;
            }
            default:
                out.push_back(e); // \" \\ \' and anything else stand for themselves
            }
        }
        return std::nullopt;
    }

    // The character of a \uXXXX escape whose "\u" is read. A character past
    // U+FFFF is written as two escapes (a surrogate pair); a surrogate
    // without its other half is no character and reads as U+FFFD.
    std::optional<uint32_t> codePoint() {
        auto cp = hex4();
        if (!cp) return std::nullopt;
        if (*cp < 0xD800 || *cp > 0xDFFF) return cp;
        const bool escapeFollows = s_.compare(pos_, 2, "\\u") == 0 || s_.compare(pos_, 2, "\\U") == 0;
        // A low half on its own, or a high half with no escape after it, becomes U+FFFD and
        // consumes nothing more.
        if (*cp > 0xDBFF || !escapeFollows) return 0xFFFD;
        const size_t second = pos_;
        pos_ += 2;
        auto low = hex4();
        if (!low || *low < 0xDC00 || *low > 0xDFFF) {
            pos_ = second; // the next escape is read on its own
            return 0xFFFD;
        }
        return 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
    }

    // Four hex digits; nullopt when they are not.
    std::optional<uint32_t> hex4() {
        // With fewer than four characters left it fails without moving; a non-hex character fails
        // after the position has moved, and callers then either restore it or abandon the entry.
        if (pos_ + 4 > s_.size()) return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto h = static_cast<unsigned char>(s_[pos_++]);
            if (!std::isxdigit(h)) return std::nullopt;
            value =
                value * 16 + static_cast<uint32_t>(std::isdigit(h) ? h - '0' : std::tolower(h) - 'a' + 10);
        }
        return value;
    }

    void skipSpaceAndComments() {
        while (pos_ < s_.size()) {
            if (std::isspace(static_cast<unsigned char>(s_[pos_]))) {
                ++pos_;
            } else if (s_.compare(pos_, 2, "//") == 0) {
                skipLine();
            } else if (s_.compare(pos_, 2, "/*") == 0) {
                // An unclosed block comment runs to the end of the text, which ends the parse.
                auto end = s_.find("*/", pos_ + 2);
                pos_ = end == std::string_view::npos ? s_.size() : end + 2;
            } else {
                return;
            }
        }
    }

    void skipLine() {
        auto end = s_.find('\n', pos_);
        pos_ = end == std::string_view::npos ? s_.size() : end + 1;
    }

    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

    std::string_view s_;
    size_t pos_ = 0;
};

} // namespace

StringsTable StringsTable::parse(std::string_view text) {
    StringsTable table;
    // The parser only views the text; every key and value is copied into the map, so the table
    // does not depend on the text once this returns.
    Parser(text).run(table.entries_);
    return table;
}

std::optional<StringsTable> StringsTable::load(const std::filesystem::path& path) {
    auto text = Files::read(path);
    if (!text) return std::nullopt;
    return parse(*text);
}

std::optional<std::string> StringsTable::find(const std::string& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

std::string StringsTable::lookup(const std::string& key) const {
    // A missing key comes back as itself, so an untranslated key still shows as text.
    return find(key).value_or(key);
}

} // namespace core
