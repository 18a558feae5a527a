#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace profile_server {

// A decoded application/x-www-form-urlencoded body. Everything in it is checked on the way in
// (escapes, UTF-8, length), so the handlers and the database only ever see clean text.
class FormBody {
public:
    static constexpr std::size_t kMaxFieldBytes = 4096;

    // Null with `error` set (a message for the client) when the body is malformed.
    static std::optional<FormBody> parse(std::string_view body, std::string& error);

    bool has(const std::string& name) const { return fields_.count(name) != 0; }
    // Null when absent.
    const std::string* find(const std::string& name) const;

private:
    std::map<std::string, std::string> fields_;
};

// Decodes %XX escapes and '+' as a space; null on a broken escape.
std::optional<std::string> decodeFormText(std::string_view text);

// Well-formed UTF-8 without NUL bytes (JSON and SQLite text both take it as it is).
bool isCleanText(std::string_view text);

// A whole decimal integer in [min, max]: no sign but '-', no spaces, no trailing junk.
std::optional<long long> parseInteger(std::string_view text, long long min, long long max);

// Our game and user ids: 24 lowercase hexadecimal digits.
bool isHexId(std::string_view text);

}  // namespace profile_server
