/*
 * Turns one part of an SVG drawing into a trimmed RGBA image. The text is recoloured, given a
 * style that hides the other parts, written to a temporary folder, converted by an outside program
 * through runProgram, then loaded with SDL_image and cropped. The constructor makes the folder and
 * the destructor removes it. Every render call of one object reuses the same two file names in it,
 * so such calls must not overlap.
 */
#include "Rasterizer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

// POSIX leaves this declaration to the program; passing it to posix_spawnp gives the child our
// environment.
extern char** environ;

namespace skelgen {

// The child's stderr goes to a file rather than a pipe, so waiting for the child before reading
// cannot hang on a full pipe. argv must hold at least the program name.
bool runProgram(const std::vector<std::string>& argv, std::string& error) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the argument list by this null.
    args.push_back(nullptr);
    char errName[] = "/tmp/skelgen-err-XXXXXX";
    int errFd = mkstemp(errName);
    if (errFd < 0) {
        error = "cannot make a temporary file";
        return false;
    }
    // The open descriptor keeps the nameless file alive, and closing it frees the space, so no
    // return path has to delete anything.
    unlink(errName);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, errFd, 2);
    pid_t pid;
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // posix_spawnp returns its error number directly instead of setting errno.
    if (rc != 0) {
        close(errFd);
        error = "cannot run " + argv[0];
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal counts as failed too.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        close(errFd);
        return true;
    }
    std::string msg;
    // The child wrote through a duplicate of this descriptor, which shares its offset, so reading
    // must start over from the beginning.
    lseek(errFd, 0, SEEK_SET);
    char buf[512];
    ssize_t n;
    while ((n = read(errFd, buf, sizeof buf)) > 0 && msg.size() < 4096)
        msg.append(buf, static_cast<std::size_t>(n));
    close(errFd);
    error = argv[0] + " failed: " + msg;
    return false;
}

Rasterizer::Rasterizer() {
    char name[] = "/tmp/skelgen-XXXXXX";
    // On failure dir_ stays empty, which render reports, since a constructor has no return value
    // for it.
    if (mkdtemp(name)) dir_ = name;
}

Rasterizer::~Rasterizer() {
    if (!dir_.empty()) {
        std::error_code ec;
        // The error_code form does not throw on a file system error, which matters in a
        // destructor.
        std::filesystem::remove_all(dir_, ec);
    }
}

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Replaces every "#rrggbb" equal (ignoring case) to a key of `recolor`, in one pass, so a swap of
// two colours does not run into itself.
std::string applyRecolor(const std::string& text,
                         const std::vector<std::pair<std::string, std::string>>& recolor) {
    if (recolor.empty()) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Exactly seven characters are compared, so the alpha digits of an eight-digit colour are
        // copied through unchanged, and a key of another length never matches. The first matching
        // pair wins.
        if (text[i] == '#' && i + 7 <= text.size()) {
            std::string c = lower(text.substr(i, 7));
            auto it = std::find_if(recolor.begin(), recolor.end(),
                                   [&](const auto& p) { return lower(p.first) == c; });
            if (it != recolor.end()) {
                out += it->second;
                i += 7;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

}  // namespace

bool Rasterizer::render(const std::string& svgText, const std::string& partId, float scale,
                        const std::vector<std::pair<std::string, std::string>>& recolor, PartImage& out,
                        std::string& error) {
    if (dir_.empty()) {
        error = "no temporary folder";
        return false;
    }
    std::string text = applyRecolor(svgText, recolor);
    // Show only this part: the style goes right after the root element's opening tag.
    auto root = text.find("<svg");
    auto close = root == std::string::npos ? root : text.find('>', root);
    if (close == std::string::npos) {
        error = "no <svg> element";
        return false;
    }
    // An id selector outranks a class selector, so the wanted part shows even though it has the
    // hidden class too.
    text.insert(close + 1, "\n<style>.part{display:none} #" + partId + "{display:inline}</style>\n");
    std::string svgPath = dir_ + "/part.svg", pngPath = dir_ + "/part.png";
    {
        // The inner block closes the stream, so the whole text is on disk before the converter
        // opens it.
        std::ofstream f(svgPath, std::ios::binary);
        f << text;
        if (!f) {
            error = "cannot write " + svgPath;
            return false;
        }
    }
    char zoom[32];
    std::snprintf(zoom, sizeof zoom, "%g", static_cast<double>(scale));
    if (!runProgram({"rsvg-convert", "--zoom", zoom, "--format", "png", "-o", pngPath, svgPath}, error))
        return false;
    SDL_Surface* loaded = IMG_Load(pngPath.c_str());
    if (!loaded) {
        error = std::string("cannot read the rendered part: ") + IMG_GetError();
        return false;
    }
    // RGBA32 means the bytes lie as R, G, B, A in memory on any byte order, which is why alpha is
    // read as byte 3 below.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) {
        error = "cannot convert the rendered part";
        return false;
    }
    // The box starts inside out, so the first visible pixel sets all four sides, and maxX still at
    // -1 means there was none.
    int minX = s->w, minY = s->h, maxX = -1, maxY = -1;
    auto px = [&](int x, int y) {
        return *reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                       y * s->pitch + x * 4);
    };
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            std::uint32_t p = px(x, y);
            // Any alpha above zero counts, so faint antialiased edges stay inside the box.
            if ((reinterpret_cast<const std::uint8_t*>(&p))[3] == 0) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    if (maxX < 0) {
        SDL_FreeSurface(s);
        error = "part " + partId + " draws nothing (no group with that id and class=\"part\"?)";
        return false;
    }
    out.id = partId;
    // Both ends are inclusive: columns 10 to 14 make a width of 5.
    out.width = maxX - minX + 1;
    out.height = maxY - minY + 1;
    // Pixels go back to drawing units: at scale 2, a box starting at column 30 has left 15.
    out.left = static_cast<float>(minX) / scale;
    out.top = static_cast<float>(minY) / scale;
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                       static_cast<std::size_t>(x)] = px(minX + x, minY + y);
    SDL_FreeSurface(s);
    return true;
}

}  // namespace skelgen
