#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace services {

// Posts one file as a multipart/form-data body and hands the reply text (or
// the failure's description) to the main queue. Every request has a connect
// timeout, an overall timeout and a reply-size cap. Callable from any thread.
class HttpUploadClient {
  public:
    struct Upload {
        std::string url;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string field = "file";
        std::filesystem::path file;
        std::string fileName; // the file's last path component when empty
        std::string contentType = "application/octet-stream";
        double connectTimeout = 15;
        double timeout = 120;
        size_t maxReplyBytes = 64 * 1024;
    };
    // A reply of the server with a 2xx status.
    using Completion = std::function<void(const std::string& responseText)>;
    // No reply (refused, timed out, too large, unreadable file, bad URL) or
    // a reply with any other status.
    using Failure = std::function<void(const std::string& description)>;

    static void postMultipartFile(Upload upload, Completion completion, Failure failure);
};

} // namespace services
