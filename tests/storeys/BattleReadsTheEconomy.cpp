// Builds: the battle may read the storeys below it.
#include "battle/DefenderMain.h"
#include "economy/StoreEngine.h"

int storeyProbeBelow() {
    return DefenderMain::kArrowCount;
}
