#pragma once

// The four power-ups of the HUD's slots. The numbers are fixed: the upgrade keys and the HUD's
// slots are indexed by them.
enum PowerUpType : int {
    ICE = 0,
    FIREBALL = 1,
    LIGHTNING = 2,
    IDOL = 3,
};
