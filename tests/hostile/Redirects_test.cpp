#include "platform/core/Http.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

using core::Http;
using core::HttpError;
using core::HttpRequest;
using testsupport::LoopbackServer;
using testsupport::ScriptedReply;

namespace {

// A redirect keeps the request's headers, credentials among them: it is
// followed only to the same scheme, host and port.
TEST(Redirects, AreFollowedOnlyToTheSameSchemeHostAndPort) {
    LoopbackServer first, other, secure(LoopbackServer::Mode::Https);
    first.reply("/final", {200, "here"});
    other.reply("/final", {200, "taken"});
    secure.reply("/final", {200, "secure"});
    std::string port = std::to_string(first.port());
    struct Case {
        std::string name;
        LoopbackServer& from;
        int status;
        std::string location;
        bool followed;
    } cases[] = {
        {"a path on the same server", first, 302, "/final", true},
        {"the same server in full", first, 307, first.baseUrl() + "/final", true},
        {"another port", first, 302, other.baseUrl() + "/final", false},
        {"another host name", first, 307, "http://localhost:" + port + "/final", false},
        {"scheme-relative to another port", first, 301,
         "//127.0.0.1:" + std::to_string(other.port()) + "/final", false},
        {"http to https", first, 308, secure.baseUrl() + "/final", false},
        {"https to http", secure, 302, other.baseUrl() + "/final", false},
        {"https to http on the same port", secure, 302, "http://127.0.0.1:" + std::to_string(secure.port()),
         false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        other.clearRequests();
        c.from.reply("/hop", ScriptedReply(c.status, "").withHeader("Location", c.location));
        auto request = HttpRequest::get(c.from.baseUrl() + "/hop", {{"adpwd", "secret"}});
        request.caFile = secure.caFile();
        auto response = Http::send(request);
        if (c.followed) {
            ASSERT_TRUE(response.ok()) << response.message;
            EXPECT_EQ(response.body, "here");
            EXPECT_EQ(first.requestsTo("/final").back().header("adpwd"), "secret");
        } else {
            EXPECT_EQ(response.error, HttpError::Redirect);
            EXPECT_FALSE(response.message.empty());
            EXPECT_EQ(response.message.find("127.0.0.1"), std::string::npos) << response.message;
            EXPECT_TRUE(response.body.empty());
        }
        EXPECT_EQ(other.requestCount(), 0u);
    }
}

} // namespace
