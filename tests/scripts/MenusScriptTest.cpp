#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameProcess.h"

#ifdef __clang__
#pragma clang diagnostic ignored "-Wambiguous-reversed-operator"
#endif

namespace {

// One run of tests/scripts/menus.script through the real game, headless, from a fresh data folder.
class MenusScript : public ::testing::Test {
protected:
    // Runs once for the whole suite, since starting the game for each test would repeat the same
    // script.
    static void SetUpTestSuite() {
        kobar::test::GameProcess game;
        engine::test::CommandResult r =
            game.run("--headless --script " + std::string(KOBAR_SOURCE_DIR) + "/tests/scripts/menus.script");
        output_ = r.output;
        exitCode_ = r.status;
        std::istringstream lines(output_);
        for (std::string line; std::getline(lines, line);) {
            // A search from position 0 backwards matches only at the start of the line, so log
            // lines mixed into the output are passed over.
            if (line.rfind("{\"frame\":", 0) != 0) continue;
            auto doc = std::make_unique<rapidjson::Document>();
            doc->Parse(line.c_str());
            // A dump that was cut short is dropped, and its frame then counts as never dumped.
            if (doc->HasParseError() || !doc->IsObject()) continue;
            dumps_[(*doc)["frame"].GetInt()] = std::move(doc);
        }
    }
    static void TearDownTestSuite() { dumps_.clear(); }

    static const rapidjson::Document* dump(int frame) {
        auto it = dumps_.find(frame);
        return it == dumps_.end() ? nullptr : it->second.get();
    }
    static std::vector<std::string> scenes(int frame) {
        std::vector<std::string> out;
        if (const auto* d = dump(frame))
            for (const auto& s : (*d)["scenes"].GetArray()) out.push_back(s.GetString());
        return out;
    }
    // The first node of that name in the running scene's tree, depth first.
    static const rapidjson::Value* find(const rapidjson::Value& node, const std::string& name) {
        // The node itself is tried before its children, so of two nodes with the same name the
        // outer or earlier one wins.
        if (node.HasMember("name") && name == node["name"].GetString()) return &node;
        if (!node.HasMember("children")) return nullptr;
        for (const auto& c : node["children"].GetArray())
            if (const auto* f = find(c, name)) return f;
        return nullptr;
    }
    static const rapidjson::Value* node(int frame, const std::string& name) {
        const auto* d = dump(frame);
        return d && d->HasMember("tree") ? find((*d)["tree"], name) : nullptr;
    }
    static std::string text(int frame, const std::string& name) {
        const auto* n = node(frame, name);
        return n && n->HasMember("text") ? n->operator[]("text").GetString() : "<none>";
    }
    // A node without an "enabled" entry counts as enabled, while a node that is not in the tree
    // counts as not enabled.
    static bool enabled(int frame, const std::string& name) {
        const auto* n = node(frame, name);
        return n && !(n->HasMember("enabled") && !(*n)["enabled"].GetBool());
    }
    // Text of the named label inside the named panel.
    static std::string textIn(int frame, const std::string& panel, const std::string& name) {
        // The search starts at the panel because names repeat: UPGRADEN0 appears in the fire, ice,
        // idol and wall panels, and a search of the whole tree would return the first for all
        // four.
        const auto* p = node(frame, panel);
        const auto* n = p ? find(*p, name) : nullptr;
        return n && n->HasMember("text") ? (*n)["text"].GetString() : "<none>";
    }

    static inline std::string output_;
    // A value the test on the exit code rejects, in case the run never sets it.
    static inline int exitCode_ = -1;
    static inline std::map<int, std::unique_ptr<rapidjson::Document>> dumps_;
};

using Stack = std::vector<std::string>;

TEST_F(MenusScript, TheMainMenuIsUpAfterTheSplashAndThePoster) {
    EXPECT_EQ(scenes(395), (Stack{"MenuScene"})) << output_;
}

TEST_F(MenusScript, StartPushesTheWorldSelectionWithOnlyNriAnswering) {
    EXPECT_EQ(scenes(440), (Stack{"MenuScene", "WorldSelect"}));
    EXPECT_TRUE(enabled(440, "level1"));
    EXPECT_FALSE(enabled(440, "level2btn"));
    EXPECT_FALSE(enabled(440, "level3btn"));
    EXPECT_FALSE(enabled(440, "level4btn"));
    EXPECT_TRUE(enabled(440, "playbtn"));
}

TEST_F(MenusScript, TheIntroIsPushedOneSecondLater) {
    // Frames 490 and 500 enclose the push: still absent in the first, on top in the second.
    EXPECT_EQ(scenes(490), (Stack{"MenuScene", "WorldSelect"}));
    EXPECT_EQ(scenes(500), (Stack{"MenuScene", "WorldSelect", "IntroPopup"}));
    EXPECT_EQ(text(500, "StoryTitle"), "Intro");
}

TEST_F(MenusScript, TheIntrosPlayPushesChapterOne) {
    EXPECT_EQ(scenes(580), (Stack{"MenuScene", "WorldSelect", "IntroPopup", "LevelInfo"}));
    EXPECT_EQ(text(580, "StoryTitle"), "Chapter 1");
    EXPECT_EQ(text(580, "StoryLine"),
              "The Nri kingdom of the east\nhas marked your kingdom and\nits citizens for conquering.\n"
              "Defend your kingdom from\nNri...");
}

TEST_F(MenusScript, TheStorysPlayIsReplacedByTheLandingPage) {
    // Still four scenes deep, with the landing page in the story's place; a push would have made
    // five.
    EXPECT_EQ(scenes(660), (Stack{"MenuScene", "WorldSelect", "IntroPopup", "LandingPage"}));
    EXPECT_EQ(text(660, "arrow_upgrade_label"), "+10");
    EXPECT_EQ(text(660, "wall_upgrade_label"), "+10");
}

TEST_F(MenusScript, TheArmouryOpensWithFreshLevelsAndPrices) {
    EXPECT_EQ(scenes(690), (Stack{"MenuScene", "WorldSelect", "IntroPopup", "LandingPage", "Market"}));
    struct Row {
        const char *panel, *level, *cost, *price;
    } rows[] = {
        {"spearbg", "SpearUpgradeLvl", "SpearCost", "200"},
        {"arrowbg", "ArrowUpgradeLvl", "ArrowCost", "4000"},
        {"slingbg", "SlingUpgradeLvl", "SlingCost", "200"},
        {"firebg", "UPGRADEN0", "FireScore", "15"},
        {"icebg", "UPGRADEN0", "IceScore", "15"},
        {"idolbg", "UPGRADEN0", "IdolScore", "15"},
        {"wallbg", "UPGRADEN0", "WallScore", "50"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.panel);
        EXPECT_EQ(textIn(690, r.panel, r.level), "+10");
        EXPECT_EQ(textIn(690, r.panel, r.cost), r.price);
    }
    EXPECT_EQ(text(690, "CowrieScore"), "0");
    EXPECT_EQ(text(690, "GoldScore"), "0");
}

TEST_F(MenusScript, BackWalksDownTheStackAndQuitsOnTheMenu) {
    EXPECT_EQ(scenes(701), (Stack{"MenuScene", "WorldSelect", "IntroPopup", "LandingPage"}));
    EXPECT_EQ(scenes(711), (Stack{"MenuScene", "WorldSelect", "IntroPopup"}));
    EXPECT_EQ(scenes(721), (Stack{"MenuScene", "WorldSelect"}));
    EXPECT_EQ(scenes(731), (Stack{"MenuScene"}));
    // No dump at frame 741 means the process ended before reaching it, and the exit code below
    // tells a normal end from a crash.
    EXPECT_EQ(dump(741), nullptr) << "the game should have ended on the menu's Back key";
    EXPECT_EQ(exitCode_, 0) << output_;
    EXPECT_NE(output_.find("Key press detected: 6"), std::string::npos);
}

}  // namespace
