#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameScenes.h"
#include "app/StorePlugin.h"
#include "common/GameConfig.h"
#include "common/SceneFactory.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "online/GPGSManager.h"
#include "services/levels/LevelService.h"
#include "services/levels/World.h"
#include "support/GameHarness.h"

// A fresh game for each test: a new data folder with the store and the campaign brought up as at
// launch, the Java side, URL opening and the game services recorded.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        initializeStorePlugin(h_.game());
        registerGameScenes(h_.game());
        engine::JavaBridge::setInstance(&bridge_);
        engine::UrlOpener::setInstance(&urls_);
        GPGSManager::setCallHook([this](const GPGSManager::Call& c) { gpgs_.push_back(c); });
        engine::JniHelper::setCallHook([this](const engine::JniHelper::Call& c) { jni_.push_back(c); });
        h_.log().clear();
    }
    void TearDown() override {
        engine::JniHelper::setCallHook({});
        GPGSManager::setCallHook({});
        engine::UrlOpener::setInstance(nullptr);
        engine::JavaBridge::setInstance(nullptr);
    }

    static engine::Director* director() { return engine::Director::getInstance(); }
    static engine::Scene* running() { return director()->getRunningScene(); }
    // The game layer of the running scene (the scene's only child), as T; null otherwise.
    template <class T>
    static T* top() {
        engine::Scene* s = running();
        if (!s || s->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<T*>(s->getChildren().front());
    }
    // The layer of the scene at a place in the stack (0 = root).
    template <class T>
    static T* at(std::size_t index) {
        const auto& stack = director()->getSceneStack();
        if (index >= stack.size() || stack.at(index)->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<T*>(stack.at(index)->getChildren().front());
    }
    static std::size_t depth() { return director()->getSceneCount(); }

    // Starts the run with a scene, as --start does, and lets it come up.
    void start(const std::string& name) {
        engine::Scene* s = h_.game().scenes().create(name);
        ASSERT_NE(s, nullptr) << name;
        director()->runWithScene(s);
        h_.frames(2);
    }
    bool tap(const std::string& name) {
        bool found = h_.tapNode(name);
        h_.frames(1);
        return found;
    }
    // Taps the centre of a node, wherever it is.
    void tapAt(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        engine::Size s = n->getContentSize();
        h_.tap(n->convertToWorldSpace({s.width * 0.5f, s.height * 0.5f}));
        h_.frames(1);
    }
    // The button of that name inside the named panel of the running scene.
    static engine::ui::Button* buttonIn(const std::string& panel, const std::string& button = "UPGRADEBTN") {
        engine::Node* p = engine::ui::Helper::seekNodeByName(running(), panel);
        return p ? engine::ui::Helper::seekByName<engine::ui::Button>(p, button) : nullptr;
    }
    void back() {
        h_.pressBack();
        h_.frames(1);
    }
    // Text of the first node of that name in the running scene.
    static std::string textOf(const std::string& name) {
        auto* t = engine::ui::Helper::seekByName<engine::ui::Text>(running(), name);
        return t ? t->getString() : "<missing " + name + ">";
    }

    // Marks the first `count` levels of the campaign completed (10 a kingdom).
    void completeLevels(int count) {
        auto* main = h_.game().levelService().getMainWorld();
        for (int k = 0; k < main->innerWorldCount() && count > 0; ++k) {
            levels::World* kingdom = main->innerWorldAt(k);
            for (int j = 0; j < kingdom->innerWorldCount() && count > 0; ++j, --count)
                kingdom->innerWorldAt(j)->setCompleted(true);
        }
    }

    GameHarness h_;
    engine::DesktopJavaBridge bridge_;
    engine::RecordingUrlOpener urls_;
    std::vector<GPGSManager::Call> gpgs_;
    std::vector<engine::JniHelper::Call> jni_;
};
