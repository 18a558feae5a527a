/*
 * Covers how textures get their pixels, when image files are decoded, and how long the copies made
 * for a renderer live. Most tests write small pictures into temporary assets and load them through
 * the shared TextureCache. Files are sized first and decoded later, on upload or when the pixels
 * are asked for, so many checks count decodes or read the log to see at which of the two stages
 * something happened. Software renderers drawing into 8 x 8 surfaces stand for the window and
 * offscreen targets, and a texture's copies are dropped before their renderer is destroyed.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "RenderTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"

using namespace engine;

namespace {

// Gives each test its own set of asset files and leaves the shared cache empty afterwards, so
// names such as "a.png" can be used again.
class TextureTest : public ::testing::Test {
protected:
    // The cache gives up its textures first and the pool is cleared last, so neither holds on to a
    // texture when the next test starts.
    void TearDown() override {
        TextureCache::getInstance().removeAllTextures();
        AutoreleasePool::getInstance().clear();
    }
    rendertest::TempAssets assets_;
};

TEST_F(TextureTest, KeepsItsPixelsAsRgba) {
    // The source has three bytes a pixel and no alpha, so the texture has to convert it and fill
    // in an alpha of 255.
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 10, 20, 30));
    RefPtr<Texture2D> t = Texture2D::createWithSurface(rgb, "rgb");
    ASSERT_TRUE(t);
    // RGBA32 is SDL's alias for red, green, blue, alpha in memory order, whatever the byte order
    // of the machine.
    EXPECT_EQ(t->getSurface()->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
    EXPECT_EQ(t->getContentSize(), Size(3, 2));
    Color4B c = rendertest::pixelAt(t->getSurface(), 2, 1);
    EXPECT_EQ(c, (Color4B{10, 20, 30, 255}));
}

TEST_F(TextureTest, NoSurfaceIsNoTexture) {
    LogCapture log;
    EXPECT_EQ(Texture2D::createWithSurface(nullptr, "x"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(TextureTest, CacheLoadsOnceAndLogsMissingOrBrokenFiles) {
    assets_.writePng("a.png", rendertest::solidSurface(4, 4, {1, 2, 3, 4}));
    // The eight signature bytes are right and what follows is no PNG chunk, so a look at the
    // signature alone would accept this file.
    assets_.writeText("broken.png", "\x89PNG\r\n\x1a\nnot really");
    TextureCache& cache = TextureCache::getInstance();
    Texture2D* a = cache.addImage("a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(cache.addImage("a.png"), a);
    EXPECT_EQ(a->getName(), "a.png");

    // The capture starts after the successful loads, so the lines searched below come from the
    // failures.
    LogCapture log;
    EXPECT_EQ(cache.addImage("gone.png"), nullptr);
    EXPECT_TRUE(log.contains("engine: image not found: gone.png"));
    EXPECT_EQ(cache.addImage("broken.png"), nullptr);
    EXPECT_TRUE(log.containsSubstring("engine: cannot decode image broken.png"));
    EXPECT_EQ(cache.getTextureForKey("broken.png"), nullptr);
}

// A picture's size is read once per name; a file changed under that name since is checked again
// before it is decoded, and refused rather than decoded at a size the sprites were not laid out on.
TEST_F(TextureTest, AFileChangedSinceItsSizeWasReadIsCheckedBeforeDecoding) {
    TextureCache& cache = TextureCache::getInstance();
    assets_.writePng("p.png", rendertest::solidSurface(4, 4, {1, 2, 3, 4}));
    ASSERT_NE(cache.addImage("p.png"), nullptr);
    // The cache and the pool both let go of the texture, so the next `addImage` has to make a new
    // one, while the size read for this name is still remembered.
    cache.removeAllTextures();
    AutoreleasePool::getInstance().clear();
    const struct {
        const char* what;
        std::function<void()> write;
        const char* says;
    } cases[] = {
        {"another size",
         [&] {
             // 8 x 2 has as many pixels as the first picture's 4 x 4, so comparing the pixel count
             // would not reveal the change. Width and height have to be compared.
             assets_.writePng("p.png", rendertest::solidSurface(8, 2, {5, 6, 7, 8}));
         },
         "engine: cannot decode image p.png: it changed since its size was read"},
        {"broken", [&] { assets_.writeText("p.png", "\x89PNG\r\n\x1a\nnot really"); },
         "engine: cannot decode image p.png: refused before decoding"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        // Still succeeds with the changed file on disk, because the remembered size is enough to
        // make the texture. The file is looked at again when `getSurface` needs the pixels.
        Texture2D* t = cache.addImage("p.png");
        ASSERT_NE(t, nullptr) << "made from the size read before";
        LogCapture log;
        EXPECT_EQ(t->getSurface(), nullptr);
        EXPECT_TRUE(log.containsSubstring(c.says)) << (log.lines().empty() ? "" : log.lines().back());
        // Without this the next case would get the same texture back from the cache, and its
        // rewritten file would not be tested.
        cache.removeAllTextures();
        AutoreleasePool::getInstance().clear();
    }
}

// Every renderer's view of a picture file: the size from its header alone (a format without one we
// read is decoded to learn it), the pixels decoded for an upload and let go after it, decoded
// again when a renderer needs a new copy (a device reset) or someone asks for the pixels.
TEST_F(TextureTest, AFilesPixelsAreDecodedForEachUploadAndLetGoAfterIt) {
    assets_.writePng("p.png", rendertest::solidSurface(6, 3, {200, 10, 10, 255}));
    assets_.writeJpg("j.jpg", rendertest::solidSurface(16, 8, {10, 200, 10, 255}));
    assets_.writeBmp("b.bmp", rendertest::solidSurface(5, 4, {10, 10, 200, 255}));
    // `sizeNeedsDecode` marks the format whose size is learned by decoding. Such a texture already
    // has its pixels after `addImage`, the others have none until the upload.
    struct Case {
        const char* name;
        int w, h;
        bool sizeNeedsDecode;
        Color4B colour;
    } cases[] = {{"p.png", 6, 3, false, {200, 10, 10, 255}},
                 {"j.jpg", 16, 8, false, {10, 200, 10, 255}},
                 {"b.bmp", 5, 4, true, {10, 10, 200, 255}}};
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    // A software renderer draws into a plain surface, so the test needs no window. The surface has
    // to outlive it, hence the order of the two calls at the end.
    SDL_Renderer* gpu = SDL_CreateSoftwareRenderer(target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter runs on across textures and tests, so each case measures from where it found
        // it.
        const std::size_t start = Texture2D::decodeCount();
        auto decodes = [&] { return Texture2D::decodeCount() - start; };
        RefPtr<Texture2D> t = TextureCache::getInstance().addImage(c.name);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->getContentSize(), Size(c.w, c.h));
        EXPECT_EQ(decodes(), c.sizeNeedsDecode ? 1u : 0u);
        EXPECT_EQ(t->hasPixels(), c.sizeNeedsDecode);

        ASSERT_TRUE(t->sdlTexture(gpu));
        EXPECT_FALSE(t->hasPixels());
        // One decode for every format by now: the BMP spends it on its size and the upload uses
        // those pixels, while PNG and JPEG spend it on the upload itself.
        EXPECT_EQ(decodes(), 1u);
        // Asking again with the same renderer returns the existing copy, so the count stays at 1.
        t->sdlTexture(gpu);
        EXPECT_EQ(decodes(), 1u);

        Texture2D::dropSdlTextures(gpu);
        SDL_Texture* again = t->sdlTexture(gpu);
        ASSERT_TRUE(again);
        // The pixels were let go after the first upload, so making a new copy costs a second
        // decode. Asking for the surface below costs the third.
        EXPECT_EQ(decodes(), 2u);
        int w = 0, h = 0;
        SDL_QueryTexture(again, nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);

        SDL_Surface* pixels = t->getSurface();
        ASSERT_TRUE(pixels);
        EXPECT_EQ(decodes(), 3u);
        const Color4B got = rendertest::pixelAt(pixels, c.w / 2, c.h / 2);
        // JPEG is lossy, so its colours may be off by a few steps. The middle pixel is read to
        // stay away from the edges.
        EXPECT_NEAR(got.r, c.colour.r, 6);
        EXPECT_NEAR(got.g, c.colour.g, 6);
        EXPECT_NEAR(got.b, c.colour.b, 6);
        // SDL destroys a renderer's textures along with it, so the copy is dropped while `gpu`
        // still exists.
        t->dropSdlTexture();
    }
    SDL_DestroyRenderer(gpu);
    SDL_FreeSurface(target);
}

// A PNG whole in its structure whose image data is spoiled: only decoding can find out.
std::string spoiledData(std::string png) {
    // Eight bytes just behind the chunk's type are altered. Lengths and chunk order stay as they
    // were, so a check of the structure still passes. The input must contain an IDAT chunk, since
    // the search result is used unchecked.
    const std::size_t at = png.find("IDAT");
    for (std::size_t i = at + 4; i < at + 12 && i < png.size(); ++i)
        png[i] = static_cast<char>(png[i] ^ 0x55);
    return png;
}

// A header and a structure that read well over data that does not: the sprite is laid out, the
// picture is tried once, logged once, and left out of the frame.
TEST_F(TextureTest, APictureThatFailsToDecodeIsLoggedOnceAndNeverUploaded) {
    assets_.writePng("whole.png", rendertest::solidSurface(64, 64, {1, 2, 3, 255}));
    std::string bytes = *FileUtils::getInstance().getContents("whole.png");
    assets_.writeText("cut.png", spoiledData(bytes));
    RefPtr<Texture2D> t = TextureCache::getInstance().addImage("cut.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getContentSize(), Size(64, 64));

    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* gpu = SDL_CreateSoftwareRenderer(target);
    LogCapture log;
    // With the two calls after the reset this makes five attempts, for one log line in all: the
    // failure is remembered by the texture and not tied to a renderer.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(t->sdlTexture(gpu), nullptr);
    Texture2D::dropSdlTextures(gpu);  // a device reset does not make it try again
    EXPECT_EQ(t->sdlTexture(gpu), nullptr);
    EXPECT_EQ(t->getSurface(), nullptr);
    int lines = 0;
    // `rfind` with position 0 matches only at the start of the line, and each match adds 1 to the
    // count.
    for (const std::string& l : log.lines()) lines += l.rfind("engine: cannot decode image cut.png", 0) == 0;
    EXPECT_EQ(lines, 1);
    SDL_DestroyRenderer(gpu);
    SDL_FreeSurface(target);
}

// Encodes a surface as PNG in memory and frees it, so the caller must not use `s` afterwards. The
// buffer is fixed at 4096 bytes and the stream cannot grow it, so this suits tiny pictures only.
std::string pngBytes(SDL_Surface* s) {
    std::string bytes(4096, '\0');
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 0 keeps the stream open after saving, because its position is read next to learn how
    // many bytes were written.
    IMG_SavePNG_RW(s, out, 0);
    bytes.resize(static_cast<std::size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(s);
    return bytes;
}

TEST_F(TextureTest, PicturesFromMemoryAreCheckedBeforeTheyAreDecoded) {
    TextureCache& cache = TextureCache::getInstance();
    const std::string png = pngBytes(rendertest::solidSurface(5, 3, {9, 8, 7, 255}));
    std::string error;
    Texture2D* t = cache.addImageFromMemory("fx.plist#textureImageData", png, &error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->getContentSize(), Size(5, 3));
    EXPECT_EQ(rendertest::pixelAt(t->getSurface(), 4, 2), (Color4B{9, 8, 7, 255}));
    EXPECT_EQ(cache.getTextureForKey("fx.plist#textureImageData"), t);
    // A key already in the cache wins before the bytes are looked at: "other bytes" is no picture,
    // and the call still returns the first texture.
    EXPECT_EQ(cache.addImageFromMemory("fx.plist#textureImageData", "other bytes", &error), t);

    // Eight signature bytes, four of chunk length and four of chunk type put the width at byte 16,
    // highest byte first. Changing that byte turns 5 into 0x7f000005.
    std::string huge = png;
    huge[16] = 0x7f;  // IHDR width: 2 130 706 437 pixels
    // A TIFF whose first image claims 9000 x 10 pixels: its ImageWidth and ImageLength entries.
    const std::string tiff(
        "II*\0\x08\0\0\0\x02\0"
        "\x00\x01\x03\0\x01\0\0\0\x28\x23\0\0"
        "\x01\x01\x03\0\x01\0\0\0\x0a\0\0\0",
        34);
    // The GIF and TIFF strings are built with explicit lengths because they contain zero bytes,
    // where a plain C string would end. The two cut PNGs differ in where they stop: 40 bytes hold
    // the whole 33-byte signature and IHDR chunk, while 20 bytes end inside the IHDR data.
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {std::string("GIF89a\x01\0", 8),
         "neither a PNG nor a TIFF (starts with bytes 47 49 46 38 39 61 01 00)"},
        {huge, "refused before decoding: a PNG of 2130706437x3 pixels, larger than 8192 a side"},
        {tiff, "TIFF of 9000x10, larger than 4096 a side"},
        {spoiledData(png), "cannot decode the PNG"},
        {png.substr(0, 40), "refused before decoding: a PNG cut short before its IEND chunk"},
        {png.substr(0, 20), "refused before decoding: a PNG cut short: its IHDR chunk claims 13 bytes"},
    };
    for (const auto& c : cases) {
        // All cases share one key, so a failed picture left in the cache would be returned to the
        // next case in place of null.
        EXPECT_EQ(cache.addImageFromMemory("bad", c.bytes, &error), nullptr) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << "got \"" << error << "\"";
    }
    EXPECT_EQ(cache.getTextureForKey("bad"), nullptr);
}

TEST_F(TextureTest, UnusedTexturesCanBeDropped) {
    assets_.writePng("a.png", rendertest::solidSurface(4, 4, {1, 2, 3, 4}));
    assets_.writePng("b.png", rendertest::solidSurface(4, 4, {1, 2, 3, 4}));
    TextureCache& cache = TextureCache::getInstance();
    RefPtr<Texture2D> held = cache.addImage("a.png");
    cache.addImage("b.png");
    // References waiting in the pool are let go first, so that "b.png" has no holder but the cache
    // when unused textures are dropped, while `held` keeps "a.png".
    AutoreleasePool::getInstance().clear();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getTextureForKey("a.png"), held.get());
    EXPECT_EQ(cache.getTextureForKey("b.png"), nullptr);
}

TEST_F(TextureTest, GpuCopyIsMadeOncePerRendererAndDroppedOnRequest) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* one = SDL_CreateSoftwareRenderer(target);
    RefPtr<Texture2D> t = Texture2D::createWithSurface(rendertest::solidSurface(4, 4, {1, 2, 3, 4}), "t");
    SDL_Texture* first = t->sdlTexture(one);
    ASSERT_TRUE(first);
    EXPECT_EQ(t->sdlTexture(one), first);
    Texture2D::dropSdlTextures(one);
    SDL_Texture* again = t->sdlTexture(one);
    ASSERT_TRUE(again);
    // The new handle is not compared with `first`, since a freed address may be used again.
    // Reading its width shows that it is a live texture.
    int w = 0;
    SDL_QueryTexture(again, nullptr, nullptr, &w, nullptr);
    EXPECT_EQ(w, 4);
    // Dropping for another renderer leaves this one's copy alone.
    Texture2D::dropSdlTextures(reinterpret_cast<SDL_Renderer*>(0x1));
    // The address 1 belongs to no renderer, so nothing can match it and the existing handle must
    // come back unchanged.
    EXPECT_EQ(t->sdlTexture(one), again);
    t->dropSdlTexture();
    SDL_DestroyRenderer(one);
    SDL_FreeSurface(target);
}

TEST_F(TextureTest, WindowAndOffscreenCopiesLiveSideBySide) {
    // Three renderers for a texture that keeps two copies at a time: the first two live together,
    // the third forces one out.
    SDL_Surface* targets[3];
    SDL_Renderer* renderers[3];
    for (int i = 0; i < 3; ++i) {
        targets[i] = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        renderers[i] = SDL_CreateSoftwareRenderer(targets[i]);
    }
    RefPtr<Texture2D> t = Texture2D::createWithSurface(rendertest::solidSurface(4, 4, {1, 2, 3, 4}), "t");
    SDL_Texture* a = t->sdlTexture(renderers[0]);
    SDL_Texture* b = t->sdlTexture(renderers[1]);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(t->sdlTexture(renderers[0]), a);
    EXPECT_EQ(t->sdlTexture(renderers[1]), b);
    // A third renderer takes the slot of the one used longest ago (the first).
    t->sdlTexture(renderers[1]);
    ASSERT_TRUE(t->sdlTexture(renderers[2]));
    // Renderer 1 was asked for after renderer 0, so its copy survives the third one's arrival with
    // the same handle.
    EXPECT_EQ(t->sdlTexture(renderers[1]), b);
    // Each renderer going away takes only its own copies.
    Texture2D::dropSdlTextures(renderers[2]);
    EXPECT_EQ(t->sdlTexture(renderers[1]), b);
    // The remaining copies go before the loop destroys the renderers they belong to.
    t->dropSdlTexture();
    for (int i = 0; i < 3; ++i) {
        SDL_DestroyRenderer(renderers[i]);
        SDL_FreeSurface(targets[i]);
    }
}

}  // namespace
