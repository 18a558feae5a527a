// skelgen: makes the game's skeletons from assets-src/skeletons/.
//   skelgen SOURCE_DIR OUTPUT_DIR [NAME...]
//   skelgen --sheet OUT.png RESOURCE_DIR NAME[:SKIN[:SCALE[:W:H]]]...
// Every folder NAME under SOURCE_DIR holding NAME.rig becomes OUTPUT_DIR/NAME.{json,atlas,png}
// (only the NAMEs given, when any are). Same sources, same bytes: the output has no dates or
// machine-dependent order.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Rig.h"
#include "SheetRenderer.h"
#include "SkeletonBuilder.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace {

// --sheet: a picture of each named skeleton in its key poses, for looking at.
int sheet(int argc, char** argv) {
    // The sheet needs at least one name, which makes five arguments with the program's own. Exit
    // code 2 is for wrong usage, 1 for a sheet that failed.
    if (argc < 5) {
        std::fprintf(stderr, "usage: skelgen --sheet OUT.png RESOURCE_DIR NAME[:SKIN[:SCALE[:W:H]]]...\n");
        return 2;
    }
    engine::FileUtils::getInstance().setSearchPaths({std::string(argv[3]) + "/"});
    std::vector<skelgen::SheetRow> rows;
    for (int i = 4; i < argc; ++i) {
        std::vector<std::string> f;
        std::string a = argv[i];
        // Empty fields are kept, so goblin::0.5 gives goblin, an empty skin and scale 0.5; the
        // last field runs to the end of the text.
        for (std::size_t start = 0;;) {
            auto colon = a.find(':', start);
            f.push_back(a.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
        skelgen::SheetRow row;
        row.name = f[0];
        if (f.size() > 1) row.skin = f[1];
        // strtof gives 0 for text that is no number, so the default scale of 1 stays only when the
        // field is left out.
        if (f.size() > 2) row.scale = std::strtof(f[2].c_str(), nullptr);
        // A width without a height is ignored, and renderSheet draws no box when the width stays
        // 0.
        if (f.size() > 4) {
            row.boxWidth = std::strtof(f[3].c_str(), nullptr);
            row.boxHeight = std::strtof(f[4].c_str(), nullptr);
        }
        rows.push_back(row);
    }
    std::string error;
    if (!skelgen::renderSheet(rows, argv[2], error)) {
        std::fprintf(stderr, "skelgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--sheet") return sheet(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: skelgen SOURCE_DIR OUTPUT_DIR [NAME...]\n");
        return 2;
    }
    std::string src = argv[1], out = argv[2];
    std::vector<std::string> only(argv + 3, argv + argc);
    std::vector<std::string> names;
    std::error_code ec;
    // A folder counts only when it holds a rig file of its own name, such as goblin/goblin.rig. If
    // src cannot be opened the loop runs zero times and ec is tested after it.
    for (const auto& e : fs::directory_iterator(src, ec))
        if (e.is_directory() && fs::exists(e.path() / (e.path().filename().string() + ".rig")))
            names.push_back(e.path().filename().string());
    if (ec) {
        std::fprintf(stderr, "skelgen: cannot list %s: %s\n", src.c_str(), ec.message().c_str());
        return 1;
    }
    std::sort(names.begin(), names.end());
    // The wanted names are checked before anything is written, so a mistyped one stops the run
    // early.
    for (const auto& n : only)
        if (std::find(names.begin(), names.end(), n) == names.end()) {
            std::fprintf(stderr, "skelgen: no %s/%s/%s.rig\n", src.c_str(), n.c_str(), n.c_str());
            return 1;
        }
    fs::create_directories(out, ec);
    int failures = 0;
    for (const auto& name : names) {
        // Goes through the sorted list rather than the arguments, so their order and repeats make
        // no difference.
        if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) continue;
        skelgen::Rig rig;
        rig.name = name;
        std::string error;
        // Building runs only after a good read. A failed rig is counted and the rest still go on,
        // but the exit code is then 1.
        if (!skelgen::readRig(src + "/" + name + "/" + name + ".rig", rig, error) ||
            !skelgen::buildSkeleton(rig, out, error)) {
            std::fprintf(stderr, "skelgen: %s\n", error.c_str());
            ++failures;
            continue;
        }
        std::printf("skelgen: %s\n", name.c_str());
    }
    return failures ? 1 : 0;
}
