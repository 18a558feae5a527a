#pragma once

#include <ctime>
#include <memory>
#include <utility>

#include "battle/HitFlash.h"
#include "battle/Shake.h"
#include "core/Game.h"
#include "engine/scene/Director.h"
#include "engine/storage/Database.h"
#include "engine/testing/Harness.h"
#include "selfplay/SelfPlayer.h"

// The harness with a whole game of its own over the harness's fresh save: what a test of the game
// starts from, nothing shared with the test before it. The scenes (which hold the game) go before
// the game, and the game before the save closes.
class GameHarness : public engine::Harness {
public:
    explicit GameHarness(std::time_t epoch = kDefaultEpoch)
        : engine::Harness(epoch), game_(std::make_unique<Game>(engine::Database::getInstance())) {
        // Shaking and flashes as designed: a battle before this one may have turned them off.
        Shake::setShare(1);
        HitFlash::setEnabled(true);
    }
    ~GameHarness() {
        engine::Director::getInstance()->reset();
        selfPlayer_.reset();
        game_.reset();
    }

    Game& game() { return *game_; }
    // From now on the game plays itself (--autoplay), as the runner makes it.
    SelfPlayer& playItself(SelfPlayOptions options = {}) {
        selfPlayer_ = std::make_unique<SelfPlayer>(*game_, std::move(options));
        return *selfPlayer_;
    }
    SelfPlayer* selfPlayer() const { return selfPlayer_.get(); }
    // As a relaunch: the scenes gone, the save closed and opened again, and a new game over it
    // (which knows nothing of the last one but what the save kept).
    void relaunch() {
        engine::Director::getInstance()->reset();
        selfPlayer_.reset();
        game_.reset();
        reopenDatabase();
        game_ = std::make_unique<Game>(engine::Database::getInstance());
    }

private:
    std::unique_ptr<Game> game_;
    std::unique_ptr<SelfPlayer> selfPlayer_;
};
