/*
 * Converts property lists to and from nlohmann json. parse lets libplist read the bytes into a
 * node tree and walks it into json; dates and data, which json lacks, become one-key objects
 * {"$date": seconds since 1970} and {"$data": base64}. toXml walks json the other way into XML
 * plist text and tests for those tagged objects before any other shape, and writeXmlFile hands
 * that text to Files::writeAtomic. Base64 uses OpenSSL's block functions.
 */
#include "platform/core/Plist.h"

#include "platform/core/Files.h"

#include <plist/plist.h>

#include <openssl/evp.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>

namespace core {

namespace {

using json = nlohmann::json;

// Added to libplist's date seconds so that dates are kept counted from 1970.
constexpr double kSeconds1970To2001 = 978307200.0;
// Reading turns nodes deeper than this into null; writing fails on them.
constexpr int kMaxDepth = 256;

std::string base64Encode(std::string_view bytes) {
    // Four characters for each started group of three bytes: 5 bytes need 4 * ((5 + 2) / 3) = 8.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    std::string clean;
    // Whitespace is dropped first, because XML data may wrap its text over several lines.
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) clean.push_back(c);
    if (clean.size() % 4 != 0) return std::nullopt;
    std::string out(clean.size() / 4 * 3, '\0');
    int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) return std::nullopt;
    // A group ending in "==" decodes as 3 bytes, so subtracting the 2 padding characters leaves
    // the 1 real byte.
    size_t pad = 0;
    if (!clean.empty() && clean.back() == '=') ++pad;
    if (clean.size() > 1 && clean[clean.size() - 2] == '=') ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

json fromNode(plist_t node, int depth) {
    // A missing node, or one past the depth limit, becomes null rather than failing the whole
    // parse.
    if (!node || depth > kMaxDepth) return nullptr;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return b != 0;
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // Negative integers come back as their two's complement.
        return static_cast<int64_t>(v);
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return v;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        char* s = nullptr;
        if (plist_get_node_type(node) == PLIST_KEY)
            plist_get_key_val(node, &s);
        else
            plist_get_string_val(node, &s);
        // A null result is read as empty text, and the malloc'ed copy is freed once it has been
        // copied.
        std::string text = s ? s : "";
        std::free(s);
        return text;
    }
    case PLIST_ARRAY: {
        json out = json::array();
        uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i)
            out.push_back(fromNode(plist_array_get_item(node, i), depth + 1));
        return out;
    }
    case PLIST_DICT: {
        json out = json::object();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            // A null key marks the end of the dictionary.
            plist_dict_next_item(node, it, &key, &value);
            if (!key) break;
            out[key] = fromNode(value, depth + 1);
            std::free(key);
        }
        std::free(it);
        return out;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // The microseconds become a fraction of a second.
        return Plist::makeDate(kSeconds1970To2001 + sec + usec / 1e6);
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        // A null buffer is read as empty data.
        json out = Plist::makeData(std::string_view(bytes ? bytes : "", bytes ? length : 0));
        std::free(bytes);
        return out;
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        // A UID becomes a plain number, so toXml writes it back as <integer>.
        return v;
    }
    default:
        return nullptr;
    }
}

// Only &, < and > are escaped; quotes need none, because the text is only placed inside elements.
std::string escapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

std::string isoDate(double seconds) {
    // The fraction is dropped, so written dates keep whole seconds only; gmtime_r gives UTC, which
    // matches the trailing Z.
    std::time_t t = static_cast<std::time_t>(std::floor(seconds));
    std::tm parts{};
    gmtime_r(&t, &parts);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return buf;
}

// Appends one value's lines, indented by one tab per level. It returns false on a value that has
// no plist form or is too deep; whatever was appended before a failure stays in `out`, and toXml
// then throws it away.
bool emit(const json& v, int depth, std::string& out) {
    std::string pad(static_cast<size_t>(depth), '\t');
    if (depth > kMaxDepth) return false;
    // Tagged objects are tested first, so any one-key object {"$date": number} is written as a
    // date, never as a dict.
    if (auto date = Plist::dateOf(v)) {
        out += pad + "<date>" + isoDate(*date) + "</date>\n";
        return true;
    }
    // When the text under "$data" is not valid base64, dataOf gives nullopt and the object falls
    // through to be written as a dict.
    if (auto data = Plist::dataOf(v)) {
        out += pad + "<data>" + base64Encode(*data) + "</data>\n";
        return true;
    }
    switch (v.type()) {
    case json::value_t::object:
        out += pad + "<dict>\n";
        // Keys come out in the json object's own order, which for nlohmann::json is sorted.
        for (const auto& [key, item] : v.items()) {
            out += pad + "\t<key>" + escapeXml(key) + "</key>\n";
            if (!emit(item, depth + 1, out)) return false;
        }
        out += pad + "</dict>\n";
        return true;
    case json::value_t::array:
        out += pad + "<array>\n";
        for (const auto& item : v)
            if (!emit(item, depth + 1, out)) return false;
        out += pad + "</array>\n";
        return true;
    case json::value_t::string:
        out += pad + "<string>" + escapeXml(v.get<std::string>()) + "</string>\n";
        return true;
    case json::value_t::boolean:
        out += pad + (v.get<bool>() ? "<true/>\n" : "<false/>\n");
        return true;
    case json::value_t::number_integer:
        out += pad + "<integer>" + std::to_string(v.get<int64_t>()) + "</integer>\n";
        return true;
    case json::value_t::number_unsigned:
        out += pad + "<integer>" + std::to_string(v.get<uint64_t>()) + "</integer>\n";
        return true;
    case json::value_t::number_float: {
        char buf[40];
        // 17 significant digits are enough for any double to read back unchanged.
        std::snprintf(buf, sizeof buf, "%.17g", v.get<double>());
        out += pad + "<real>" + buf + "</real>\n";
        return true;
    }
    default:
        return false; // null and binary have no plist form
    }
}

} // namespace

std::optional<json> Plist::parse(std::string_view bytes) {
    // libplist takes a 32-bit length, so larger input is refused rather than cut.
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    // A null root means libplist could not read the bytes.
    if (!root) return std::nullopt;
    json out = fromNode(root, 0);
    plist_free(root);
    return out;
}

std::optional<json> Plist::readFile(const std::filesystem::path& path) {
    auto bytes = Files::read(path);
    if (!bytes) return std::nullopt;
    return parse(*bytes);
}

std::optional<std::string> Plist::toXml(const json& value) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n";
    if (!emit(value, 0, out)) return std::nullopt;
    out += "</plist>\n";
    return out;
}

bool Plist::writeXmlFile(const std::filesystem::path& path, const json& value) {
    auto xml = toXml(value);
    // No file is touched when the value cannot be converted.
    return xml && Files::writeAtomic(path, *xml);
}

json Plist::makeDate(double secondsSince1970) {
    return json{{"$date", secondsSince1970}};
}

std::optional<double> Plist::dateOf(const json& value) {
    // Exactly one key is required, so a larger dict that merely has a "$date" key stays a dict.
    if (!value.is_object() || value.size() != 1) return std::nullopt;
    auto it = value.find("$date");
    if (it == value.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

json Plist::makeData(std::string_view bytes) {
    return json{{"$data", base64Encode(bytes)}};
}

std::optional<std::string> Plist::dataOf(const json& value) {
    if (!value.is_object() || value.size() != 1) return std::nullopt;
    auto it = value.find("$data");
    if (it == value.end() || !it->is_string()) return std::nullopt;
    return base64Decode(it->get<std::string>());
}

} // namespace core
