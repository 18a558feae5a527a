/*
 * Makes secrets, checks their form and hashes them; newSecret() and secretHash() both write their
 * bytes through hex().
 */
#include "Secret.h"

#include <openssl/evp.h>
#include <sys/random.h>

namespace profile_server {
namespace {

constexpr char kHex[] = "0123456789abcdef";

std::string hex(const unsigned char* bytes, std::size_t size) {
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High half first: the byte 0x3f gives "3", then "f".
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0xF];
    }
    return out;
}

}  // namespace

std::string newSecret() {
    unsigned char bytes[32];
    std::size_t got = 0;
    // getrandom may give fewer bytes than asked, or fail when a signal interrupts it; the loop
    // asks for the rest.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    return hex(bytes, sizeof bytes);
}

bool isSecretForm(std::string_view text) {
    // 32 bytes at two digits each.
    if (text.size() != 64) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string secretHash(std::string_view secret) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(secret.data(), secret.size(), digest, &size, EVP_sha256(), nullptr);
    return hex(digest, size);
}

}  // namespace profile_server
