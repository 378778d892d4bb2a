#pragma once

#include <httplib.h>

#include <cctype>
#include <filesystem>
#include <mutex>
#include <string>

// A stand-in of the maker's file server for running the app end to end: it
// stores what the app uploads to "/filecenter/wechatQuorelle/upload.jsp" in a
// folder and serves it back under "/files/NAME". Uploads must carry the
// device id and its authentication code (MD5 of the id and the shared suffix).
class FileServer {
  public:
    FileServer(std::filesystem::path folder, std::string authSuffix);

    // Binds 127.0.0.1 on `port` (0: any free one); the bound port, or -1.
    int bind(int port);
    // Serves until stop().
    void listen();
    void stop();

  private:
    void upload(const httplib::Request& req, httplib::Response& res);
    // A stored file name made from the uploaded one: its last piece, plain
    // characters only, unique in the folder.
    std::string storedName(const std::string& uploaded);

    httplib::Server server_;
    std::filesystem::path folder_;
    std::string authSuffix_;
    std::mutex mutex_;
    int port_ = -1;
};
