#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "app/GameDump.h"
#include "economy/GameManager.h"
#include "economy/UpgradeLadder.h"
#include "engine/testing/TempFolder.h"
#include "hud/HudFixture.h"
#include "support/Files.h"

namespace {

// The keys of a JSON object, in order.
std::vector<std::string> keysOf(const rapidjson::Value& object) {
    std::vector<std::string> keys;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
        keys.emplace_back(it->name.GetString());
    return keys;
}

class UpgradeViews : public HudTest {};

}  // namespace

// The dump and the journal list the ladder's things, each under its own name, with the index the
// save holds: a thing added to the ladder shows in both without another list to keep in step.
TEST_F(UpgradeViews, TheDumpAndTheJournalListTheLaddersThingsWithTheirIndices) {
    h_.game().upgrades().upgrade("sango");
    h_.game().upgrades().upgrade("spear");

    rapidjson::Document dump;
    dump.Parse(gameDumpJson(h_.game()).c_str());
    ASSERT_TRUE(dump.IsObject() && dump.HasMember("upgrades") && dump["upgrades"].IsObject());
    std::vector<std::string> keys;
    for (const UpgradeLadder::Thing& t : UpgradeLadder::kThings) keys.emplace_back(t.key);
    EXPECT_EQ(keysOf(dump["upgrades"]), keys);
    EXPECT_EQ(dump["upgrades"]["sango"].GetInt(), 20);
    EXPECT_EQ(dump["upgrades"]["spear"].GetInt(), 20);
    EXPECT_EQ(dump["upgrades"]["arrow"].GetInt(), 10);

    engine::TempFolder dir;
    ASSERT_TRUE(h_.game().journal().open(dir.file("battles.jsonl")));
    h_.playItself();  // the journal is the self-player's
    start();
    battle_->gameOver(true);
    h_.game().journal().close();
    rapidjson::Document line;
    line.Parse(engine::test::readFile(dir.file("battles.jsonl")).c_str());
    ASSERT_TRUE(line.IsObject() && line.HasMember("upgrades") && line["upgrades"].IsObject());
    std::vector<std::string> inBattle;
    for (const UpgradeLadder::Thing& t : UpgradeLadder::kThings)
        if (t.inBattle) inBattle.emplace_back(t.name);
    EXPECT_EQ(keysOf(line["upgrades"]), inBattle);
    EXPECT_EQ(line["upgrades"]["idol"].GetInt(), 20) << "the idol's index is kept as sango";
}
