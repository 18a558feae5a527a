// Must not build: the HUD and the menu scenes are siblings over the battle, so the HUD's headers
// are not on the scenes' path (a scene reaches the battle, and its HUD, by name).
#include "hud/GameHUD.h"
#include "scenes/LandingPage.h"

int storeyProbeBeside() {
    return GameHUD::kSlotCount;
}
