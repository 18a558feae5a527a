// libFuzzer target for both ends of a form post: the game's encoder and the profile server's
// form-body parser. The input is parsed as a body as it stands, and, taken as a value, must come
// back from the server's parser exactly as the game encoded it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FormBody.h"
#include "engine/net/FormEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!profile_server::FormBody::parse(text, error) && error.empty()) __builtin_trap();

    const std::string body = engine::encodeForm({{"gameId", "0123456789abcdef01234567"}, {"userName", text}});
    auto decoded = profile_server::FormBody::parse(body, error);
    // The server takes clean text of its size; what it takes must be what was sent.
    const bool acceptable =
        profile_server::isCleanText(text) && text.size() <= profile_server::FormBody::kMaxFieldBytes;
    if (acceptable && !decoded) __builtin_trap();
    if (decoded) {
        const std::string* name = decoded->find("userName");
        if (!name || *name != text) __builtin_trap();
    }
    return 0;
}
