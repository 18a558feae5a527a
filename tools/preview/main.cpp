// kobar-preview: draws a layout, skeleton, particle system, sprite sheet or bitmap font to a PNG
// through the engine's offscreen renderer, for designers and reviewers.
//   kobar-preview INPUT OUT.png [options]     (kobar-preview --help lists them)
// Exit status: 0 written, 1 the input cannot be shown or the picture cannot be written, 2 a bad
// command line. A failure is one line on stderr; engine notes of a good run follow it there.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FontPreview.h"
#include "LayoutPreview.h"
#include "ParticlePreview.h"
#include "PreviewCanvas.h"
#include "PreviewInput.h"
#include "PreviewLog.h"
#include "PreviewOptions.h"
#include "SheetPreview.h"
#include "SkeletonPreview.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"

namespace fs = std::filesystem;

namespace {

constexpr int kExitInput = 1;
constexpr int kExitUsage = 2;

struct KindInfo {
    preview::InputKind kind;
    preview::ContentBuilder build;
    std::vector<std::string> options;  // the kind-specific options it takes
    engine::Color3B background;
};

// A layout on the game's black; everything else on a dark grey that shows white text, dark ink
// outlines and additive light alike.
const KindInfo kKinds[] = {
    {preview::InputKind::Layout, preview::buildLayoutPreview, {"--frame"}, {0, 0, 0}},
    {preview::InputKind::Skeleton,
     preview::buildSkeletonPreview,
     {"--animation", "--time", "--skin", "--scale"},
     {48, 48, 48}},
    {preview::InputKind::Particles, preview::buildParticlePreview, {"--time"}, {48, 48, 48}},
    {preview::InputKind::SpriteSheet, preview::buildSheetPreview, {}, {48, 48, 48}},
    {preview::InputKind::Font, preview::buildFontPreview, {"--text", "--scale"}, {48, 48, 48}},
};
const std::vector<std::string> kCommonOptions = {"--size", "--background", "--resources"};

void printHelp() {
    std::printf(
        "%s\n\n"
        "Draws INPUT to OUT.png through the engine's offscreen renderer. The kind of INPUT is told from\n"
        "what the file holds:\n"
        "  layout           resources/layouts/NAME.json, or NAME.csb as the game names it   --frame N\n"
        "  skeleton         NAME.json with NAME.atlas beside it, or the stem NAME\n"
        "                   --animation NAME --time T (seconds into it, played once) --skin NAME --scale S\n"
        "  particle system  a .plist with emitter keys     --time T (seconds, default 1, 1/60 s steps)\n"
        "  sprite sheet     a .plist with frames: every frame with its name\n"
        "                   (plists XML or binary)\n"
        "  bitmap font      a .fnt, text, XML or binary    --text \"...\" (\\n breaks a line) --scale S\n"
        "Common: --size WxH (default 1920x1080 for a layout, else fitted to what is drawn),\n"
        "        --background RRGGBB (000000 for a layout, else 303030),\n"
        "        --resources DIR (default %s).\n",
        preview::usageLine(), KOBAR_DEFAULT_RESOURCE_DIR);
}

int fail(int code, const std::string& message) {
    std::fprintf(stderr, "kobar-preview: %s\n", message.c_str());
    return code;
}

int run(const std::vector<std::string>& args) {
    preview::PreviewOptions options;
    std::string error;
    if (!preview::parseOptions(args, options, error)) {
        if (args.empty()) {
            std::fprintf(stderr, "%s\n", preview::usageLine());
            return kExitUsage;
        }
        return fail(kExitUsage, error);
    }
    if (options.help) {
        printHelp();
        return 0;
    }

    std::error_code ec;
    const std::string resources = options.resources.value_or(KOBAR_DEFAULT_RESOURCE_DIR);
    if (!fs::is_directory(resources, ec))
        return fail(kExitUsage, "--resources " + resources + " is not a folder");
    const fs::path outDir = fs::absolute(options.output, ec).parent_path();
    if (!fs::is_directory(outDir, ec))
        return fail(kExitInput, "cannot write " + options.output + ": no folder " + outDir.string());

    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string root = fs::absolute(resources, ec).lexically_normal().string();
    files.setSearchPaths({root.back() == '/' ? root : root + "/"});

    preview::PreviewInput input;
    if (!preview::findInput(options.input, input, error)) return fail(kExitInput, error);
    // Files a sample names may sit beside it, after the game's own resources.
    if (input.directory != files.getSearchPaths().front()) files.addSearchPath(input.directory);

    const KindInfo* kind = nullptr;
    for (const KindInfo& k : kKinds)
        if (k.kind == input.kind) kind = &k;
    for (const std::string& given : options.given) {
        const bool common =
            std::find(kCommonOptions.begin(), kCommonOptions.end(), given) != kCommonOptions.end();
        const bool own = std::find(kind->options.begin(), kind->options.end(), given) != kind->options.end();
        if (!common && !own)
            return fail(kExitUsage, given + " does not apply to a " + preview::kindName(input.kind) + " (" +
                                        input.path + ")");
    }

    preview::PreviewContent content;
    if (!kind->build(input, options, content, error)) return fail(kExitInput, error);
    preview::PreviewCanvas canvas(options, options.background.value_or(kind->background));
    const std::size_t mark = preview::PreviewLog::getInstance().mark();
    if (!canvas.render(content, options.output, error))
        return fail(kExitInput, preview::withEngineReason(error, mark));

    for (const std::string& line : preview::PreviewLog::getInstance().lines())
        std::fprintf(stderr, "%s\n", line.c_str());
    std::printf("kobar-preview: wrote %s (%dx%d, %s)\n", options.output.c_str(), canvas.width(),
                canvas.height(), preview::kindName(input.kind));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    preview::PreviewLog::getInstance().start();
    const int code = run(std::vector<std::string>(argv + 1, argv + argc));
    // Scenes, actions and textures go down before the process does.
    engine::Director::getInstance()->reset();
    engine::AutoreleasePool::getInstance().clear();
    return code;
}
