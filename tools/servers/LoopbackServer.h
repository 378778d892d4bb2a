#pragma once

#include "tools/servers/RecordedRequest.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace standins {

// What the server answers on a path, e.g.
// `ScriptedReply(200, body).withHeader("X", "1").withDelay(2)`.
struct ScriptedReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers;
    double delay = 0;               // real seconds to wait before answering (a slow server)
    bool closeWithoutReply = false; // drop the connection (after the delay) instead of answering
    bool chunked = false;           // send the body in chunks, without a Content-Length

    ScriptedReply() = default;
    ScriptedReply(int status, std::string body, std::string contentType = "text/plain")
        : status(status), body(std::move(body)), contentType(std::move(contentType)) {}
    static ScriptedReply json(std::string body, int status = 200) {
        return ScriptedReply(status, std::move(body), "application/json");
    }

    ScriptedReply& withHeader(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    ScriptedReply& withDelay(double seconds) {
        delay = seconds;
        return *this;
    }
    ScriptedReply& hangUp() {
        closeWithoutReply = true;
        return *this;
    }
    ScriptedReply& inChunks() {
        chunked = true;
        return *this;
    }
};

// An HTTP (or HTTPS) server on 127.0.0.1 and an ephemeral port, running on its
// own threads from construction to destruction. It records every request in
// the order received and answers each path as scripted; paths without a
// script get 404.
class LoopbackServer {
  public:
    enum class Mode { Http, Https };
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

    explicit LoopbackServer(Mode mode = Mode::Http);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const;
    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT", no trailing slash.
    std::string baseUrl() const;
    // HTTPS: the certificate file a client must trust; empty for HTTP.
    std::string caFile() const;

    // Answers every request to `path` (exact, without query) the same way.
    void reply(const std::string& path, ScriptedReply reply);
    // Answers requests to `path` with what `handler` returns; it runs on a server thread.
    void handle(const std::string& path, Handler handler);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    size_t requestCount() const;
    // Waits up to `seconds` of real time until `count` requests arrived.
    bool waitForRequests(size_t count, double seconds) const;
    void clearRequests();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace standins
