#pragma once

#include <string>
#include <string_view>

// Text helpers of the app.
class StringUtil {
  public:
    // MD5 of the text's UTF-8 bytes up to the first NUL, as 32 lower-case hex digits.
    static std::string md5Digest(std::string_view text);
};
