/*
 * Looks the HUD up afresh at each call, so no pointer is kept between scenes.
 */
#include "battle/BattleHud.h"

#include "common/Util.h"

BattleHud* BattleHud::running() {
    return dynamic_cast<BattleHud*>(Util::hudLayer());
}
