// libFuzzer target for the configuration (resources/config.json, or --config FILE): the input is the
// file. Whatever it holds, each value is the one held before or a text the file gave, never garbage.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/GameConfig.h"
#include "engine/base/Log.h"

namespace {
std::string gPath;
GameConfig gConfig;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    char dir[] = "/tmp/fuzz-config-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    gPath = std::string(dir) + "/config.json";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(gPath.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    GameConfig& config = gConfig;
    const std::string* values[] = {&config.profileServerBaseUrl(), &config.profileServerGameId(),
                                   &config.moreGamesUrl(), &config.killAchievementId1()};
    std::string before[4];
    for (int i = 0; i < 4; ++i) before[i] = *values[i];
    config.load(gPath);
    for (int i = 0; i < 4; ++i)
        if (*values[i] != before[i] && values[i]->size() > size) __builtin_trap();
    return 0;
}
