#pragma once

#include <string>
#include <string_view>

namespace core {

// MD5 digests as 32 lower-case hex digits.
class Md5 {
  public:
    // Digest of the bytes as given (zero bytes included).
    static std::string hex(std::string_view bytes);
    // Digest of a C-style text: the bytes before the first zero byte.
    static std::string hexOfText(std::string_view text);
};

} // namespace core
