/*
 * Checks the two hex digest functions: hex against fixed input and digest pairs, and hexOfText for
 * how it treats a zero byte inside the string.
 */
#include "platform/core/Md5.h"

#include <gtest/gtest.h>

using namespace core;

TEST(Md5Test, KnownDigests) {
    const std::pair<std::string, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8"},
        {"\xe4\xbd\xa0\xe5\xa5\xbd", "7eca689f0d3389d9dea66ae112e5cfd7"}, // "你好" in UTF-8
    };
    for (const auto& [input, digest] : vectors)
        EXPECT_EQ(Md5::hex(input), digest) << input;
}

TEST(Md5Test, TextDigestStopsAtTheFirstZeroByte) {
    EXPECT_EQ(Md5::hexOfText(std::string("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5::hexOfText(std::string("\0abc", 4)), "d41d8cd98f00b204e9800998ecf8427e");
    // hex reads all seven bytes while hexOfText stops at the zero, so the same string must give
    // two different digests.
    EXPECT_NE(Md5::hex(std::string("abc\0def", 7)), Md5::hexOfText(std::string("abc\0def", 7)));
}
