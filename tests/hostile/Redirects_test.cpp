/*
 * Checks that an HTTP client follows a redirect only when the target keeps the request's scheme,
 * host and port. Three loopback servers answer "/final" with different bodies, so the body shows
 * which one was reached. Each case scripts a "/hop" reply with a status and a location header,
 * then sends a GET carrying a credential header and checks one of three outcomes. Across all cases
 * the "other" server must never get a request.
 */
#include "platform/core/Http.h"
#include "tools/servers/LoopbackServer.h"

#include <gtest/gtest.h>

using core::Http;
using core::HttpError;
using core::HttpRequest;
using standins::LoopbackServer;
using standins::ScriptedReply;

namespace {

// A redirect keeps the request's headers, credentials among them: it is
// followed only to the same scheme, host and port, whatever the case of the
// header's name (HTTP/2 servers send it in lower case) and whatever the 3xx
// (curl follows a 304's too). A Location beside a status that is no redirect
// is only a header of the reply.
TEST(Redirects, AreFollowedOnlyToTheSameSchemeHostAndPort) {
    // Each request trusts secure's CA file, so a refused https hop comes from the redirect rule
    // and not from the certificate.
    LoopbackServer first, other, secure(LoopbackServer::Mode::Https);
    first.reply("/final", {200, "here"});
    other.reply("/final", {200, "taken"});
    secure.reply("/final", {200, "secure"});
    std::string port = std::to_string(first.port());
    // Followed means first's "/final" body arrives; Refused means a Redirect error with an empty
    // body; Kept means the hop reply itself comes back.
    enum class Outcome { Followed, Refused, Kept };
    using enum Outcome;
    struct Case {
        std::string name;
        LoopbackServer& from;
        int status;
        std::string location;
        Outcome outcome;
        // Cases that spell this name in another case check that header-name matching ignores case.
        std::string header = "Location";
    } cases[] = {
        {"a path on the same server", first, 302, "/final", Followed},
        {"the same server in full", first, 307, first.baseUrl() + "/final", Followed},
        {"another port", first, 302, other.baseUrl() + "/final", Refused},
        {"another host name", first, 307, "http://localhost:" + port + "/final", Refused},
        {"scheme-relative to another port", first, 301,
         "//127.0.0.1:" + std::to_string(other.port()) + "/final", Refused},
        {"http to https", first, 308, secure.baseUrl() + "/final", Refused},
        {"https to http", secure, 302, other.baseUrl() + "/final", Refused},
        {"https to http on the same port", secure, 302, "http://127.0.0.1:" + std::to_string(secure.port()),
         Refused},
        {"a lower-case header to another port", first, 302, other.baseUrl() + "/final", Refused, "location"},
        {"a mixed-case header to another port", first, 307, other.baseUrl() + "/final", Refused, "LoCaTiOn"},
        {"a lower-case header to the same server", first, 302, "/final", Followed, "location"},
        {"a 201 naming another server", first, 201, other.baseUrl() + "/final", Kept},
        {"a 304 naming another server", first, 304, other.baseUrl() + "/final", Refused},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the zero count checked after the switch covers only this case.
        other.clearRequests();
        c.from.reply("/hop", ScriptedReply(c.status, "hop").withHeader(c.header, c.location));
        auto request = HttpRequest::get(c.from.baseUrl() + "/hop", {{"adpwd", "secret"}});
        request.caFile = secure.caFile();
        auto response = Http::send(request);
        switch (c.outcome) {
        case Followed:
            ASSERT_TRUE(response.ok()) << response.message;
            EXPECT_EQ(response.body, "here");
            // The credential header sent to "/hop" must also reach the target of a followed
            // redirect.
            EXPECT_EQ(first.requestsTo("/final").back().header("adpwd"), "secret");
            break;
        case Refused:
            EXPECT_EQ(response.error, HttpError::Redirect);
            EXPECT_FALSE(response.message.empty());
            // The refusal message must name no host, not even the loopback address.
            EXPECT_EQ(response.message.find("127.0.0.1"), std::string::npos) << response.message;
            EXPECT_TRUE(response.body.empty());
            break;
        case Kept:
            ASSERT_TRUE(response.ok()) << response.message;
            EXPECT_EQ(response.status, c.status);
            EXPECT_EQ(response.body, "hop");
            // The header was sent as written in the case and is read back here in lower case.
            EXPECT_EQ(response.header("location"), c.location);
            break;
        }
        // No case, whatever its outcome, may send a request to the other port.
        EXPECT_EQ(other.requestCount(), 0u);
    }
}

} // namespace
