#include "common/Tuning.h"

#include <optional>
#include <string>

#include "common/TuningReader.h"
#include "engine/base/Log.h"

namespace {
std::optional<Tuning> gCurrent;
}  // namespace

int Tuning::rung(int upgradeIndex) {
    if (upgradeIndex < kFirstRungIndex || (upgradeIndex - kFirstRungIndex) % kRungStep != 0) return -1;
    const int r = (upgradeIndex - kFirstRungIndex) / kRungStep;
    return r < kRungs ? r : -1;
}

const Tuning& Tuning::current() {
    if (!gCurrent) {
        std::string error;
        gCurrent = TuningReader::read(TuningReader::kDefaultPath, error);
        if (!gCurrent) {
            // Start-up refuses such a file; only a program that skipped it gets here, and plays zeros.
            engine::log("Tuning: %s: %s; every tuned number is 0", TuningReader::kDefaultPath, error.c_str());
            gCurrent = Tuning{};
        }
    }
    return *gCurrent;
}

void Tuning::use(const Tuning& tuning) {
    gCurrent = tuning;
}
