/*
 * Runs a local HTTP server that accepts authenticated multipart uploads on one POST path, writes
 * each file into the folder under a cleaned, unique name, and serves the folder back under /files.
 * bind must run before uploads are answered, because the returned URL is built from the port it
 * records. httplib handles requests on several threads, so picking a name and writing the file
 * happen together under one mutex.
 */
#include "tools/fileserver/FileServer.h"

#include "platform/core/Files.h"
#include "platform/core/Md5.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

// 32 MiB (33,554,432 bytes); httplib refuses request bodies larger than this before upload runs.
constexpr size_t kMaxUpload = 32 * 1024 * 1024;

void reply(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

} // namespace

FileServer::FileServer(std::filesystem::path folder, std::string authSuffix)
    : folder_(std::move(folder)), authSuffix_(std::move(authSuffix)) {
    server_.set_payload_max_length(kMaxUpload);
    server_.Post("/filecenter/wechatQuorelle/upload.jsp",
                 [this](const httplib::Request& req, httplib::Response& res) { upload(req, res); });
    // Stored files become readable at /files/NAME straight from the folder, with mp3 served as
    // audio/mpeg.
    server_.set_mount_point("/files", folder_.string());
    server_.set_file_extension_and_mimetype_mapping("mp3", "audio/mpeg");
}

int FileServer::bind(int port) {
    // Port 0 asks httplib for any free port and returns it, or -1 on failure; a fixed port returns
    // itself when bound, otherwise -1.
    port_ = port == 0 ? server_.bind_to_any_port("127.0.0.1")
                      : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
    return port_;
}

void FileServer::listen() {
    server_.listen_after_bind();
}

void FileServer::stop() {
    server_.stop();
}

// Takes the last path piece and replaces every character except ASCII letters, digits, '.', '-'
// and '_' with '_'. An empty name becomes "upload" and ".x" becomes "upload.x", so no name is
// hidden or empty. If "a.mp3" exists, it tries "a-2.mp3", then "a-3.mp3", and so on. The caller
// must hold mutex_ until the file is written, or two uploads could pick the same free name.
std::string FileServer::storedName(const std::string& uploaded) {
    std::string name = std::filesystem::path(uploaded).filename().string();
    for (auto& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
    if (name.empty() || name[0] == '.') name = "upload" + name;
    auto stem = std::filesystem::path(name).stem().string();
    auto ext = std::filesystem::path(name).extension().string();
    std::string candidate = name;
    for (int n = 2; std::filesystem::exists(folder_ / candidate); ++n)
        candidate = stem + "-" + std::to_string(n) + ext;
    return candidate;
}

void FileServer::upload(const httplib::Request& req, httplib::Response& res) {
    std::string deviceId = req.get_header_value("device-id");
    std::string code = req.get_header_value("authentication-code");
    // The code must equal the MD5 hex of the device id followed by the shared suffix; an empty id
    // is refused even before hashing.
    if (deviceId.empty() || code != core::Md5::hex(deviceId + authSuffix_)) {
        std::printf("fileserver: refused an upload without a valid authentication code\n");
        std::fflush(stdout);
        return reply(res, 403, {{"message", "FORBIDDEN"}});
    }
    if (!req.is_multipart_form_data() || !req.has_file("file"))
        return reply(res, 400, {{"message", "NOFILE"}});
    const auto file = req.get_file_value("file");
    std::string name;
    {
        // Holding the lock across both the name choice and the atomic write keeps the existence
        // check and the write together.
        std::lock_guard lock(mutex_);
        name = storedName(file.filename);
        if (!core::Files::writeAtomic(folder_ / name, file.content))
            return reply(res, 500, {{"message", "FAILED"}});
    }
    std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/files/" + name;
    std::printf("fileserver: stored %s (%zu bytes) as %s\n", (folder_ / name).c_str(), file.content.size(),
                url.c_str());
    std::fflush(stdout);
    // On success the body is {"message":"SUCCESS","data":{"pathAbs":URL}}, where URL points back
    // at this server's /files mount.
    reply(res, 200, {{"message", "SUCCESS"}, {"data", {{"pathAbs", url}}}});
}
