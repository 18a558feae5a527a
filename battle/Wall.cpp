/*
 * Keeps the wall's life and derives its state and picture from it. Strikes lower the life and move
 * the HUD's bar at once, while the state follows at the next update. initializeWall comes first,
 * as it makes the sprite and the jolt that shudder replays.
 */
#include "battle/Wall.h"

#include <algorithm>

#include "battle/BattleHud.h"
#include "battle/Jolt.h"
#include "common/Util.h"
#include "engine/action/ActionReplay.h"
#include "engine/audio/AudioEngine.h"

using namespace engine;

// Defined here, where Jolt is a complete type, because the header only forward-declares it for its
// RefPtr member.
Wall::Wall() = default;
Wall::~Wall() = default;

std::string Wall::picturePath(const std::string& folder, const std::string& picture) {
    std::string path = folder;
    // Capped at the folder's length, as std::string::insert throws when the position is past the
    // end.
    path.insert(std::min<std::size_t>(2, path.size()), picture);
    return path;
}

void Wall::initializeWall(const std::string& folder, float life) {
    folder_ = folder;
    static const char* const kDamageNames[4] = {"1.png", "2.png", "3.png", "4.png"};
    for (int i = 0; i < 4; ++i) damagePictures_[i] = picturePath(folder, kDamageNames[i]);

    picture_ = Sprite::create(picturePath(folder, "wall.png"));
    if (!picture_) picture_ = Sprite::create();  // the cache has logged the missing file
    addChild(picture_.get());
    setContentSize(picture_->getContentSize());
    lifeMeter_ = life;
    fullLife_ = life;
    state_ = WALL_FULL;
    jolt_ = Jolt::create(kShudderSeconds, kShudderStrength);
}

void Wall::update(float) {
    int damage;
    // Life 30 misses 75 and 50 but reaches 25, so damage is 2: WALL_DAMAGED_2, shown with "2.png"
    // from index 1.
    if (lifeMeter_ >= kFullFrom) {
        state_ = WALL_FULL;
        return;  // the picture shown last stays
    } else if (lifeMeter_ >= kDamaged1From) {
        damage = 1;
    } else if (lifeMeter_ >= kDamaged2From) {
        damage = 2;
    } else if (lifeMeter_ >= kDamaged3From) {
        damage = 3;
    } else {
        damage = 4;
    }
    state_ = static_cast<WallState>(damage);
    if (picture_) picture_->setTexture(damagePictures_[damage - 1]);
}

void Wall::reduceLifeMeter(float damage) {
    lifeMeter_ -= damage;
    if (BattleHud* hud = BattleHud::running()) hud->setWallPercentage(getLifePercentage());
}

void Wall::takeStrike(float damage, int enemyType) {
    reduceLifeMeter(damage);
    // A type outside 1 to 20 still costs life but enters no tally.
    if (enemyType >= 1 && enemyType <= kStrikerTypes)
        takenBy_[static_cast<std::size_t>(enemyType - 1)] += damage;
}

void Wall::shudder() {
    // The name made once: a string built at every blow would allocate in the middle of the fight.
    static const std::string kThud = kThudSound;
    AudioEngine::getInstance()->playEffect(kThud, false, 1.0f, 0.0f, 1.0f);
    replayAction(picture_.get(), jolt_.get());
}

Rect Wall::getRect() const {
    // The position is the centre: a 100 by 400 picture at scale 0.5 and (50, 300) gives x 25, y
    // 200, width 50, height 200.
    float s = getScale();
    Size c = picture_ ? picture_->getContentSize() : Size{};
    Vec2 p = getPosition();
    return {p.x - c.width * s * 0.5f, p.y - c.height * s * 0.5f, c.width * s, c.height * s};
}
