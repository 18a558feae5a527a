// How long a picture that no decoder should see takes to be refused: every file of
// tests/data/pictures (tests/data/bad-pictures.py makes them; among them a 564-byte PNG and a
// 669-byte PNG whose IDAT chunk claims 512 MiB), as a texture file and as an emitter's embedded
// picture. Both go through the checks the game makes before any decoder is called. One line per
// picture and way, in microseconds:
//   build/bench/bench_picture_bench [--dir FOLDER]

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void refuseFile(benchmark::State& state, const std::string& name) {
    for (auto _ : state) {
        Texture2D* t = TextureCache::getInstance().addImage(name);
        if (t) state.SkipWithError("decoded a picture that should have been refused");
    }
}

void refuseEmbedded(benchmark::State& state, const std::string& bytes) {
    std::string error;
    for (auto _ : state) {
        Texture2D* t = TextureCache::getInstance().addImageFromMemory("bench#embedded", bytes, &error);
        if (t) state.SkipWithError("decoded a picture that should have been refused");
    }
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir = fs::path(KOBAR_SOURCE_DIR) / "tests/data/pictures";
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    setLogToStderr(false);
    FileUtils::getInstance().setSearchPaths({dir.string()});
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".md") continue;
        const std::string name = entry.path().filename().string();
        benchmark::RegisterBenchmark(("BM_RefuseFile/" + name).c_str(), refuseFile, name)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_RefuseEmbedded/" + name).c_str(), refuseEmbedded,
                                     contents(entry.path()))
            ->Unit(benchmark::kMicrosecond);
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
