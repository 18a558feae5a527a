#pragma once

#include <vector>

#include "engine/base/Ref.h"

// One level's battle parameters: its difficulty (the weight of arrow kills that wins it), the
// enemy types that appear (three base types, then the big guy, then the masquerade), and whether a
// boss ends the battle and whether that boss is the masquerade.
class LevelData : public engine::Ref {
public:
    // Autoreleased, as every create() is.
    static LevelData* create(int difficulty, std::vector<int> enemyTypes, bool masquerade, bool bigGuy);

    LevelData(int difficulty, std::vector<int> enemyTypes, bool masquerade, bool bigGuy);
    ~LevelData() override;

    virtual float getLevelDifficulty() const { return levelDifficulty_; }
    virtual void setLevelDifficulty(float difficulty) { levelDifficulty_ = difficulty; }

    bool isMasquerade() const { return masquerade_; }
    bool isBigGuy() const { return bigGuy_; }
    // A copy: the caller may change it freely.
    std::vector<int> getEnemiesType() const { return enemyTypes_; }

private:
    bool masquerade_;
    bool bigGuy_;
    std::vector<int> enemyTypes_;
    float levelDifficulty_;
};
