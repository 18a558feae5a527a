#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/JavaBridge.h"
#include "engine/testing/Harness.h"
#include "online/DrelkoProfileManager.h"
#include "online/GPGSManager.h"
#include "scenes/DrelkoScene.h"
#include "support/GameHarness.h"

namespace {

// The scene base's Java-bridge callbacks as the Java side would call them, with the game's profile
// client over the process's HTTP client, which reaches no network here.
class SceneBridgeCallbacksTest : public testing::Test {
protected:
    void SetUp() override {
        engine::HttpClient* http = engine::HttpClient::getInstance();
        http->setRecorder([this](const engine::HttpRequest& r) { sent_.push_back(r); });
        http->setResponder([](const engine::HttpRequest&) {
            engine::HttpResponse failed;
            failed.errorText = "no network in this test";
            return std::optional<engine::HttpResponse>(failed);
        });
        h_.game().profileManager();  // its launch exchange goes out (and fails) first
        sent_.clear();
        // Built with the group-name initialiser, which registers the two callbacks.
        layer_ = DrelkoScene::create(h_.game(), "SceneTestGroup");
        ASSERT_NE(layer_, nullptr);
        ASSERT_TRUE(engine::DesktopJavaBridge::shared().hasCallback("SceneTestGroup", "getPlayGameUserInfo"));
    }
    void TearDown() override {
        GPGSManager::isSignedIn = false;
        engine::HttpClient::getInstance()->setRecorder({});
        engine::HttpClient::getInstance()->setResponder({});
        engine::DesktopJavaBridge::shared().reset();
    }

    GameHarness h_;
    std::vector<engine::HttpRequest> sent_;
    DrelkoScene* layer_ = nullptr;
};

TEST_F(SceneBridgeCallbacksTest, GooglePlayDetailsGoToTheProfileServerOnlyWhenSignedIn) {
    auto& bridge = engine::DesktopJavaBridge::shared();
    const engine::BridgeParams details = {{"name", "Chi"}, {"userID", "g-9"}};

    EXPECT_EQ(bridge.deliverNow("getPlayGameUserInfo", &details), 1);
    EXPECT_TRUE(sent_.empty());  // not signed in to the game services

    GPGSManager::isSignedIn = true;
    bridge.deliverNow("getPlayGameUserInfo", nullptr);
    EXPECT_TRUE(sent_.empty());  // no details came with it

    bridge.deliverNow("getPlayGameUserInfo", &details);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].url, h_.game().profileManager().profileAddress());
    EXPECT_NE(sent_[0].body.find("&userName=Chi&"), std::string::npos);
    EXPECT_NE(sent_[0].body.find("&gp_id=g-9&gp_token=playgames_token"), std::string::npos);
}

TEST_F(SceneBridgeCallbacksTest, RegisterDeviceDoesNothing) {
    GPGSManager::isSignedIn = true;
    const engine::BridgeParams params = {{"token", "t"}};
    EXPECT_EQ(engine::DesktopJavaBridge::shared().deliverNow("registerDevice", &params), 1);
    EXPECT_TRUE(sent_.empty());
}

}  // namespace
