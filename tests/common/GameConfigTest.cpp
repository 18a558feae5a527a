/*
 * Loads configuration files, the shipped one and some written on the spot, and checks which values
 * replace the built-in ones. A usable file overrides key by key, while an unusable one makes load
 * return false and leaves the values as they were. The harness supplies the folder the files go to
 * and the log in which each fallback or refusal must be explained.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/GameConfig.h"
#include "engine/base/FileUtils.h"
#include "engine/testing/Harness.h"

namespace {

class Config : public ::testing::Test {
protected:
    // Each call overwrites the same file, so a test has one written config at a time. The stream
    // is a temporary that closes at the end of its statement, so the text is complete on disk
    // before the path is returned.
    std::string write(const std::string& text) {
        std::string path = h_.dataDir() + "/config.json";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    engine::Harness h_;
};

}  // namespace

TEST_F(Config, TheShippedFileLoadsEveryKey) {
    GameConfig config;
    const std::string builtInServer = config.profileServerBaseUrl();
    ASSERT_TRUE(config.load());  // resources/config.json through the search paths
    // A missing key or a value of the wrong type is logged, as the next test shows, so an empty
    // log means neither was met. The front() is evaluated only when the check fails, when there is
    // a line to show.
    EXPECT_TRUE(h_.log().lines().empty()) << h_.log().lines().front();
    // The server is the build's: a phone built without one must not find this machine's in the file.
    EXPECT_EQ(config.profileServerBaseUrl(), builtInServer);
    EXPECT_EQ(config.profileServerGameId(), "6b6f62617200000000000001");
    EXPECT_FALSE(config.moreGamesUrl().empty());
    const std::string ids[] = {config.iceAchievementId(),           config.idolAchievementId(),
                               config.fireballAchievementId(),      config.killAchievementId1(),
                               config.killAchievementId2(),         config.killAchievementId3(),
                               config.killAchievementId4(),         config.nriDefeatedAchievementId(),
                               config.beninDefeatedAchievementId(), config.beninExtraAchievementId(),
                               config.sokotoDefeatedAchievementId()};
    // Compares each id with those before it, so the 11 ids make 55 pairs and none may be shared.
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        EXPECT_FALSE(ids[i].empty()) << i;
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]) << i << " " << j;
    }
}

TEST_F(Config, AFileOverridesWhatItNamesAndKeepsTheRest) {
    GameConfig config;
    // A new address, a number where a string belongs, an empty string and an unknown nested key:
    // none of them makes the load fail.
    std::string path = write(R"({"profileServerBaseUrl": "http://127.0.0.1:9999/", "killAchievementId2": 7,
                                 "iceAchievementId": "", "extra": {"nested": [1, 2]}})");
    ASSERT_TRUE(config.load(path));
    EXPECT_EQ(config.profileServerBaseUrl(), "http://127.0.0.1:9999/");
    EXPECT_EQ(config.iceAchievementId(), "");  // an empty id is a value: it turns the unlock off
    EXPECT_EQ(config.killAchievementId2(), "kobar.achievement.kill2");
    EXPECT_TRUE(h_.log().contains("GameConfig: \"killAchievementId2\" in " + path +
                                  " is not a string; keeping \"kobar.achievement.kill2\""));
    EXPECT_TRUE(
        h_.log().containsSubstring("has no \"profileServerGameId\"; keeping \"6b6f62617200000000000001\""));
}

TEST_F(Config, ABadFileChangesNothing) {
    // One object serves all the cases, so a value let in by one bad file would also show in the
    // next.
    GameConfig config;
    struct Case {
        const char* what;
        std::string text;
        const char* logged;
    };
    const Case cases[] = {
        {"not JSON", R"({"profileServerGameId": "x",)", "is not valid JSON"},
        {"not an object", R"(["profileServerGameId", "x"])", "is not a JSON object"},
        {"too deep", std::string(40, '[') + std::string(40, ']'), "nests deeper than"},
        {"too large", "{\"profileServerGameId\": \"" + std::string(70000, 'x') + "\"}", "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the count of messages below would include those of earlier cases.
        h_.log().clear();
        EXPECT_FALSE(config.load(write(c.text)));
        EXPECT_EQ(config.profileServerGameId(), "6b6f62617200000000000001");
        EXPECT_TRUE(h_.log().containsSubstring(c.logged));
        int ours = 0;
        // Counts only lines that begin with the prefix; other parts of the engine may log too.
        for (const auto& l : h_.log().lines()) ours += l.rfind("GameConfig: ", 0) == 0;
        EXPECT_EQ(ours, 1);
    }
    EXPECT_FALSE(config.load(h_.dataDir() + "/missing.json"));
    EXPECT_TRUE(h_.log().containsSubstring("cannot find"));
}

TEST_F(Config, BracketsInsideStringsDoNotCountAsNesting) {
    GameConfig config;
    // The escaped quote stands between the two runs of brackets. A depth count that took it for
    // the end of the string would count the braces after it.
    ASSERT_TRUE(config.load(write(R"({"moreGamesUrl": "https://example.com/[[[[[[[[[[[[\"{{{{{{{{{{"})")));
    EXPECT_EQ(config.moreGamesUrl(), "https://example.com/[[[[[[[[[[[[\"{{{{{{{{{{");
}
