// Must not build: the HUD is a storey above the battle, so its headers are not on the battle's path.
#include "battle/DefenderMain.h"
#include "hud/GameHUD.h"

int storeyProbeAbove() {
    return GameHUD::kSlotCount;
}
