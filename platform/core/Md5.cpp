/*
 * Hashes with OpenSSL's one-shot EVP digest and spells each digest byte as two hex digits, high
 * nibble first.
 */
#include "platform/core/Md5.h"

#include <openssl/evp.h>

namespace core {

std::string Md5::hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest gives an empty string.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(digits[digest[i] >> 4]);
        out.push_back(digits[digest[i] & 0x0f]);
    }
    return out;
}

std::string Md5::hexOfText(std::string_view text) {
    // With no zero byte, find gives npos and the whole text is hashed.
    return hex(text.substr(0, text.find('\0')));
}

} // namespace core
