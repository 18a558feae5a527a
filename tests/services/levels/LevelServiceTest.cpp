/*
 * Exercises the tree of worlds and levels and the record of which are completed. The fixture keeps
 * one save file in a temporary folder, and launch() can be called again within a test to close the
 * connection, open the file anew and rebuild the same tree. Completion is stored by id, so it
 * finds its way back only because the tree yields the same ids each time. Pointers to levels
 * belong to the tree of one launch and are fetched again after the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/storage/Database.h"
#include "engine/testing/TempFolder.h"
#include "services/levels/LevelService.h"

using engine::TempFolder;

using levels::Level;
using levels::LevelService;
using levels::World;

namespace {

// Two kingdoms of three levels under "main_world", built the same way at every launch.
World* buildTree() {
    World* root = World::create("main_world");
    root->addScore(levels::Score::create("mainScore_ID", "Main Score", true));
    for (const char* id : {"worldA_ID", "worldB_ID"}) {
        World* kingdom = World::create(id);
        // Ids are made from the kingdom's id and a number counted from 1, while positions count
        // from 0: position 2 of worldB_ID is worldB_ID_level3.
        kingdom->addGeneratedLevels(3);
        root->addInnerWorld(kingdom);
    }
    return root;
}

class Levels : public ::testing::Test {
protected:
    void SetUp() override { launch(); }
    // No frame loop here to drain what create() handed to the pool.
    void TearDown() override { engine::AutoreleasePool::getInstance().clear(); }
    // A new launch: a new connection on the same file and the tree built afresh.
    void launch() {
        // The service goes first because it works on the database it was given; the old connection
        // is closed by the assignment below, before the file is opened again.
        service_.reset();
        db_ = std::make_unique<engine::Database>();
        ASSERT_TRUE(db_->open(dir_.file("save.db")));
        service_ = std::make_unique<LevelService>(*db_);
        service_->initialize(buildTree());
    }
    // Gives null for a kingdom outside the tree, but expects the index to be inside the kingdom.
    Level* level(int kingdom, int index) {
        World* k = service_->worldById("main_world")->innerWorldAt(kingdom);
        return k ? k->innerWorldAt(index)->asLevel() : nullptr;
    }

    TempFolder dir_;
    std::unique_ptr<engine::Database> db_;
    std::unique_ptr<LevelService> service_;
};

}  // namespace

TEST_F(Levels, TheTreeKeepsTheOrderOfAddingAndAnswersNullOutsideIt) {
    World* root = service_->worldById("main_world");
    ASSERT_EQ(root, service_->getMainWorld());
    ASSERT_EQ(root->innerWorldCount(), 2);
    EXPECT_EQ(root->innerWorldAt(0)->getId(), "worldA_ID");
    EXPECT_EQ(root->innerWorldAt(1)->getId(), "worldB_ID");
    EXPECT_EQ(root->innerWorldAt(2), nullptr);
    EXPECT_EQ(root->innerWorldAt(-1), nullptr);
    EXPECT_EQ(root->asLevel(), nullptr);
    ASSERT_NE(level(0, 2), nullptr);
    EXPECT_EQ(level(0, 0)->getId(), "worldA_ID_level1");
    EXPECT_EQ(level(1, 2)->getId(), "worldB_ID_level3");
    EXPECT_EQ(service_->worldById("worldB_ID_level2"), level(1, 1));
    EXPECT_EQ(service_->worldById("nowhere"), nullptr);
    ASSERT_EQ(root->getScores().size(), 1u);
    EXPECT_EQ(root->getScores()[0]->getId(), "mainScore_ID");
}

TEST_F(Levels, GeneratedIdsAreUniqueAndTheSameAtEveryLaunch) {
    std::set<std::string> first;
    // The ids are copied into the set, so they can still be compared after launch() has replaced
    // the tree.
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) first.insert(level(k, i)->getId());
    EXPECT_EQ(first.size(), 6u);
    launch();
    std::set<std::string> second;
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) second.insert(level(k, i)->getId());
    EXPECT_EQ(first, second);
}

TEST_F(Levels, AWonLevelStaysCompletedAcrossLaunches) {
    Level* l = level(0, 1);
    EXPECT_FALSE(l->isCompleted());
    l->start();
    EXPECT_EQ(l->getState(), Level::State::Running);
    l->end(true);
    EXPECT_TRUE(l->isCompleted());
    launch();
    EXPECT_TRUE(level(0, 1)->isCompleted());
    EXPECT_FALSE(level(0, 0)->isCompleted());
    EXPECT_FALSE(level(1, 1)->isCompleted());
    // One won level out of three does not complete its kingdom.
    EXPECT_FALSE(service_->getMainWorld()->innerWorldAt(0)->isCompleted());
}

TEST_F(Levels, EndingWithFalseLeavesEarlierCompletionAlone) {
    Level* l = level(1, 0);
    l->start();
    l->end(true);
    // Playing a won level again, pausing it and losing it must all leave the earlier win standing.
    l->start();
    l->pause();
    EXPECT_EQ(l->getState(), Level::State::Paused);
    l->start();
    l->end(false);
    EXPECT_TRUE(l->isCompleted());
    Level* lost = level(1, 1);
    lost->start();
    lost->end(false);
    EXPECT_FALSE(lost->isCompleted());
}

TEST_F(Levels, SetCompletedFalseClearsItForGood) {
    level(0, 2)->setCompleted(true);
    // The relaunch matters here: a clearing that only reached memory would bring the old
    // completion back from the file.
    level(0, 2)->setCompleted(false);
    launch();
    EXPECT_FALSE(level(0, 2)->isCompleted());
}

TEST_F(Levels, AWinWithoutAStartIsStillRecordedWithALogLine) {
    engine::LogCapture logs;
    level(0, 0)->end(true);
    EXPECT_TRUE(level(0, 0)->isCompleted());
    EXPECT_TRUE(logs.contains("levels: level worldA_ID_level1 ended without running"));
}

TEST_F(Levels, WorldsAddedAfterInitialisingArePartOfTheTree) {
    World* extra = World::create("worldC_ID");
    extra->addGeneratedLevels(2);
    service_->getMainWorld()->addInnerWorld(extra);
    // Found by id without a second initialize(), and its completion is then known to the service
    // as well.
    ASSERT_EQ(service_->worldById("worldC_ID_level2"), extra->innerWorldAt(1));
    extra->innerWorldAt(1)->setCompleted(true);
    EXPECT_TRUE(service_->isCompleted("worldC_ID_level2"));
}

// No tree is handed to the service, so the world remembers its own completion while the service
// knows nothing of it.
TEST(LevelsBeforeInitialising, KeepCompletionInMemoryOnly) {
    TempFolder dir;
    engine::Database db;
    ASSERT_TRUE(db.open(dir.file("save.db")));
    LevelService service(db);
    World* w = World::create("loose");
    w->setCompleted(true);
    EXPECT_TRUE(w->isCompleted());
    EXPECT_FALSE(service.isCompleted("loose"));
    EXPECT_EQ(service.worldById("main_world"), nullptr);
    // There is no fixture here to drain the pool, so the world created above is let go by hand.
    engine::AutoreleasePool::getInstance().clear();
}
