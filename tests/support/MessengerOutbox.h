#pragma once

#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Md5.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// The JSON lines of a messenger's outbox file.
inline std::vector<nlohmann::json> outboxLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::istringstream text(core::Files::read(file).value_or(""));
    for (std::string line; std::getline(text, line);)
        lines.push_back(nlohmann::json::parse(line, nullptr, false));
    return lines;
}

// A voice sent to WeChat: a music message whose both URLs are the upload's.
inline void expectWeChatVoice(const nlohmann::json& m, int scene, const std::string& url,
                              const std::string& thumbnail) {
    EXPECT_EQ(m["kind"], "music");
    EXPECT_EQ(m["scene"], scene);
    EXPECT_EQ(m["title"], "语音消息");
    EXPECT_EQ(m["description"], "*/@#!%#~@$!!%$@#%!$");
    EXPECT_EQ(m["musicUrl"], url);
    EXPECT_EQ(m["musicDataUrl"], url);
    EXPECT_EQ(m["textOnly"], false);
    EXPECT_EQ(m["thumbnail"]["name"], thumbnail);
}

// A voice sent to QQ: an audio message with the preset's picture as preview.
inline void expectQQVoice(const nlohmann::json& m, const std::string& url, const std::string& preview) {
    EXPECT_EQ(m["kind"], "audio");
    EXPECT_EQ(m["url"], url);
    EXPECT_EQ(m["title"], "搞怪变声器");
    EXPECT_EQ(m["description"], "听听我变声后的声音，笑死我了！");
    auto path = core::Bundle::mainBundle().pathForResource(preview, "png");
    ASSERT_TRUE(path) << preview;
    auto png = core::Files::read(*path).value_or("");
    EXPECT_EQ(m["previewImage"]["bytes"], png.size());
    EXPECT_EQ(m["previewImage"]["md5"], core::Md5::hex(png));
}

} // namespace testsupport
