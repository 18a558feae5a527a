// Draws N rotated, scaled, tinted sprites through our engine (Director + Sprite + SdlRenderer) and
// the same sprites through a plain SDL_RenderCopyEx loop, on the accelerated renderer and on the
// software renderer, alternating, and prints how the engine's frame time compares with the plain
// loop's per renderer. Run it under: xvfb-run -s "-screen 0 1920x1080x24" ./bench_render_bench

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/node/Sprite.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kImage = 64;  // side of one sprite picture
constexpr int kImages = 4;  // pictures, packed in one atlas or each in its own texture
constexpr int kCounts[] = {500, 1000, 3000};

// One of four round, soft-edged pictures with a coloured rim, so blending and filtering do real work.
SDL_Surface* makePicture(int which) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kImage, kImage, 32, SDL_PIXELFORMAT_RGBA32);
    const float c = kImage / 2.0f;
    for (int y = 0; y < kImage; ++y) {
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < kImage; ++x) {
            float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
            float a = std::clamp((1.0f - d) * 4.0f, 0.0f, 1.0f);
            row[x * 4 + 0] = static_cast<Uint8>(which == 0 || which == 3 ? 255 : 80 + 100 * d);
            row[x * 4 + 1] = static_cast<Uint8>(which == 1 || which == 3 ? 255 : 60 + 120 * d);
            row[x * 4 + 2] = static_cast<Uint8>(which == 2 ? 255 : 40 + 150 * d);
            row[x * 4 + 3] = static_cast<Uint8>(255 * a);
        }
    }
    return s;
}

struct SpritePlan {
    float x, y, scale, angle;
    Uint8 r, g, b, a;
    int picture;
};

std::vector<SpritePlan> makePlans(int n) {
    std::vector<SpritePlan> plans;
    plans.reserve(static_cast<std::size_t>(n));
    unsigned seed = 12345;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int i = 0; i < n; ++i) {
        SpritePlan s;
        s.x = next(0, kWidth);
        s.y = next(0, kHeight);
        s.scale = next(0.5f, 2.0f);
        s.angle = next(0, 360);
        s.r = static_cast<Uint8>(next(128, 255));
        s.g = static_cast<Uint8>(next(128, 255));
        s.b = static_cast<Uint8>(next(128, 255));
        s.a = static_cast<Uint8>(next(160, 255));
        s.picture = i % kImages;  // neighbours differ: the worst case for batching by texture
        plans.push_back(s);
    }
    return plans;
}

// A window with one SDL renderer, the engine's renderer over it, and the same pictures for both loops.
struct Target {
    std::string label;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> engine;

    RefPtr<Texture2D> atlas;             // the four pictures side by side
    RefPtr<Texture2D> singles[kImages];  // each picture on its own
    SDL_Texture* rawAtlas = nullptr;
    SDL_Texture* rawSingles[kImages] = {};
    std::map<std::string, RefPtr<Scene>> scenes;
    std::map<std::string, std::vector<Sprite*>> sprites;
    std::map<std::string, std::vector<SpritePlan>> plans;
};

bool openTarget(Target& t, const std::string& label, Uint32 flags) {
    t.label = label;
    t.window = SDL_CreateWindow(("render bench " + label).c_str(), 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
    if (!t.window) return false;
    t.sdl = SDL_CreateRenderer(t.window, -1, flags);
    if (!t.sdl) return false;
    SDL_RendererInfo info;
    SDL_GetRendererInfo(t.sdl, &info);
    t.label = info.name;
    std::printf("%s renderer: SDL \"%s\"", label.c_str(), info.name);
    if (std::string(info.name).rfind("opengl", 0) == 0) {
        // Name the GL driver too: under Xvfb it is Mesa's llvmpipe, a CPU rasteriser.
        using GetString = const unsigned char* (*)(unsigned);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = getString ? getString(0x1F01) : nullptr;     // GL_RENDERER
        const unsigned char* version = getString ? getString(0x1F02) : nullptr;  // GL_VERSION
        if (name) {
            std::string driver = reinterpret_cast<const char*>(name);
            std::printf(", GL renderer \"%s\", version \"%s\"", driver.c_str(),
                        version ? reinterpret_cast<const char*>(version) : "?");
            t.label += "/" + driver.substr(0, driver.find(' '));
        }
    }
    std::printf("\n");
    t.engine = std::make_unique<SdlRenderer>(t.sdl);

    SDL_Surface* atlas =
        SDL_CreateRGBSurfaceWithFormat(0, kImage * kImages, kImage, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_SetSurfaceBlendMode(atlas, SDL_BLENDMODE_NONE);
    for (int i = 0; i < kImages; ++i) {
        SDL_Surface* p = makePicture(i);
        SDL_SetSurfaceBlendMode(p, SDL_BLENDMODE_NONE);
        SDL_Rect at{i * kImage, 0, kImage, kImage};
        SDL_BlitSurface(p, nullptr, atlas, &at);
        t.rawSingles[i] = SDL_CreateTextureFromSurface(t.sdl, p);
        t.singles[i] = Texture2D::createWithSurface(p, "picture" + std::to_string(i));
    }
    t.rawAtlas = SDL_CreateTextureFromSurface(t.sdl, atlas);
    t.atlas = Texture2D::createWithSurface(atlas, "atlas");
    SDL_Texture* all[kImages + 1] = {t.rawAtlas, t.rawSingles[0], t.rawSingles[1], t.rawSingles[2],
                                     t.rawSingles[3]};
    for (SDL_Texture* tex : all) {
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    }
    return true;
}

void closeTarget(Target& t) {
    t.scenes.clear();
    t.sprites.clear();
    t.atlas.reset();
    for (auto& s : t.singles) s.reset();
    t.engine.reset();  // drops the engine's GPU copies while the SDL renderer still lives
    if (t.sdl) SDL_DestroyRenderer(t.sdl);  // and with it the plain loop's textures
    if (t.window) SDL_DestroyWindow(t.window);
}

std::string key(int n, bool oneTexture) {
    return std::to_string(n) + (oneTexture ? "/one" : "/few");
}

// The engine's scene for n sprites, made once and shown as the running scene.
void showScene(Target& t, int n, bool oneTexture) {
    const std::string k = key(n, oneTexture);
    if (!t.scenes.count(k)) {
        Scene* scene = Scene::create();
        auto& list = t.sprites[k];
        auto& plans = t.plans[k] = makePlans(n);
        RefPtr<SpriteFrame> frames[kImages];
        for (int i = 0; i < kImages; ++i)
            frames[i] = SpriteFrame::create(t.atlas.get(), Rect(float(i * kImage), 0, kImage, kImage));
        for (const SpritePlan& s : plans) {
            Sprite* sp = oneTexture ? Sprite::createWithSpriteFrame(frames[s.picture].get())
                                    : Sprite::createWithTexture(t.singles[s.picture].get());
            sp->setPosition(s.x, s.y);
            sp->setScale(s.scale);
            sp->setRotation(s.angle);
            sp->setColor({s.r, s.g, s.b});
            sp->setOpacity(s.a);
            scene->addChild(sp);
            list.push_back(sp);
        }
        t.scenes[k] = scene;
    }
    Director* d = Director::getInstance();
    d->setRenderer(t.engine.get());
    if (d->getRunningScene() != t.scenes[k].get()) {
        d->replaceScene(t.scenes[k].get());
        d->mainLoop();  // applies the switch (and draws once)
    }
    AutoreleasePool::getInstance().clear();
}

// One frame of each loop. Every sprite turns a little each frame, as moving enemies would.
void engineFrame(std::vector<Sprite*>& sprites) {
    for (Sprite* s : sprites) s->setRotation(s->getRotation() + 1.0f);
    Director::getInstance()->drawScene();
}

void plainFrame(Target& t, std::vector<SpritePlan>& plans, bool oneTexture) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(t.sdl, &w, &h);
    const float sx = float(w) / kWidth, sy = float(h) / kHeight;
    SDL_SetRenderDrawColor(t.sdl, 0, 0, 0, 255);
    SDL_RenderClear(t.sdl);
    for (SpritePlan& s : plans) {
        s.angle += 1.0f;
        SDL_Texture* tex = oneTexture ? t.rawAtlas : t.rawSingles[s.picture];
        SDL_Rect src{oneTexture ? s.picture * kImage : 0, 0, kImage, kImage};
        const float dw = kImage * s.scale * sx, dh = kImage * s.scale * sy;
        SDL_FRect dst{s.x * sx - dw / 2, (kHeight - s.y) * sy - dh / 2, dw, dh};
        SDL_SetTextureColorMod(tex, s.r, s.g, s.b);
        SDL_SetTextureAlphaMod(tex, s.a);
        SDL_RenderCopyExF(t.sdl, tex, &src, &dst, s.angle, nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderPresent(t.sdl);
}

void engineFrames(benchmark::State& state, Target* t, int n, bool oneTexture) {
    showScene(*t, n, oneTexture);
    auto& sprites = t->sprites[key(n, oneTexture)];
    for (auto _ : state) engineFrame(sprites);
    state.counters["draw_calls"] = t->engine->drawCalls();
    state.counters["quads"] = t->engine->quadsDrawn();
}

void plainFrames(benchmark::State& state, Target* t, int n, bool oneTexture) {
    showScene(*t, n, oneTexture);  // same sprite set; the scene is simply not drawn
    std::vector<SpritePlan> plans = t->plans[key(n, oneTexture)];
    for (auto _ : state) plainFrame(*t, plans, oneTexture);
    state.counters["draw_calls"] = static_cast<double>(n);
    state.counters["quads"] = static_cast<double>(n);
}

// Draws every case with both loops for a while before anything is timed: the first frames on a
// fresh GL context pay for shader compiles and for the driver's buffers growing, which would
// otherwise land on whichever case happens to run first (three times its settled cost).
void warmUp(Target& t) {
    const Uint64 budget = SDL_GetPerformanceFrequency() / 2;
    for (bool one : {true, false}) {
        for (int n : kCounts) {
            showScene(t, n, one);
            std::vector<SpritePlan> plans = t.plans[key(n, one)];
            for (bool engineLoop : {true, false}) {
                const Uint64 start = SDL_GetPerformanceCounter();
                for (int frame = 0; frame < 2 || SDL_GetPerformanceCounter() - start < budget; ++frame) {
                    if (engineLoop)
                        engineFrame(t.sprites[key(n, one)]);
                    else
                        plainFrame(t, plans, one);
                }
            }
        }
    }
}

// Keeps every repetition's time per frame so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            real_[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
            cpu_[r.run_name.function_name].push_back(r.GetAdjustedCPUTime());
        }
    }

    void printRatios(const std::vector<std::string>& targets) const {
        std::printf(
            "\nMedian milliseconds per frame: wall time, and the main thread's CPU time (llvmpipe fills\n"
            "on its own threads). Ratio = plain loop / engine; above 1 the engine is faster.\n");
        std::printf("%-16s %-5s %7s | %9s %9s %6s | %9s %9s %6s\n", "renderer", "tex", "sprites", "engine",
                    "plain", "ratio", "eng cpu", "plain cpu", "ratio");
        for (const std::string& target : targets) {
            for (bool one : {true, false}) {
                for (int n : kCounts) {
                    const std::string e = "engine " + target + " " + key(n, one);
                    const std::string p = "plain " + target + " " + key(n, one);
                    double er = median(real_, e), pr = median(real_, p), ec = median(cpu_, e),
                           pc = median(cpu_, p);
                    if (er <= 0 || pr <= 0 || ec <= 0 || pc <= 0) continue;
                    std::printf("%-16s %-5s %7d | %9.3f %9.3f %6.2f | %9.3f %9.3f %6.2f\n", target.c_str(),
                                one ? "one" : "four", n, er, pr, pr / er, ec, pc, pc / ec);
                }
            }
        }
    }

private:
    static double median(const std::map<std::string, std::vector<double>>& m, const std::string& name) {
        auto it = m.find(name);
        if (it == m.end() || it->second.empty()) return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    std::map<std::string, std::vector<double>> real_, cpu_;
};

}  // namespace

int main(int argc, char** argv) {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr,
                     "render_bench: no display (%s); run under xvfb-run -s \"-screen 0 1920x1080x24\"\n",
                     SDL_GetError());
        return 1;
    }
    Director::getInstance()->setDesignResolutionSize(kWidth, kHeight);
    Director::getInstance()->setFrameSize(kWidth, kHeight);

    std::vector<std::unique_ptr<Target>> targets;
    struct Wanted {
        const char* label;
        Uint32 flags;
    } wanted[] = {{"accelerated", SDL_RENDERER_ACCELERATED}, {"software", SDL_RENDERER_SOFTWARE}};
    for (const Wanted& w : wanted) {
        auto t = std::make_unique<Target>();
        if (!openTarget(*t, w.label, w.flags)) {
            std::fprintf(stderr, "render_bench: no %s renderer: %s\n", w.label, SDL_GetError());
            closeTarget(*t);
            continue;
        }
        targets.push_back(std::move(t));
    }

    // Engine and plain loop side by side for each case, so drift in the machine hits both alike.
    std::vector<std::string> labels;
    for (auto& t : targets) {
        labels.push_back(t->label);
        for (bool one : {true, false}) {
            for (int n : kCounts) {
                Target* tp = t.get();
                benchmark::RegisterBenchmark(
                    ("engine " + t->label + " " + key(n, one)).c_str(),
                    [tp, n, one](benchmark::State& s) { engineFrames(s, tp, n, one); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
                benchmark::RegisterBenchmark(
                    ("plain " + t->label + " " + key(n, one)).c_str(),
                    [tp, n, one](benchmark::State& s) { plainFrames(s, tp, n, one); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
        }
    }

    // Repetitions in random interleaved order unless the command line says otherwise.
    std::vector<char*> args{argv[0]};
    std::string reps = "--benchmark_repetitions=7",
                interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(reps.data());
    args.push_back(interleave.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());

    for (auto& t : targets) warmUp(*t);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(labels);

    Director::getInstance()->reset();
    Director::getInstance()->setRenderer(nullptr);
    for (auto& t : targets) closeTarget(*t);
    SDL_Quit();
    return 0;
}
