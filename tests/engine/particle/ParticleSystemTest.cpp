/*
 * Runs particle systems inside a live scene and checks them frame by frame. The fixture starts a
 * scene, add() loads a particle file and attaches the system to it, and harness.frames() then
 * moves time on, so the expected counts follow from rate, lifetime and frames at 60 a second.
 * Later tests call update() and draw() directly with a NullRenderer to look at allocations and
 * drawn quads. A derived fixture writes variants of one particle file to a temporary folder to
 * test where the texture comes from.
 */
#include "engine/particle/ParticleSystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/testing/TempFolder.h"

#include "support/AllocationCounter.h"
#include "support/Files.h"

namespace engine {
namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance().addSearchPath(std::string(KOBAR_SOURCE_DIR) + "/tests/data", true);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // One frame passes before the test body, so the frames a test counts begin with a scene
        // that has already been stepped.
        harness.frames(1);
    }
    // A file that fails to load returns null and adds nothing to the scene. Frames reach the
    // system only because it is a child of the running scene.
    ParticleSystem* add(const std::string& file) {
        ParticleSystem* p = ParticleSystem::create(file);
        if (p) scene->addChild(p);
        return p;
    }
    Harness harness;
    Scene* scene = nullptr;
};

TEST_F(ParticleSystemTest, EmitsAtItsRateUpToItsMaximum) {
    // 60 at most, living 1 s: 60 a second, one per frame.
    ParticleSystem* p = add("particles/steady.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTotalParticles(), 60);
    EXPECT_FLOAT_EQ(p->getEmissionRate(), 60);
    EXPECT_NE(p->getTexture(), nullptr);
    EXPECT_EQ(p->getBlendMode(), BlendMode::Additive);
    // The frames are increments, not totals: 1, 10, 30 and 58 frames have passed at the checks,
    // matching the particles alive. The last stops short of 60, where the first particles start to
    // die.
    const struct {
        int frames;
        int alive;
    } checkpoints[] = {{1, 1}, {9, 10}, {20, 30}, {28, 58}};
    for (auto c : checkpoints) {
        harness.frames(c.frames);
        EXPECT_EQ(p->getParticleCount(), c.alive) << "after " << c.frames << " more frames";
    }
    // From the first death on (about frame 60) one leaves as one comes, and the pool is never exceeded.
    for (int i = 0; i < 180; ++i) {
        harness.frames(1);
        EXPECT_GE(p->getParticleCount(), 59);
        EXPECT_LE(p->getParticleCount(), 60);
    }
    EXPECT_TRUE(p->isActive());
}

TEST_F(ParticleSystemTest, ADurationStopsTheEmitterAndTheParticlesPlayOut) {
    // 60 a second for 0.5 s, each living 2 s.
    ParticleSystem* p = add("particles/burst.plist");
    ASSERT_NE(p, nullptr);
    RefPtr<ParticleSystem> keep(p);  // to look at it after it has left the scene
    p->setAutoRemoveOnFinish(true);
    // 30 frames are the 0.5 s of emission and give 30 particles. At frame 90 the oldest has lived
    // about 1.5 of its 2 s, so the inactive system must still be in the scene. The last one, born
    // near frame 30, ends near frame 150, and the final 61 frames reach 151.
    harness.frames(30);
    EXPECT_EQ(p->getParticleCount(), 30);
    EXPECT_FALSE(p->isActive());
    harness.frames(60);
    EXPECT_EQ(p->getParticleCount(), 30);
    EXPECT_EQ(p->getParent(), scene);
    harness.frames(61);
    EXPECT_EQ(p->getParticleCount(), 0);
    EXPECT_EQ(scene->getChildrenCount(), 0u) << "removed itself when done";
    EXPECT_EQ(p->getParent(), nullptr);
}

TEST_F(ParticleSystemTest, StopLetsParticlesLiveAndResetStartsAgain) {
    ParticleSystem* p = add("particles/steady.plist");
    harness.frames(20);
    p->stopSystem();
    EXPECT_FALSE(p->isActive());
    harness.frames(10);
    EXPECT_EQ(p->getParticleCount(), 20) << "no new ones, the old ones still alive";
    // Now 90 frames in, the youngest particle is about 70 frames old, past its life of 60.
    harness.frames(60);
    EXPECT_EQ(p->getParticleCount(), 0);
    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    harness.frames(5);
    EXPECT_EQ(p->getParticleCount(), 5);
    p->resetSystem();
    EXPECT_EQ(p->getParticleCount(), 0) << "a reset drops what is alive";
}

TEST_F(ParticleSystemTest, PausedWithItsNode) {
    ParticleSystem* p = add("particles/steady.plist");
    harness.frames(10);
    p->pause();
    harness.frames(10);
    EXPECT_EQ(p->getParticleCount(), 10);
    p->resume();
    harness.frames(10);
    // 10 before the pause and 10 after it. Had the paused time been made up on resuming, there
    // would be more.
    EXPECT_EQ(p->getParticleCount(), 20);
}

TEST_F(ParticleSystemTest, EmissionIsRepeatableAndLeavesTheGameRandomSequenceAlone) {
    srand48(1234);
    const long expected = lrand48();
    // Seeding again rewinds the shared sequence, so the next lrand48() must return expected unless
    // something in between has drawn from it.
    srand48(1234);
    ParticleSystem* a = add("particles/steady.plist");
    ParticleSystem* b = add("particles/steady.plist");
    ParticleSystem* other = add("particles/steady.plist");
    // The same seed gives the same particles; two systems left to themselves do not clone each other.
    a->setRandomSeed(7);
    b->setRandomSeed(7);
    a->resetSystem();
    b->resetSystem();
    other->resetSystem();
    // 40 frames is less than one lifetime, so no particle has died and equal indices still mean
    // equal order of birth.
    harness.frames(40);
    EXPECT_EQ(lrand48(), expected);
    ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
    ASSERT_EQ(a->getParticleCount(), other->getParticleCount());
    EXPECT_NE(a->getParticle(0).pos, other->getParticle(0).pos);
    for (int i = 0; i < a->getParticleCount(); ++i) {
        EXPECT_EQ(a->getParticle(i).pos, b->getParticle(i).pos);
        EXPECT_EQ(a->getParticle(i).size, b->getParticle(i).size);
    }
    // The variances are drawn: not every particle is the same.
    EXPECT_NE(a->getParticle(0).pos, a->getParticle(1).pos);
    ParticleSystem* c = add("particles/steady.plist");
    c->setRandomSeed(99);
    c->resetSystem();
    harness.frames(1);
    // Size also changes with age, so the new system's only particle is compared with the newest of
    // a, born in the same frame. The difference then comes from the seed.
    EXPECT_NE(c->getParticle(0).size, a->getParticle(a->getParticleCount() - 1).size);
}

TEST_F(ParticleSystemTest, RadiusModeCirclesAtItsRadius) {
    ParticleSystem* p = add("particles/radius.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getBlendMode(), BlendMode::Normal);
    harness.frames(2);  // 30 a second: the first leaves on the second frame
    ASSERT_EQ(p->getParticleCount(), 1);
    // Shrinking from 100 to 0 over its 1 s of life; after one step it is just inside 100.
    const float r = p->getParticle(0).pos.length();
    // One step of 1/60 s takes 100 to about 98.33. The tolerance of 0.5 rules out both no step
    // (100) and two steps (96.67).
    EXPECT_NEAR(r, 100 - 100.0f / 60, 0.5f);
}

TEST_F(ParticleSystemTest, FreeParticlesStayBehindAMovingEmitter) {
    ParticleSystem* p = add("particles/steady.plist");
    p->setPosition({100, 100});
    harness.frames(1);
    const Vec2 firstStart = p->getParticle(0).startWorld;
    p->setPosition({500, 100});
    harness.frames(1);
    EXPECT_EQ(p->getParticle(0).startWorld, firstStart);
    // startWorld is the emitter's position at birth. It matches exactly although this file has a
    // position variance of (20, 5), so the random offset is not part of it.
    EXPECT_EQ(p->getParticle(1).startWorld, Vec2(500, 100));
}

TEST_F(ParticleSystemTest, AFrameAllocatesNothing) {
    ParticleSystem* p = add("particles/steady.plist");
    NullRenderer renderer;
    // Filling the pool first keeps start-up allocations out of the count. The 100 steps below
    // outlast the 60-frame lifetime, so births and deaths are both covered, and calling update()
    // and draw() directly leaves the harness's own allocations out.
    harness.frames(90);  // full pool
    const long before = test::allocationCount();
    for (int i = 0; i < 100; ++i) {
        p->update(1.0f / 60);
        p->draw(&renderer, AffineTransform::identity());
    }
    EXPECT_EQ(test::allocationCount() - before, 0);
    // Guards the zero above: a draw() that returned early would allocate nothing either.
    EXPECT_GT(renderer.quadsDrawn(), 0);
}

TEST_F(ParticleSystemTest, MissingOrBrokenFilesGiveNullWithALogLine) {
    EXPECT_EQ(ParticleSystem::create("particles/none.plist"), nullptr);
    EXPECT_TRUE(harness.log().contains("engine: cannot open particle file particles/none.plist"));
    // This file exists but is no plist, so the log says "cannot read" with a reason, not "cannot
    // open".
    EXPECT_EQ(ParticleSystem::create("particles/README.md"), nullptr);
    EXPECT_TRUE(harness.log().containsSubstring("engine: cannot read particle file particles/README.md: "));
}

TEST_F(ParticleSystemTest, AMissingTextureStillSimulates) {
    ParticleConfig c;
    c.maxParticles = 10;
    c.life = 1;
    c.emissionRate = 60;
    ParticleSystem* p = ParticleSystem::createWithConfig(c);
    scene->addChild(p);
    harness.frames(5);
    EXPECT_EQ(p->getParticleCount(), 5);
    NullRenderer renderer;
    p->draw(&renderer, AffineTransform::identity());
    // Without a texture the particles are still counted, but draw() submits no quads.
    EXPECT_EQ(renderer.quadsDrawn(), 0);
}

// Files as particle editors leave them: the picture inside the plist (gzip-compressed PNG, or a
// plain TIFF), the file it names not shipped beside it.
TEST_F(ParticleSystemTest, DrawsWithThePictureEmbeddedInItsFile) {
    Texture2D* spark = TextureCache::getInstance().addImage("particles/spark.png");
    ASSERT_NE(spark, nullptr);
    for (const std::string file : {"particles/steady-embedded.plist", "particles/steady-tiff.plist"}) {
        ParticleSystem* p = add(file);
        ASSERT_NE(p, nullptr) << file;
        Texture2D* t = p->getTexture();
        ASSERT_NE(t, nullptr) << file << ": " << ::testing::PrintToString(harness.log().lines());
        EXPECT_EQ(t, TextureCache::getInstance().getTextureForKey(file + "#textureImageData"));
        ASSERT_EQ(t->getContentSize(), spark->getContentSize()) << file;
        // Steps rows by pitch, since a surface row may be padded beyond its pixels. Pixels are
        // taken as 4 bytes with alpha at index 3.
        auto pixel = [](Texture2D* texture, int x, int y) {
            SDL_Surface* s = texture->getSurface();
            return static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        };
        // The same coverage; colour where the dot is solid (a TIFF's may be premultiplied elsewhere).
        for (int y = 0; y < 8; ++y) {
            // Reads a fixed 8 by 8 block, so the pictures must be at least that large.
            for (int x = 0; x < 8; ++x) {
                const std::uint8_t *a = pixel(t, x, y), *b = pixel(spark, x, y);
                EXPECT_EQ(a[3], b[3]) << file << " alpha at " << x << "," << y;
                if (b[3] == 255) {
                    EXPECT_EQ(a[0], b[0]) << file << " red at " << x << "," << y;
                }
            }
        }
        // A second system of the same file decodes nothing again.
        EXPECT_EQ(add(file)->getTexture(), t);
    }
    EXPECT_FALSE(harness.log().containsSubstring("has no texture"));
}

class ParticleTextureTest : public ParticleSystemTest {
protected:
    void SetUp() override {
        ParticleSystemTest::SetUp();
        // Added after the base class's path and placed in front of it; TearDown relies on this by
        // erasing the first entry. A test that put another path in front would have the wrong one
        // removed.
        FileUtils::getInstance().addSearchPath(folder_.path() + "/", true);
    }
    void TearDown() override {
        auto paths = FileUtils::getInstance().getSearchPaths();
        paths.erase(paths.begin());
        FileUtils::getInstance().setSearchPaths(paths);
    }
    // The steady emitter with its texture keys replaced.
    std::string write(const std::string& name, const std::string& textureKeys) {
        std::string text =
            test::readFile(std::string(KOBAR_SOURCE_DIR) + "/tests/data/particles/steady.plist");
        // Cuts from the textureFileName key to the first </dict>, so the texture keys must stay
        // last in steady.plist or other settings vanish with them. If the key is missing or
        // indented differently, find gives npos and replace throws std::out_of_range.
        const std::size_t at = text.find("    <key>textureFileName</key>");
        text.replace(at, text.find("</dict>") - at, textureKeys);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its name is returned.
        std::ofstream(folder_.file(name)) << text;
        return name;
    }
    TempFolder folder_;
};

TEST_F(ParticleTextureTest, AFileTheNameFindsComesBeforeTheEmbeddedPicture) {
    const std::string data = "<key>textureImageData</key><string>aGVsbG8=</string>";
    ParticleSystem* p =
        add(write("both.plist", "<key>textureFileName</key><string>particles/spark.png</string>" + data));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTexture(), TextureCache::getInstance().getTextureForKey("particles/spark.png"));
    // The embedded bytes are just "hello", no picture. Nothing under this key shows that they gave
    // no cached texture.
    EXPECT_EQ(TextureCache::getInstance().getTextureForKey("both.plist#textureImageData"), nullptr);
}

TEST_F(ParticleTextureTest, NoTextureIsOneLineNamingTheKeysTried) {
    const struct {
        const char* keys;
        const char* line;
    } cases[] = {
        {"<key>textureFileName</key><string>nothere.png</string>",
         "\"textureFileName\" names nothere.png, found neither beside it nor in the resources; no "
         "\"textureImageData\""},
        {"<key>textureImageData</key><string>aGVsbG8=</string>",
         "no \"textureFileName\"; \"textureImageData\" cannot be used: neither a PNG nor a TIFF (starts with "
         "\"hello\")"},
        // "hello" in gzip, its last four bytes cut off
        {"<key>textureFileName</key><string>gone.png</string><key>textureImageData</"
         "key><string>H4sIAAAAAAACA8tIzcnJBwCGphA2</string>",
         "\"textureFileName\" names gone.png, found neither beside it nor in the resources; "
         "\"textureImageData\" "
         "cannot be used: the compressed stream is cut short"},
        {"", "no \"textureFileName\"; no \"textureImageData\""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new name for each case, because textures are cached under keys built from the file
        // name.
        const std::string name = "missing" + std::to_string(n++) + ".plist";
        harness.log().clear();
        ParticleSystem* p = add(write(name, c.keys));
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->getTexture(), nullptr);
        // Comparing the whole log, cleared just before, also proves that no second line was
        // written.
        EXPECT_EQ(harness.log().lines(),
                  std::vector<std::string>{"engine: particle file " + name + " has no texture: " + c.line});
    }
}

}  // namespace
}  // namespace engine
