/*
 * Accepts voice uploads on an HTTP loopback server. check validates each request to the upload
 * path, and answer records the verdict and refuses bad requests with 403. For a good request,
 * answer either returns the scripted reply or registers the uploaded bytes at a fresh per-upload
 * URL and returns that URL in a SUCCESS body. One mutex guards the scripted reply, the verdict
 * list, the storage folder and the stored paths; check reads only the request and the suffix fixed
 * at construction.
 */
#include "tools/servers/FileServerStandIn.h"

#include "platform/core/Files.h"
#include "platform/core/Md5.h"
#include "platform/core/Settings.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>

namespace standins {

namespace {

// The last piece of an uploaded file name, letters, digits, '.', '-' and '_' only.
std::string plainName(const std::string& uploaded) {
    // Keeps only the final path component and turns every other character into '_', so "dir/a
    // b.mp3" becomes "a_b.mp3"; an empty or dot-leading result gets "upload" in front, so ".mp3"
    // becomes "upload.mp3".
    std::string name = std::filesystem::path(uploaded).filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
    return name.empty() || name[0] == '.' ? "upload" + name : name;
}

} // namespace

FileServerStandIn::FileServerStandIn(std::optional<std::string> authSuffix)
    : server_(LoopbackServer::Mode::Http),
      suffix_(authSuffix ? *authSuffix : core::Settings::getString("fileServer.authSuffix").value_or("")) {
    server_.handle(kUploadPath, [this](const RecordedRequest& request) { return answer(request); });
}

FileServerStandIn::~FileServerStandIn() {
    unsetenv("VELNORIT_FILESERVER_BASE");
}

void FileServerStandIn::install() {
    setenv("VELNORIT_FILESERVER_BASE", server_.baseUrl().c_str(), 1);
}

void FileServerStandIn::script(std::optional<ScriptedReply> reply) {
    std::lock_guard lock(mutex_);
    scripted_ = std::move(reply);
}

void FileServerStandIn::storeIn(std::filesystem::path folder) {
    std::lock_guard lock(mutex_);
    folder_ = std::move(folder);
}

std::vector<std::filesystem::path> FileServerStandIn::storedFiles() const {
    std::lock_guard lock(mutex_);
    return stored_;
}

std::vector<std::string> FileServerStandIn::problems() const {
    std::lock_guard lock(mutex_);
    return problems_;
}

std::string FileServerStandIn::storedUrl(size_t n, const std::string& fileName) const {
    return server_.baseUrl() + "/voice/" + std::to_string(n) + "/" + fileName;
}

std::string FileServerStandIn::check(const RecordedRequest& request) const {
    if (request.method != "POST") return "method " + request.method;
    if (!request.query.empty()) return "query " + request.query;
    auto id = request.header("device-id");
    if (!id || id->empty()) return "no device-id";
    auto code = request.header("authentication-code");
    // The code must equal the hex MD5 of the device id followed by the suffix, compared as an
    // exact string.
    if (!code || *code != core::Md5::hex(*id + suffix_)) return "wrong authentication-code";
    auto type = request.header("Content-Type").value_or("");
    if (type.rfind("multipart/form-data; boundary=", 0) != 0) return "content type " + type;
    if (request.parts.size() != 1) return std::to_string(request.parts.size()) + " parts";
    const auto& part = request.parts.front();
    if (part.field != "file") return "part named " + part.field;
    if (part.fileName.empty()) return "no file name";
    if (part.contentType != "application/octet-stream") return "part type " + part.contentType;
    if (part.content.empty()) return "empty file";
    return "";
}

ScriptedReply FileServerStandIn::answer(const RecordedRequest& request) {
    std::string problem = check(request);
    std::lock_guard lock(mutex_);
    // The index counts every request to the upload path, refused ones included, and is taken under
    // the lock so concurrent uploads get distinct URLs.
    size_t n = problems_.size();
    problems_.push_back(problem);
    if (!problem.empty()) return ScriptedReply::json(R"({"message":"DENIED"})", 403);
    // A scripted reply skips both URL registration and folder storage.
    if (scripted_) return *scripted_;
    const RecordedPart& file = request.parts.front();
    std::string url = storedUrl(n, file.fileName);
    // Registers only the path part of the URL, so a later request there returns the uploaded
    // bytes.
    server_.reply(url.substr(server_.baseUrl().size()), ScriptedReply(200, file.content, "audio/mpeg"));
    if (!folder_.empty()) {
        auto path = folder_ / (std::to_string(n) + "-" + plainName(file.fileName));
        if (core::Files::writeAtomic(path, file.content)) stored_.push_back(path);
    }
    nlohmann::json reply = {{"message", "SUCCESS"}, {"data", {{"pathAbs", url}}}};
    return ScriptedReply::json(reply.dump());
}

} // namespace standins
