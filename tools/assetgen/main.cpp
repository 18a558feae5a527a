// assetgen: turns assets-src/ into resources/, the same bytes for the same sources.
//
//   assetgen [--src DIR] [--out DIR] [--jobs N] [--only TEXT] [--list] [--check]
//
// --check regenerates everything into a temporary folder and compares it with --out byte by
// byte; it lists every file that differs or is missing and exits 1 if there is any.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Generator.h"
#include "Manifest.h"
#include "Process.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// Goes to stderr, so it does not mix with the output of --list.
void usage() {
    std::fprintf(stderr,
                 "usage: assetgen [--src DIR] [--out DIR] [--jobs N] [--only TEXT] [--list] [--check]\n"
                 "  --src DIR    sources with manifest.txt (default assets-src)\n"
                 "  --out DIR    output folder (default resources)\n"
                 "  --jobs N     entries made at once (default: the number of cores)\n"
                 "  --only TEXT  make only the entries with an output containing TEXT\n"
                 "  --list       print every output of the manifest and stop\n"
                 "  --check      regenerate into a temporary folder and compare with --out\n");
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Returns an empty string on failure. An unset or empty TMPDIR falls back to /tmp.
std::string makeTempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/assetgen-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
    // terminating zero.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return "";
    return buf.data();
}

}  // namespace

// Exit status 0 means success, 1 that generating failed or --check found a difference, and 2 that
// the options, the manifest or the setup stopped the run before any work. Everything that can fail
// early comes before the temporary folder is made, so those returns leave nothing to remove.
int main(int argc, char** argv) {
    std::string src = "assets-src", out = "resources", only;
    int jobs = static_cast<int>(std::thread::hardware_concurrency());
    bool check = false, list = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "assetgen: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            v = argv[++i];
        };
        std::string v;
        if (a == "--src")
            value(src);
        else if (a == "--out")
            value(out);
        else if (a == "--only")
            value(only);
        else if (a == "--jobs") {
            value(v);
            // atoi gives 0 for text that is no number, which becomes 1 job.
            jobs = std::max(1, std::atoi(v.c_str()));
        } else if (a == "--check")
            check = true;
        else if (a == "--list")
            list = true;
        else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "assetgen: unknown option %s\n", a.c_str());
            usage();
            return 2;
        }
    }
    // hardware_concurrency may return 0 when the number of cores is unknown.
    if (jobs < 1) jobs = 1;

    std::string manifestText;
    if (!readFile(src + "/manifest.txt", manifestText)) {
        std::fprintf(stderr, "assetgen: cannot read %s/manifest.txt\n", src.c_str());
        return 2;
    }
    std::vector<ManifestEntry> entries;
    std::string error;
    if (!parseManifest(manifestText, entries, error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 2;
    }
    if (!only.empty()) {
        std::vector<ManifestEntry> picked;
        for (auto& e : entries)
            for (const auto& o : e.outputs)
                if (o.find(only) != std::string::npos) {
                    // An entry is taken whole, with its other outputs too; the break keeps it from
                    // being added twice when several outputs match.
                    picked.push_back(e);
                    break;
                }
        entries = std::move(picked);
    }
    // Listing needs just the manifest, so it comes before the checks for tools and works without
    // them. It respects --only.
    if (list) {
        for (const auto& e : entries)
            for (const auto& o : e.outputs) std::printf("%s\n", o.c_str());
        return 0;
    }
    for (const char* tool : {"rsvg-convert", "sox", "oggenc"})
        if (!haveProgram(tool)) {
            std::fprintf(stderr, "assetgen: %s is not installed (run scripts/setup)\n", tool);
            return 2;
        }

    // IMG_Init returns the formats it has ready, so both bits must be present and a non-zero
    // result is not enough.
    if (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) != (IMG_INIT_PNG | IMG_INIT_JPG)) {
        std::fprintf(stderr, "assetgen: SDL_image lacks PNG or JPEG: %s\n", IMG_GetError());
        return 2;
    }
    std::string temp = makeTempDir();
    if (temp.empty()) {
        std::fprintf(stderr, "assetgen: cannot make a temporary folder\n");
        return 2;
    }
    // With --check the results go beside the work files in the temporary folder, and --out is only
    // read.
    const std::string target = check ? temp + "/out" : out;
    Generator generator(src, target, temp + "/work");
    std::vector<std::string> errors;
    bool ok = generator.run(entries, jobs, errors);
    // Printed whatever the result, before the status is settled.
    for (const auto& e : errors) std::fprintf(stderr, "assetgen: %s\n", e.c_str());

    int status = ok ? 0 : 1;
    size_t files = 0;
    for (const auto& e : entries) files += e.outputs.size();
    // A failed generation skips the comparison and keeps status 1, as an incomplete set would
    // report misleading differences.
    if (ok && check) {
        std::vector<std::string> changed, missing;
        for (const auto& e : entries)
            for (const auto& o : e.outputs) {
                std::string fresh, committed;
                readFile(target + "/" + o, fresh);
                // The comparison goes through the outputs of the chosen entries, so other files in
                // --out are not looked at.
                if (!readFile(out + "/" + o, committed))
                    missing.push_back(o);
                else if (fresh != committed)
                    changed.push_back(o);
            }
        for (const auto& o : changed) std::printf("differs: %s/%s\n", out.c_str(), o.c_str());
        for (const auto& o : missing) std::printf("missing: %s/%s\n", out.c_str(), o.c_str());
        if (!changed.empty() || !missing.empty()) {
            std::printf("assetgen --check: %zu of %zu files are not what %s/ makes; run scripts/assets\n",
                        changed.size() + missing.size(), files, src.c_str());
            status = 1;
        } else {
            std::printf("assetgen --check: all %zu files match\n", files);
        }
    } else if (ok) {
        std::printf("assetgen: wrote %zu files to %s/\n", files, out.c_str());
    }
    // The error_code form does not throw, so a folder that cannot be removed leaves the exit
    // status as it is.
    std::error_code ec;
    fs::remove_all(temp, ec);
    TTF_Quit();
    IMG_Quit();
    return status;
}
