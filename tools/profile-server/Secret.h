#pragma once

#include <string>
#include <string_view>

namespace profile_server {

// The secret that lets a client act for an account: 256 bits from the system's entropy, as 64
// lowercase hexadecimal digits. The server hands it out once and keeps only its hash.
std::string newSecret();
bool isSecretForm(std::string_view text);
// SHA-256 of the secret, in hexadecimal: what the database holds.
std::string secretHash(std::string_view secret);

}  // namespace profile_server
