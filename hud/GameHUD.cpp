#include "hud/GameHUD.h"

#include "engine/base/Log.h"

bool GameHUD::init() {
    return engine::Layer::init();
}

void GameHUD::victory() {
    engine::log("GameHUD: victory");
}

void GameHUD::breach() {
    engine::log("GameHUD: breach");
}

void GameHUD::incoming() {
    engine::log("GameHUD: incoming");
}

void GameHUD::setWallPercentage(float percentage) {
    engine::log("GameHUD: wall at %f%%", percentage);
}
