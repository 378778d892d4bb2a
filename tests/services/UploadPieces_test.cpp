/*
 * Tests three upload helpers: JsonReader's strict parsing, DeviceIdProvider's persistent id for
 * each home, and HttpUploadClient's multipart POST. The POST goes to a LoopbackServer with
 * scripted replies. The upload fixture posts a small file from a temporary home. It runs the main
 * loop until either the reply or the failure callback has fired.
 */
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/services/DeviceIdProvider.h"
#include "platform/services/HttpUploadClient.h"
#include "platform/services/JsonReader.h"
#include "tests/support/TempHome.h"
#include "tools/servers/LoopbackServer.h"

#include <gtest/gtest.h>

#include <optional>

using services::DeviceIdProvider;
using services::HttpUploadClient;
using services::JsonReader;

namespace {

TEST(JsonReaderTest, ParsesJsonAndGivesNullForAnythingElse) {
    EXPECT_EQ(JsonReader::parseJson(R"({"a":[1,"x"]})"), (nlohmann::json{{"a", {1, "x"}}}));
    EXPECT_TRUE(JsonReader::parseJson("[1]").is_array());
    // Empty, truncated, plain text, JSON followed by extra text, and markup all give null rather
    // than throwing.
    for (const char* bad : {"", "{", "SUCCESS", "{\"a\":1} trailing", "<html></html>"})
        EXPECT_TRUE(JsonReader::parseJson(bad).is_null()) << bad;
}

TEST(DeviceIdProviderTest, OneWellFormedIdPerInstallation) {
    std::string first;
    {
        // The id is kept in this temporary home, so it exists only within this scope.
        testsupport::TempHome home;
        first = DeviceIdProvider::deviceIdString();
        EXPECT_TRUE(DeviceIdProvider::isWellFormed(first)) << first;
        EXPECT_EQ(DeviceIdProvider::deviceIdString(), first);
        // The store holds exactly the id text, with no trailing newline.
        EXPECT_EQ(core::Files::read(DeviceIdProvider::storePath()), first);
        // A damaged store is replaced by a fresh id.
        core::Files::writeAtomic(DeviceIdProvider::storePath(), std::string("bad id\n"));
        std::string fresh = DeviceIdProvider::deviceIdString();
        EXPECT_TRUE(DeviceIdProvider::isWellFormed(fresh));
        EXPECT_NE(fresh, first);
        first = fresh;
    }
    testsupport::TempHome other;
    // A different home starts with no store and gets a new id.
    EXPECT_NE(DeviceIdProvider::deviceIdString(), first);
}

class HttpUploadClientTest : public ::testing::Test {
  protected:
    void SetUp() override { core::ManualClock::install(); }
    void post(HttpUploadClient::Upload upload) {
        // The callbacks fill reply or failure. The loop stops as soon as either is set, and the
        // assertion fails if neither is set within the limit of 20.
        HttpUploadClient::postMultipartFile(
            std::move(upload), [this](const std::string& text) { reply = text; },
            [this](const std::string& description) { failure = description; });
        ASSERT_TRUE(core::RunLoop::main().runUntil([this] { return reply || failure; }, 20));
    }
    HttpUploadClient::Upload uploadTo(const std::string& url) {
        HttpUploadClient::Upload u;
        u.url = url;
        u.file = home.path() / "voice.mp3";
        // The five-byte file is rewritten for every upload.
        core::Files::writeAtomic(u.file, std::string("bytes"));
        return u;
    }
    testsupport::TempHome home;
    standins::LoopbackServer server;
    std::optional<std::string> reply, failure;
};

// A 2xx reply is handed on; any other status is a failed upload, whatever
// its body says; so is a reply too large to take.
TEST_F(HttpUploadClientTest, ATwoHundredsReplyIsHandedOnAndAnyOtherFails) {
    // 201 counts as success, so the body is handed on.
    server.reply("/up", standins::ScriptedReply(201, "stored"));
    post(uploadTo(server.baseUrl() + "/up"));
    EXPECT_EQ(reply, "stored");
    ASSERT_EQ(server.requests().size(), 1u);
    // The file part keeps the file's own name.
    EXPECT_EQ(server.requests()[0].parts[0].fileName, "voice.mp3");

    // Cleared first, because post stops as soon as either value is set, and a leftover value would
    // end the wait at once.
    reply.reset();
    // A 404 fails even though its body looks like a success.
    server.reply("/gone", standins::ScriptedReply(404, "SUCCESS"));
    post(uploadTo(server.baseUrl() + "/gone"));
    EXPECT_FALSE(reply);
    EXPECT_EQ(failure, "The server answered with HTTP status 404.");

    failure.reset();
    // A 100 KiB body is more than the client will take, so even status 200 fails, with a non-empty
    // description.
    server.reply("/big", standins::ScriptedReply(200, std::string(100 * 1024, 'x')));
    post(uploadTo(server.baseUrl() + "/big"));
    EXPECT_FALSE(reply);
    EXPECT_TRUE(failure && !failure->empty());
}

TEST_F(HttpUploadClientTest, ASlowServerTimesOut) {
    // The reply is delayed by 3 while the upload allows only 1, so the timeout fires first.
    server.reply("/slow", standins::ScriptedReply(200, "late").withDelay(3));
    auto upload = uploadTo(server.baseUrl() + "/slow");
    upload.timeout = 1;
    post(upload);
    EXPECT_FALSE(reply);
    EXPECT_TRUE(failure);
}

} // namespace
