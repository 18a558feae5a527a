/*
 * Checks how form values are percent-escaped and how named fields are joined into one body. A
 * table of inputs and expected texts drives the escaping test, while single tests cover joining
 * and an embedded NUL. Where curl is built in, the escaper's output is also compared with curl's
 * over all 256 byte values.
 */
#include <gtest/gtest.h>

#ifdef KOBAR_HAVE_CURL
#include <curl/curl.h>
#endif

#include <string>

#include "engine/net/FormEncoding.h"

namespace {

struct EscapeCase {
    const char* value;
    const char* escaped;
};

class EscapeFormValueTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeFormValueTest, EscapesAllButUnreservedCharacters) {
    EXPECT_EQ(engine::escapeFormValue(GetParam().value), GetParam().escaped);
}

// Escaping goes byte by byte, so the two UTF-8 bytes C3 BC give two escapes, and a space becomes
// %20 rather than '+'.
INSTANTIATE_TEST_SUITE_P(Values, EscapeFormValueTest,
                         testing::Values(EscapeCase{"", ""}, EscapeCase{"Guest42", "Guest42"},
                                         EscapeCase{"-._~", "-._~"},
                                         // The separators of the form itself, and '+' (a space to a decoder).
                                         EscapeCase{"a&b=c+d", "a%26b%3Dc%2Bd"},
                                         EscapeCase{"two words", "two%20words"}, EscapeCase{"100%", "100%25"},
                                         EscapeCase{"https://x/p?q=1#f", "https%3A%2F%2Fx%2Fp%3Fq%3D1%23f"},
                                         EscapeCase{"\xC3\xBC", "%C3%BC"},
                                         EscapeCase{"line\r\n", "line%0D%0A"}));

// Names go out unescaped, brackets included, and an empty value still leaves its name and '='.
TEST(EncodeFormTest, JoinsFieldsInOrderWithNamesAsWritten) {
    EXPECT_EQ(engine::encodeForm({{"gameId", "0123abc"}, {"user[name]", "Ada & Bo"}, {"empty", ""}}),
              "gameId=0123abc&user[name]=Ada%20%26%20Bo&empty=");
    EXPECT_EQ(engine::encodeForm({}), "");
}

TEST(EncodeFormTest, EmbeddedNulByteIsEscapedNotCut) {
    // The explicit length keeps what follows the NUL; from the bare literal the string would end
    // after "a".
    const std::string value("a\0b", 3);
    EXPECT_EQ(engine::escapeFormValue(value), "a%00b");
}

#ifdef KOBAR_HAVE_CURL
// The form's escaping is our own, so that a form needs no curl: byte for byte it is curl's.
TEST(EncodeFormTest, EveryByteIsEscapedAsCurlEscapesIt) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    for (const std::string& value : {all, std::string("Ada & Bo"), std::string("\xF0\x9F\x8F\xB9 ~x")}) {
        // The size is passed because the first value begins with a NUL byte.
        char* curl = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
        ASSERT_NE(curl, nullptr);
        EXPECT_EQ(engine::escapeFormValue(value), curl);
        curl_free(curl);
    }
}
#endif

}  // namespace
