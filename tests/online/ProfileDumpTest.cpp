/*
 * Sets a profile id and name, dumps the game as JSON and parses it back; the name's quotes would
 * break the document if the dump did not escape them.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "app/GameDump.h"
#include "engine/testing/Harness.h"
#include "online/UserProfile.h"
#include "support/GameHarness.h"

TEST(ProfileDump, TheGameObjectCarriesTheProfileIdAndName) {
    GameHarness h;
    h.game().profile().setID("5f0c8a1b2c3d4e5f60718293");
    h.game().profile().setUserName("Ada \"& Bo\"");
    rapidjson::Document doc;
    doc.Parse(gameDumpJson(h.game()).c_str());
    // Checked before indexing, because RapidJSON's operator[] requires the member to exist.
    ASSERT_TRUE(doc.IsObject() && doc.HasMember("profile") && doc["profile"].IsObject());
    const auto& profile = doc["profile"];
    ASSERT_TRUE(profile.HasMember("id") && profile["id"].IsString());
    ASSERT_TRUE(profile.HasMember("userName") && profile["userName"].IsString());
    EXPECT_STREQ(profile["id"].GetString(), "5f0c8a1b2c3d4e5f60718293");
    EXPECT_STREQ(profile["userName"].GetString(), "Ada \"& Bo\"");
}
