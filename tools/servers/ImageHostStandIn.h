#pragma once

#include "tools/servers/LoopbackServer.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace standins {

// A loopback picture host (plain HTTP) for the cross-promotion wall: it
// serves the pictures put on it, answers other paths as scripted (404 by
// default) and counts the requests for each path.
class ImageHostStandIn {
  public:
    struct Rgb {
        uint8_t r, g, b;
    };

    ImageHostStandIn() = default;

    // Serves `bytes` at `path` ("/icons/a.png"); returns the picture's URL.
    std::string serve(const std::string& path, std::string bytes, std::string contentType = "image/png");
    // Serves a w x h PNG of one colour with `label` written on it.
    std::string servePng(const std::string& path, int width, int height, Rgb color,
                         const std::string& label = "");
    // Any other answer on a path (a failure, a slow reply...); returns the URL.
    std::string reply(const std::string& path, ScriptedReply reply);

    std::string url(const std::string& path) const { return server_.baseUrl() + path; }
    size_t requestsTo(const std::string& path) const { return server_.requestsTo(path).size(); }
    // Requests per path, since the start or the last `clearRequests`.
    std::map<std::string, size_t> requestCounts() const;
    void clearRequests() { server_.clearRequests(); }
    LoopbackServer& server() { return server_; }

    // A cross-promotion list of made-up apps whose pictures this host
    // serves: two banners (category 0), four featured (1) and four popular
    // (2) apps, each with a jump URL of its own.
    nlohmann::json sampleRecommends();
    // A cross-promotion list of `entries` apps whose pictures are all
    // `picture`, each at an address of its own: two banners (category 0),
    // the rest featured (1) and popular (2) in turn.
    nlohmann::json recommendsOfOnePicture(int entries, const std::string& picture);
    // The same with the pictures taken in turn, entry by entry and picture
    // field by field.
    nlohmann::json recommendsOfPictures(int entries, const std::vector<std::string>& pictures);

    // A PNG of one colour with a label in its middle.
    static std::string png(int width, int height, Rgb color, const std::string& label = "");

  private:
    LoopbackServer server_;
};

} // namespace standins
