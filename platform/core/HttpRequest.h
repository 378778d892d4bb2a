#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace core {

// One file part of a multipart POST: its bytes come from `data`, or from the
// file at `path` when a path is given.
struct HttpFilePart {
    std::string field;       // form field name
    std::string fileName;    // sent file name; the path's last component when empty
    std::string contentType; // "application/octet-stream" when empty
    std::string data;
    std::filesystem::path path;
};

// What to send. The headers are sent exactly as given (plus Host and, for a
// POST, the body's length and type); nothing of the client's own is added.
struct HttpRequest {
    enum class Method { Get, Post };
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    std::string url;
    Method method = Method::Get;
    Pairs headers;
    // A POST with fields or files is sent as multipart/form-data.
    Pairs fields;
    std::vector<HttpFilePart> files;

    double connectTimeout = 10.0; // seconds; 0 = libcurl's own limit
    double timeout = 30.0;        // whole request, seconds; 0 = no limit
    size_t maxReplyBytes = 32u << 20;
    // Certificates to trust instead of the system's (tests' own certificates).
    std::string caFile;

    static HttpRequest get(std::string url, Pairs headers = {});
    static HttpRequest post(std::string url, Pairs headers = {});
};

} // namespace core
