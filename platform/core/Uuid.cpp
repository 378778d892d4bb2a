/*
 * Makes a random version 4 UUID from 16 random bytes, written as upper-case hex in 8-4-4-4-12
 * groups.
 */
#include "platform/core/Uuid.h"

#include <openssl/rand.h>

#include <cstdint>
#include <random>

namespace core {

std::string Uuid::make() {
    uint8_t b[16];
    // If OpenSSL's generator fails, std::random_device fills the bytes instead, and each draw is
    // cut to its low eight bits.
    if (RAND_bytes(b, sizeof b) != 1) {
        std::random_device rd;
        for (auto& byte : b)
            byte = static_cast<uint8_t>(rd());
    }
    b[6] = static_cast<uint8_t>((b[6] & 0x0f) | 0x40); // version 4
    b[8] = static_cast<uint8_t>((b[8] & 0x3f) | 0x80); // RFC 4122 variant
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[b[i] >> 4]);
        out.push_back(digits[b[i] & 0x0f]);
    }
    return out;
}

} // namespace core
