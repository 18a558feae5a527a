/*
 * Checks how a profile is loaded from and saved to one JSON text under the "UserProfile" settings
 * key. Loading happens in the constructor, so each test puts the stored text in place first, or
 * saves through one profile and reads through another. A helper joins all ten fields into one
 * string, which lets the table of damaged or unusual texts state a complete result in a few
 * characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/storage/SettingsStore.h"
#include "engine/testing/Harness.h"
#include "online/UserProfile.h"
#include "support/GameHarness.h"

namespace {

// The saved form in full: ten members in a fixed order without blanks, where an unset field is
// written as empty text and not left out. The two literals join into one string.
constexpr const char* kEmptyButId =
    R"({"id":"abc","userName":"","email":"","phoneNo":"","gender":"","firstName":"","lastName":"",)"
    R"("picture":"","location":"","facebookId":""})";

class UserProfileTest : public testing::Test {
protected:
    engine::SettingsStore& settings() { return h_.game().settings(); }
    GameHarness h_;
};

// Every getter, so a case can say what all ten fields hold.
std::string fields(const UserProfile& p) {
    // Nine bars separate ten fields, so an empty profile gives nine bars and nothing else, and one
    // with just an id gives "abc" followed by nine bars.
    return p.getID() + "|" + p.getUserName() + "|" + p.getEmail() + "|" + p.getPhoneNo() + "|" +
           p.getGender() + "|" + p.getFirstName() + "|" + p.getLastName() + "|" + p.getPicture() + "|" +
           p.getLocation() + "|" + p.getFacebookID();
}

TEST_F(UserProfileTest, FirstLaunchIsEmptyAndLogsTheEmptyProfileString) {
    UserProfile profile(settings());
    EXPECT_EQ(fields(profile), "|||||||||");
    const auto& lines = h_.log().lines();
    // Stops the test if there are too few lines, as the checks below index the first four. More
    // lines may follow them.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "creating user profile instance");
    EXPECT_EQ(lines[1], "loading user profile data");
    EXPECT_EQ(lines[2], "profileString: ");
    EXPECT_EQ(lines[3], "after loading user profile data");
    // Loading alone must not write: an empty profile leaves no key behind.
    EXPECT_FALSE(settings().hasKey("UserProfile"));
}

TEST_F(UserProfileTest, SavesOneCompactDocumentInTheFixedOrder) {
    UserProfile profile(settings());
    profile.setID("abc");
    profile.saveData();
    EXPECT_EQ(settings().getStringForKey("UserProfile"), kEmptyButId);
}

TEST_F(UserProfileTest, EveryFieldLoadsBackExactlyWhateverItHolds) {
    // Longer than 65,535 characters, so a length kept in 16 bits somewhere on the way would cut
    // it.
    const std::string longText(70000, 'x');
    // The zero character is added separately because a plain literal would end there when turned
    // into a string. Together with the quote, the backslash and the line break, it has to be
    // escaped to survive in JSON.
    const std::string odd =
        std::string("quote \" back \\ slash / tab \t nl \n nul ") + '\0' + " end \xE2\x82\xAC";
    {
        // The inner block destroys this profile before the database is reopened, so the second one
        // can know just what was stored.
        UserProfile profile(settings());
        profile.setID("5f0c8a1b2c3d4e5f60718293");
        profile.setUserName(odd);
        profile.setEmail("a@b.example");
        profile.setPicture("https://pics.example/p?x=1&y=2");
        profile.setFirstName(longText);
        profile.setLastName("");
        profile.setGender("female");
        profile.setLocation("Lagos, Nigeria");
        profile.setFacebookID("1000123");
        profile.saveData();
    }
    h_.reopenDatabase();
    UserProfile again(settings());
    EXPECT_EQ(again.getID(), "5f0c8a1b2c3d4e5f60718293");
    EXPECT_EQ(again.getUserName(), odd);
    EXPECT_EQ(again.getUserName().size(), odd.size());
    EXPECT_EQ(again.getEmail(), "a@b.example");
    EXPECT_EQ(again.getPicture(), "https://pics.example/p?x=1&y=2");
    EXPECT_EQ(again.getFirstName(), longText);
    EXPECT_EQ(again.getLastName(), "");
    EXPECT_EQ(again.getGender(), "female");
    EXPECT_EQ(again.getLocation(), "Lagos, Nigeria");
    EXPECT_EQ(again.getFacebookID(), "1000123");
    EXPECT_EQ(again.getPhoneNo(), "");
}

TEST_F(UserProfileTest, PhoneNumberIsCarriedThroughTheStoredDocument) {
    // The number comes in through the stored text and not through a setter. Saving rebuilds the
    // whole document, so a field that was not loaded would be lost here.
    settings().setStringForKey("UserProfile", R"({"id":"u1","phoneNo":"+234 800"})");
    UserProfile profile(settings());
    EXPECT_EQ(profile.getPhoneNo(), "+234 800");
    profile.saveData();
    EXPECT_NE(settings().getStringForKey("UserProfile").find(R"("phoneNo":"+234 800")"), std::string::npos);
}

struct StoredCase {
    // Used as the suffix of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    std::string stored;
    std::string expected;  // fields() after loading
};

class StoredTextTest : public UserProfileTest, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredTextTest, LoadsWhatItCanAndNeverMore) {
    settings().setStringForKey("UserProfile", GetParam().stored);
    UserProfile profile(settings());
    EXPECT_EQ(fields(profile), GetParam().expected);
    // The closing log line appears for refused texts too, so loading runs to its end whatever it
    // finds.
    EXPECT_TRUE(h_.log().contains("after loading user profile data"));
}

// A text that does not parse, lacks an id, nests too deeply or is too long loads nothing at all.
// It is the presence of the id that counts and not its type: {"id":42,"userName":"Ada"} leaves the
// id empty but keeps the name. In TooLarge the name alone reaches the limit, so the document
// around it goes over.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredTextTest,
    testing::Values(
        StoredCase{"EmptyArray", "[]", "|||||||||"}, StoredCase{"EmptyObject", "{}", "|||||||||"},
        StoredCase{"NotJson", "{\"id\":\"abc\"", "|||||||||"},
        StoredCase{"NoId", R"({"userName":"Ada","email":"e"})", "|||||||||"},
        // Ours always has ten strings; a missing or odd member reads as empty text.
        StoredCase{"OnlyId", R"({"id":"abc"})", "abc|||||||||"},
        StoredCase{"WrongTypes",
                   R"({"id":"abc","userName":7,"email":null,"gender":["m"],"location":{"name":"x"}})",
                   "abc|||||||||"},
        StoredCase{"IdNotText", R"({"id":42,"userName":"Ada"})", "|Ada||||||||"},
        StoredCase{"DeeplyNested",
                   R"({"id":"abc","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
                   "|||||||||"},
        StoredCase{"TooLarge",
                   R"({"id":"abc","userName":")" + std::string(UserProfile::kMaxDocumentBytes, 'n') + "\"}",
                   "|||||||||"}),
    [](const testing::TestParamInfo<StoredCase>& test) { return test.param.name; });

}  // namespace
