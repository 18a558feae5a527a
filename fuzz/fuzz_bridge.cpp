// libFuzzer target for the Java side's answers through the message bridge: the game runs a battle
// (whose HUD listens for the rewarded ad's answers) beside a scene layer (which listens for the
// device's registration and the Google Play details), and the input is a run of answers, each a
// callback's name (one the game registers, or any other) with any parameters, with frames played
// between them. Whatever the answers say, the game goes on and its balances stay sound.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/GameScenes.h"
#include "app/StorePlugin.h"
#include "battle/DefenderMain.h"
#include "common/Util.h"
#include "core/Game.h"
#include "economy/Currency.h"
#include "economy/StoreEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/JavaBridge.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/storage/Database.h"
#include "engine/testing/Harness.h"
#include "hud/GameHUD.h"
#include "online/GPGSManager.h"
#include "scenes/DrelkoScene.h"

namespace {

engine::NullRenderer* gRenderer = nullptr;
Game* gGame = nullptr;
DrelkoScene* gLayer = nullptr;
int gRuns = 0;

void startBattle() {
    auto* director = engine::Director::getInstance();
    director->runWithScene(DefenderMain::createScene(*gGame));
    for (int i = 0; i < 5; ++i) director->mainLoop();
}

const char* const kNames[] = {GameHUD::kAwardCallback, GameHUD::kNoAwardCallback, "registerDevice",
                              "getPlayGameUserInfo"};
const char* const kKeys[] = {"name", "userID", "email", "id", "playerId", "displayName"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto* director = engine::Director::getInstance();
    director->reset();
    engine::Clock::useVirtualClock(engine::Harness::kDefaultEpoch);
    gRenderer = new engine::NullRenderer();
    director->setRenderer(gRenderer);
    director->setDrawEveryFrame(false);
    director->setDesignResolutionSize(1920, 1080);
    director->setFrameSize(1920, 1080);
    static char folder[] = "/tmp/kobar-fuzz-bridge-XXXXXX";
    if (!mkdtemp(folder)) abort();
    // The folder goes with the run.
    std::atexit([] { std::filesystem::remove_all(folder); });
    engine::FileUtils::getInstance().setSearchPaths({engine::Harness::defaultResourceDir()});
    engine::FileUtils::getInstance().setWritablePath(std::string(folder) + "/");
    // No network: every request the answers lead to fails at once.
    engine::HttpClient::getInstance()->setResponder([](const engine::HttpRequest&) {
        engine::HttpResponse failed;
        failed.errorText = "no network while fuzzing";
        return std::optional<engine::HttpResponse>(failed);
    });
    engine::Database::getInstance().open(":memory:");
    gGame = new Game(engine::Database::getInstance());
    initializeStorePlugin(*gGame);
    registerGameScenes(*gGame);
    gGame->store().setDecision(StoreEngine::kNotNewUser, true);
    gLayer = DrelkoScene::create(*gGame, "FuzzGroup");
    if (!gLayer) abort();
    gLayer->retain();
    startBattle();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    auto& bridge = engine::DesktopJavaBridge::shared();
    auto* director = engine::Director::getInstance();
    // A battle to answer to: the answers may end one, and every so often a fresh one starts.
    if (++gRuns % 50 == 0 || !dynamic_cast<DefenderMain*>(Util::gameLayer())) startBattle();
    for (int answers = 0; answers < 8 && in.remaining_bytes() > 0; ++answers) {
        const int pick = in.ConsumeIntegralInRange<int>(0, 4);
        const std::string name = pick < 4 ? kNames[pick] : in.ConsumeRandomLengthString(24);
        GPGSManager::isSignedIn = in.ConsumeBool();
        engine::BridgeParams params;
        const bool none = in.ConsumeBool();
        for (int n = in.ConsumeIntegralInRange<int>(0, 6); n > 0; --n) {
            const std::string key = in.ConsumeBool() ? kKeys[in.ConsumeIntegralInRange<int>(0, 5)]
                                                     : in.ConsumeRandomLengthString(16);
            params[key] = in.ConsumeRandomLengthString(64);
        }
        if (in.ConsumeBool())
            bridge.answer(name, none ? nullptr : &params);  // through the main-thread queue
        else
            bridge.deliverNow(name, none ? nullptr : &params);
        for (int f = in.ConsumeIntegralInRange<int>(0, 30); f > 0; --f) director->mainLoop();
    }
    GPGSManager::isSignedIn = false;
    if (gGame->store().getItem(currency::kCoins) < 0 || gGame->store().getItem(currency::kGold) < 0)
        __builtin_trap();
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
