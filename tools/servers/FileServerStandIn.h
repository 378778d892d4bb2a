#pragma once

#include "tools/servers/LoopbackServer.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace standins {

// A loopback file server (plain HTTP) for voice uploads. It checks each
// request to the upload path the way the real server does (POST, no query,
// "device-id", "authentication-code" = MD5 of the id and the shared suffix,
// a multipart/form-data body with exactly one file part "file" of type
// application/octet-stream) and answers a bad one with {"message": "DENIED"}.
// A good one gets the scripted reply, by default {"message": "SUCCESS",
// "data": {"pathAbs": <base>/voice/<n>/<file name>}}, and that address then
// serves the uploaded bytes. `install` points the "fileServer.base" setting
// at it.
class FileServerStandIn {
  public:
    static constexpr const char* kUploadPath = "/filecenter/wechatQuorelle/upload.jsp";

    // `authSuffix` defaults to the bundle setting "fileServer.authSuffix".
    explicit FileServerStandIn(std::optional<std::string> authSuffix = std::nullopt);
    ~FileServerStandIn();
    void install();

    // Also writes each accepted upload into `folder` (as "<n>-<plain name>").
    void storeIn(std::filesystem::path folder);
    // Files written by storeIn so far.
    std::vector<std::filesystem::path> storedFiles() const;

    // Replaces the answer to well-formed uploads; none puts the default back.
    void script(std::optional<ScriptedReply> reply);

    // Uploads received, and why each refused one was refused ("" for accepted ones).
    std::vector<RecordedRequest> uploads() const { return server_.requestsTo(kUploadPath); }
    std::vector<std::string> problems() const;
    // The URL the default reply gave the n-th upload (0-based).
    std::string storedUrl(size_t n, const std::string& fileName) const;
    std::string baseUrl() const { return server_.baseUrl(); }
    LoopbackServer& server() { return server_; }

    // What is wrong with a request; "" when it is a well-formed upload.
    std::string check(const RecordedRequest& request) const;

  private:
    ScriptedReply answer(const RecordedRequest& request);

    LoopbackServer server_;
    std::string suffix_;
    mutable std::mutex mutex_;
    std::optional<ScriptedReply> scripted_;
    std::vector<std::string> problems_;
    std::filesystem::path folder_;
    std::vector<std::filesystem::path> stored_;
};

} // namespace standins
