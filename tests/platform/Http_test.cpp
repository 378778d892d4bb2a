/*
 * Tests the HTTP client against a local server that records each request and answers with scripted
 * replies. Each test builds an HttpRequest from a URL, headers, form fields, upload files, a reply
 * cap, a time-out or a CA file. It sends the request with Http::send or Http::sendAsync, then
 * checks both the HttpResponse and what the server recorded. The checks cover query and header
 * bytes, multipart parts, redirects, failure kinds, time-outs and certificate trust. Helper tests
 * cover percent-encoding and query building.
 */
#include "platform/core/Clock.h"
#include "platform/core/Http.h"
#include "platform/core/RunLoop.h"

#include "tests/support/RefusedPort.h"
#include "tests/support/TempHome.h"
#include "tools/servers/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

using namespace core;

namespace core {
// Lets gtest print an HttpError by name in failure messages; the name is picked by the error's
// integer value.
void PrintTo(HttpError error, std::ostream* os) {
    static const char* names[] = {"None", "Timeout", "Connect", "TooLarge", "BadUrl", "Other"};
    *os << names[static_cast<int>(error)];
}
} // namespace core
using standins::LoopbackServer;
using standins::ScriptedReply;

namespace {

// Keeps only the names, in a set, so comparisons ignore order, values and repeats.
std::set<std::string> headerNames(const standins::RecordedRequest& r) {
    std::set<std::string> names;
    for (const auto& [name, value] : r.headers)
        names.insert(name);
    return names;
}

// Bytes that break naive multipart or string handling.
std::string awkwardBytes(size_t size) {
    std::string bytes;
    // Because 7 and 256 share no factor, i*7%256 visits every byte value, zero included, once per
    // 256 steps; for example, i=37 gives 259%256=3.
    for (size_t i = 0; i < size; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    // Adds CR LF, two dashes, CR LF and a NUL, shapes that multipart framing and C strings react
    // to; the result is size+7 bytes long.
    bytes += "\r\n--\r\n";
    bytes += '\0';
    return bytes;
}

} // namespace

class HttpTest : public ::testing::Test {
  protected:
    // Each test gets its own server, so the recorded requests start empty.
    LoopbackServer server;
};

TEST_F(HttpTest, GetSendsQueryAndOnlyTheGivenHeaders) {
    server.reply("/api/getParameters", ScriptedReply::json(R"({"code":1000})").withHeader("X-Reply", "yes"));
    // The values hold a space, & and =, non-ASCII text, and one empty string; the server decoding
    // them back to the originals shows each value was encoded.
    std::string query = Http::buildQuery({{"appKey", "a b&c=d"}, {"name", "语音"}, {"empty", ""}});
    auto request =
        HttpRequest::get(server.baseUrl() + "/api/getParameters?" + query,
                         {{"User-Agent", "iPhone"}, {"deviceId", "1E2DFA89-496A-47FD-9941-DF1FC4E6484A"}});

    HttpResponse response = Http::send(request);

    ASSERT_TRUE(response.ok()) << response.message;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, R"({"code":1000})");
    // The header is looked up in lower case, so reply headers are matched without regard to case.
    EXPECT_EQ(response.header("x-reply"), "yes");
    EXPECT_EQ(response.header("content-type"), "application/json");

    ASSERT_EQ(server.requestCount(), 1u);
    auto seen = server.requests()[0];
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.path, "/api/getParameters");
    EXPECT_EQ(seen.query, query);
    EXPECT_EQ(seen.param("appKey"), "a b&c=d");
    EXPECT_EQ(seen.param("name"), "语音");
    EXPECT_EQ(seen.param("empty"), "");
    // Nothing of curl's own (Accept, Expect, a user agent) beside Host.
    EXPECT_EQ(headerNames(seen), (std::set<std::string>{"Host", "User-Agent", "deviceId"}));
    EXPECT_EQ(seen.header("User-Agent"), "iPhone");
    EXPECT_EQ(seen.header("deviceId"), "1E2DFA89-496A-47FD-9941-DF1FC4E6484A");
}

// Every proxy variable points at a port that refuses connections, so the request can only succeed
// by going straight to the loopback server.
TEST_F(HttpTest, LoopbackSkipsProxiesAndKeepsTheUrlAsGiven) {
    testsupport::RefusedPort deadProxy;
    ::setenv("http_proxy", deadProxy.baseUrl().c_str(), 1);
    ::setenv("HTTP_PROXY", deadProxy.baseUrl().c_str(), 1);
    ::setenv("ALL_PROXY", deadProxy.baseUrl().c_str(), 1);
    server.reply("/api/getAuditSwitch/", {200, "ok"});
    // Contains an extra = inside a value and raw non-ASCII bytes; the server must see this target
    // unchanged.
    std::string target = "/api/getAuditSwitch/?appKey=a&b=c=d&name=语音";

    // The proxy variables are cleared before any ASSERT, so an early return cannot leave them set
    // for later tests.
    HttpResponse response = Http::send(HttpRequest::get(server.baseUrl() + target));
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    ::unsetenv("ALL_PROXY");

    ASSERT_TRUE(response.ok()) << response.message;
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].target, target);
}

TEST_F(HttpTest, ErrorStatusIsAReplyAndRedirectsAreFollowed) {
    server.reply("/missing", {404, "gone"});
    // X-Hop is set only on the redirect reply, so it must not appear on the followed reply.
    server.reply("/old", ScriptedReply(302, "").withHeader("Location", "/new").withHeader("X-Hop", "1"));
    server.reply("/new", {200, "moved here"});

    HttpResponse missing = Http::send(HttpRequest::get(server.baseUrl() + "/missing"));
    // A 404 still counts as a completed exchange: ok() reports the transport, and status carries
    // the server's answer.
    EXPECT_TRUE(missing.ok());
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "gone");

    HttpResponse moved = Http::send(HttpRequest::get(server.baseUrl() + "/old"));
    ASSERT_TRUE(moved.ok()) << moved.message;
    EXPECT_EQ(moved.status, 200);
    EXPECT_EQ(moved.body, "moved here");
    EXPECT_FALSE(moved.header("X-Hop")) << "headers are the final reply's only";
}

TEST_F(HttpTest, MultipartPostKeepsBoundaryWithOrWithoutCallerContentType) {
    testsupport::TempHome home;
    // 200000 awkward bytes make the file part large and include sequences that resemble
    // boundaries.
    std::string fileBytes = awkwardBytes(200000);
    auto path = home.path() / "downloadFile.mp3";
    std::ofstream(path, std::ios::binary) << fileBytes;
    server.reply("/filecenter/upload.jsp", ScriptedReply::json(R"({"message":"SUCCESS"})"));

    // Runs once with the caller naming multipart/form-data and once without; either way the server
    // must receive exactly one Content-Type that carries a boundary.
    for (bool callerType : {true, false}) {
        SCOPED_TRACE(callerType ? "caller Content-Type" : "no Content-Type");
        // Clears what the previous pass recorded, so the count below sees only this pass's
        // request.
        server.clearRequests();
        auto request = HttpRequest::post(server.baseUrl() + "/filecenter/upload.jsp",
                                         {{"device-id", "dev-1"}, {"authentication-code", "0123abcd"}});
        if (callerType) request.headers.emplace_back("Content-Type", "multipart/form-data");
        // An empty file name and empty content with a path: the part takes the path's last name as
        // its file name and reads its bytes from the file.
        request.files.push_back({"file", "", "application/octet-stream", "", path});
        // Inline content with no path is sent as given, CR LF included.
        request.files.push_back({"thumb", "face.png", "image/png", "\x89PNG\r\n", {}});
        request.fields = {{"note", "hello"}};

        HttpResponse response = Http::send(request);
        ASSERT_TRUE(response.ok()) << response.message;
        EXPECT_EQ(response.body, R"({"message":"SUCCESS"})");

        ASSERT_EQ(server.requestCount(), 1u);
        auto seen = server.requests()[0];
        EXPECT_EQ(seen.method, "POST");
        EXPECT_EQ(seen.header("device-id"), "dev-1");
        EXPECT_EQ(seen.header("authentication-code"), "0123abcd");
        EXPECT_FALSE(seen.header("Expect"));
        EXPECT_EQ(std::count_if(seen.headers.begin(), seen.headers.end(),
                                [](auto& h) { return h.first == "Content-Type"; }),
                  1);
        EXPECT_TRUE(seen.header("Content-Type")->starts_with("multipart/form-data; boundary="))
            << *seen.header("Content-Type");

        ASSERT_EQ(seen.parts.size(), 3u);
        const auto* file = seen.part("file");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->fileName, "downloadFile.mp3");
        EXPECT_EQ(file->contentType, "application/octet-stream");
        EXPECT_TRUE(file->content == fileBytes) << "file bytes differ, size " << file->content.size();
        ASSERT_TRUE(seen.part("thumb"));
        EXPECT_EQ(seen.part("thumb")->fileName, "face.png");
        EXPECT_EQ(seen.part("thumb")->contentType, "image/png");
        EXPECT_EQ(seen.part("thumb")->content, "\x89PNG\r\n");
        ASSERT_TRUE(seen.part("note"));
        EXPECT_EQ(seen.part("note")->content, "hello");
        EXPECT_EQ(seen.part("note")->fileName, "");
    }
}

TEST_F(HttpTest, AsyncCompletionRunsOnTheReplyQueue) {
    ManualClock::install();
    server.reply("/img.png", {200, "PNGDATA"});
    RunLoop& loop = RunLoop::main();

    std::optional<HttpResponse> got, refused;
    bool onMain = false;
    Http::sendAsync(HttpRequest::get(server.baseUrl() + "/img.png"), [&](HttpResponse r) {
        onMain = loop.isMainThread();
        got = std::move(r);
    });
    // The ftp URL is refused before any connection, yet its completion still arrives later rather
    // than inside the call.
    Http::sendAsync(HttpRequest::get("ftp://127.0.0.1/x"), [&](HttpResponse r) { refused = std::move(r); });
    // Completions never run inside the call, even for a request refused at once.
    EXPECT_FALSE(got);
    EXPECT_FALSE(refused);

    // Both completions are seen only once the main loop runs, and the first reports that it ran on
    // the main thread.
    ASSERT_TRUE(loop.runUntil([&] { return got && refused; }, 30));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(got->body, "PNGDATA");
    EXPECT_EQ(refused->error, HttpError::BadUrl);
}

TEST_F(HttpTest, FailuresAreReportedByKind) {
    testsupport::RefusedPort refusedPort;
    server.reply("/big", {200, std::string(5000, 'x')});
    server.reply("/big-chunked", ScriptedReply(200, std::string(50000, 'y')).inChunks());
    server.reply("/exact", {200, std::string(1000, 'z')});
    server.reply("/hangup", ScriptedReply(200, "never sent").hangUp());
    std::string base = server.baseUrl();

    struct Case {
        const char* name;
        HttpRequest request;
        HttpError error;
        bool reachesServer;
    };
    // Caps replies at 1000 bytes, so /exact at exactly 1000 bytes passes while the 5000-byte reply
    // and the chunked 50000-byte reply exceed the cap.
    auto capped = [](std::string url) {
        auto r = HttpRequest::get(std::move(url));
        r.maxReplyBytes = 1000;
        return r;
    };
    // A CR LF inside a header value is refused before sending, so no extra header reaches the
    // server.
    auto badHeader = HttpRequest::get(base + "/exact", {{"deviceId", "x\r\nX-Injected: 1"}});
    auto missingFile = HttpRequest::post(base + "/exact");
    // The upload path does not exist, so the send fails before anything reaches the server.
    missingFile.files.push_back({"file", "", "", "", "/nonexistent/upload.mp3"});
    // reachesServer says whether the server should have recorded the request; ftp, file,
    // javascript, scheme-less and empty URLs are refused before any connection.
    std::vector<Case> cases = {
        {"refused", HttpRequest::get(refusedPort.baseUrl() + "/x"), HttpError::Connect, false},
        {"reply over the cap", capped(base + "/big"), HttpError::TooLarge, true},
        {"chunked reply over the cap", capped(base + "/big-chunked"), HttpError::TooLarge, true},
        {"reply at the cap", capped(base + "/exact"), HttpError::None, true},
        {"closed without reply", HttpRequest::get(base + "/hangup"), HttpError::Other, true},
        {"ftp", HttpRequest::get("ftp://127.0.0.1:" + std::to_string(server.port()) + "/x"),
         HttpError::BadUrl, false},
        {"file", HttpRequest::get("file:///etc/passwd"), HttpError::BadUrl, false},
        {"no scheme", HttpRequest::get("127.0.0.1:" + std::to_string(server.port()) + "/exact"),
         HttpError::BadUrl, false},
        {"javascript", HttpRequest::get("javascript:alert(1)"), HttpError::BadUrl, false},
        {"empty", HttpRequest::get(""), HttpError::BadUrl, false},
        {"header with a line break", badHeader, HttpError::Other, false},
        {"missing upload file", missingFile, HttpError::Other, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        HttpResponse response = Http::send(c.request);
        EXPECT_EQ(response.error, c.error) << response.message;
        EXPECT_EQ(response.ok(), c.error == HttpError::None);
        // Every failure must carry a message and an empty body, even when some reply bytes had
        // already arrived.
        if (!response.ok()) {
            EXPECT_FALSE(response.message.empty());
            EXPECT_TRUE(response.body.empty()) << "no partial body on failure";
        }
        EXPECT_EQ(server.requestCount(), c.reachesServer ? 1u : 0u);
    }
}

// A reply that would come long after the request's time-out: only the
// time-out ends the request, well before the default one would.
TEST_F(HttpTest, TotalTimeoutCutsASlowReply) {
    // The reply is held back far longer than the 1.5 time-out set below.
    server.reply("/slow", ScriptedReply(200, "late").withDelay(120));
    auto request = HttpRequest::get(server.baseUrl() + "/slow");
    const double byDefault = request.timeout;
    request.timeout = 1.5;

    auto start = std::chrono::steady_clock::now();
    HttpResponse response = Http::send(request);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(response.error, HttpError::Timeout) << response.message;
    // The lower bound allows 0.1 of slack, so with a time-out of 1.5 the send must last at least
    // 1.4.
    EXPECT_GE(elapsed, request.timeout - 0.1);
    // Using half the default time-out as the upper bound shows that the 1.5 set here, not the
    // default, ended the request.
    EXPECT_LT(elapsed, byDefault / 2) << "not the request's own time-out";
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST(HttpHelpers, PercentEncodeKeepsOnlyUnreservedCharacters) {
    struct Case {
        std::string in, out;
    };
    // Only A-Z, a-z, 0-9 and - . _ ~ pass unchanged; every other byte, including NUL and each
    // UTF-8 byte of 语, becomes % followed by two upper-case hex digits.
    std::vector<Case> cases = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"&=?/#+%", "%26%3D%3F%2F%23%2B%25"},
        {"语", "%E8%AF%AD"},
        {std::string("a\0b", 3), "a%00b"},
        {"\r\n", "%0D%0A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Http::percentEncode(c.in), c.out) << c.in;

    EXPECT_EQ(Http::buildQuery({}), "");
    // Pairs keep their given order (b before a), and keys are encoded as well as values.
    EXPECT_EQ(Http::buildQuery({{"b", "1"}, {"a", "x y"}, {"k&", "="}}), "b=1&a=x%20y&k%26=%3D");
}

TEST(HttpsTest, TrustsTheTestCertificateOnlyThroughTheCaFile) {
    // The server uses HTTPS with a test certificate, and caFile() names the authority file that
    // signs it.
    LoopbackServer server(LoopbackServer::Mode::Https);
    ASSERT_FALSE(server.caFile().empty());
    server.reply("/ad/config", ScriptedReply::json(R"({"ok":1})"));

    // Both the address and the name localhost must pass verification against the same certificate.
    for (std::string host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        auto request =
            HttpRequest::get("https://" + host + ":" + std::to_string(server.port()) + "/ad/config?appid=7",
                             {{"aduser", "abc"}, {"adpwd", "123456"}});
        request.caFile = server.caFile();
        HttpResponse response = Http::send(request);
        ASSERT_TRUE(response.ok()) << response.message;
        EXPECT_EQ(response.body, R"({"ok":1})");
    }
    auto seen = server.requests().back();
    EXPECT_EQ(seen.param("appid"), "7");
    // Over HTTPS as well, only the caller's headers and Host reach the server.
    EXPECT_EQ(headerNames(seen), (std::set<std::string>{"Host", "aduser", "adpwd"}));

    server.clearRequests();
    // Without the CA file the certificate is not trusted: the send fails with Other, and the
    // server records no request.
    HttpResponse untrusted = Http::send(HttpRequest::get(server.baseUrl() + "/ad/config"));
    EXPECT_EQ(untrusted.error, HttpError::Other);
    EXPECT_FALSE(untrusted.message.empty());
    EXPECT_EQ(server.requestCount(), 0u);
}
