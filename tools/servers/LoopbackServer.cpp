#include "tools/servers/LoopbackServer.h"

#include "tools/servers/SelfSignedCertificate.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace standins {

namespace {

// cpp-httplib adds these to the headers it received; they were not sent.
bool addedByServer(const std::string& name) {
    // Only these four exact names are dropped; every other header, Host included, is kept in the
    // order received.
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Copies everything into owned strings, so the RecordedRequest stays usable after the connection
// is gone.
RecordedRequest record(const httplib::Request& req) {
    RecordedRequest r;
    r.method = req.method;
    r.path = req.path;
    r.target = req.target;
    // The query is cut from the raw target rather than rebuilt from params, so it keeps the
    // encoding and order as sent; e.g. target "/a?x=1&y=%20" gives query "x=1&y=%20".
    if (auto mark = req.target.find('?'); mark != std::string::npos) r.query = req.target.substr(mark + 1);
    r.params.insert(req.params.begin(), req.params.end());
    for (const auto& [name, value] : req.headers) {
        if (!addedByServer(name)) r.headers.emplace_back(name, value);
    }
    r.body = req.body;
    for (const auto& [field, part] : req.files) {
        r.parts.push_back({part.name, part.filename, part.content_type, part.content});
    }
    return r;
}

// Returns the port of one end of fd: its own end when peer is false, the remote end when true.
// Gives -1 when fd is not a connected IPv4 or IPv6 socket, which is how dropConnection skips files
// and pipes.
int localPort(int fd, bool peer) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                  : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (rc != 0) return -1;
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return -1;
}

// cpp-httplib does not hand its handlers the socket, so find the accepted
// socket by its two ports and shut it down; the server then closes it.
void dropConnection(int serverPort, int clientPort) {
    std::error_code ec;
    // The error_code overload means an unreadable /proc leaves the loop empty instead of throwing,
    // so no socket is shut down.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        int fd = std::atoi(entry.path().filename().c_str());
        // Both ends must match, the server port locally and the client port as peer, which singles
        // out the one accepted connection of this request.
        if (localPort(fd, false) == serverPort && localPort(fd, true) == clientPort)
            ::shutdown(fd, SHUT_RDWR);
    }
}

} // namespace

struct LoopbackServer::State {
    Mode mode = Mode::Http;
    std::unique_ptr<SelfSignedCertificate> certificate;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;

    // Guards requests, handlers and stopping; changed is signalled on each new request and on
    // shutdown.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<RecordedRequest> requests;
    std::map<std::string, Handler> handlers;
    bool stopping = false;

    void serve(const httplib::Request& req, httplib::Response& res) {
        RecordedRequest recorded = record(req);
        Handler handler;
        {
            // The request is recorded before its handler runs, so it is counted even when the
            // reply is delayed or dropped. The handler is copied out so the lock is not held while
            // it runs.
            std::lock_guard lock(mutex);
            requests.push_back(recorded);
            if (auto found = handlers.find(recorded.path); found != handlers.end()) handler = found->second;
        }
        changed.notify_all();
        if (!handler) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        // Runs without the lock, so a handler may call the server's locking methods such as handle
        // or requests.
        ScriptedReply reply = handler(recorded);
        // Waits on the shared condition variable rather than sleeping, so the destructor's
        // stopping flag cuts the delay short. Wake-ups from new requests fail the predicate and go
        // back to waiting.
        if (reply.delay > 0) {
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::duration<double>(reply.delay), [this] { return stopping; });
        }
        if (reply.closeWithoutReply) {
            // Shutting the socket makes the client see the connection close with no response at
            // all.
            dropConnection(port, req.remote_port);
            return;
        }
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            res.set_header(name, value);
        if (!reply.chunked) {
            res.set_content(reply.body, reply.contentType);
            return;
        }
        // The body is captured by value so it outlives serve. Each call sends at most 4096 bytes
        // from offset; e.g. a 10000-byte body goes as 4096, 4096 and 1808 bytes, then done() ends
        // the stream.
        res.set_chunked_content_provider(
            reply.contentType, [body = reply.body](size_t offset, httplib::DataSink& sink) {
                if (offset < body.size())
                    return sink.write(body.data() + offset, std::min<size_t>(4096, body.size() - offset));
                sink.done();
                return true;
            });
    }
};

// In HTTPS mode the certificate files are created first, because SSLServer loads them in its
// constructor.
LoopbackServer::LoopbackServer(Mode mode) : state_(std::make_unique<State>()) {
    State* s = state_.get();
    s->mode = mode;
    if (mode == Mode::Https) {
        s->certificate = std::make_unique<SelfSignedCertificate>();
        s->server = std::make_unique<httplib::SSLServer>(s->certificate->certFile().c_str(),
                                                         s->certificate->keyFile().c_str());
    } else {
        s->server = std::make_unique<httplib::Server>();
    }
    // The raw State pointer stays valid until the destructor has joined the server thread.
    httplib::Server::Handler handler = [s](const httplib::Request& req, httplib::Response& res) {
        s->serve(req, res);
    };
    // Idle kept-alive connections would hold stop() up to this long.
    s->server->set_keep_alive_timeout(1);
    // The ".*" pattern sends every path of these four methods to serve, where the per-path choice
    // is made.
    s->server->Get(".*", handler).Post(".*", handler).Put(".*", handler).Delete(".*", handler);
    // Binds a free ephemeral port and returns it, so port() and baseUrl() are known before
    // listening starts.
    s->port = s->server->bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks on this thread until stop(). The loop below polls is_running for at
    // most 5000 sleeps of 1 ms, about 5 seconds, and returns even if the server never runs.
    s->thread = std::thread([s] { s->server->listen_after_bind(); });
    // stop() only works on a running server, so wait until it runs.
    for (int i = 0; i < 5000 && !s->server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Setting and broadcasting stopping first lets any reply still in its delay return. Only then can
// stop() and join finish promptly.
LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->changed.notify_all();
    state_->server->stop();
    if (state_->thread.joinable()) state_->thread.join();
}

int LoopbackServer::port() const {
    return state_->port;
}

std::string LoopbackServer::baseUrl() const {
    return std::string(state_->mode == Mode::Https ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(port());
}

std::string LoopbackServer::caFile() const {
    // Empty in HTTP mode, where no certificate is made.
    return state_->certificate ? state_->certificate->certFile().string() : std::string();
}

void LoopbackServer::reply(const std::string& path, ScriptedReply reply) {
    // The stored reply is returned as a fresh copy on each request, so one script answers any
    // number of requests.
    handle(path, [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

void LoopbackServer::handle(const std::string& path, Handler handler) {
    std::lock_guard lock(state_->mutex);
    // Replaces any earlier handler for the path; serve copies handlers under the same lock, so the
    // change applies from the next request.
    state_->handlers[path] = std::move(handler);
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::vector<RecordedRequest> LoopbackServer::requestsTo(const std::string& path) const {
    std::vector<RecordedRequest> found;
    // Filters a copied snapshot, so matches keep arrival order and compare the decoded path
    // without its query.
    for (auto& r : requests()) {
        if (r.path == path) found.push_back(std::move(r));
    }
    return found;
}

size_t LoopbackServer::requestCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests.size();
}

bool LoopbackServer::waitForRequests(size_t count, double seconds) const {
    std::unique_lock lock(state_->mutex);
    // Returns true at once if count is already reached, false on timeout. Because clearRequests
    // empties the list, count is measured from the last clear.
    return state_->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                    [&] { return state_->requests.size() >= count; });
}

void LoopbackServer::clearRequests() {
    std::lock_guard lock(state_->mutex);
    // Only the record is emptied; scripted handlers stay in place.
    state_->requests.clear();
}

} // namespace standins
