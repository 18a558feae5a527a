#pragma once

#include <SDL.h>

#include <cstdlib>

#include "app/AppDelegate.h"
#include "app/GameRunner.h"
#include "engine/platform/DesktopApp.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Director.h"
#include "hud/HudFixture.h"

// The battle in a window on SDL's dummy driver, wired to the application object as the game wires
// it; SDL events put in SDL's queue are taken by the window as its loop takes them.
class WindowedBattleTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        engine::DesktopOptions o;
        o.width = 960;
        o.height = 540;
        ASSERT_TRUE(window_.open(o)) << window_.error();
        connectWindowEvents(window_, app_);
        // Drawing is not what these tests look at.
        engine::Director::getInstance()->setRenderer(&h_.renderer());
        window_.pumpEvents();  // what SDL says about a new window
    }
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        HudTest::TearDown();
    }

    AppDelegate app_{h_.game()};
    engine::DesktopApp window_;
};
