/*
 * Turns parsed manifest entries into files on a pool of threads. Generator::run hands out entry
 * indices through an atomic counter and gives each entry its own work folder, and runEntry then
 * branches on the entry's kind. Drawings pass through rasterise, from template to SVG to PNG,
 * before Image or SpriteSheet takes over; fonts, sounds and copies go their own way. Errors are
 * stored in one slot per entry and collected after all threads have joined, so their order follows
 * the manifest and not the timing.
 */
#include "Generator.h"

#include <SDL2/SDL_ttf.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "FontBaker.h"
#include "Image.h"
#include "Process.h"
#include "SoundRecipe.h"
#include "SpriteSheet.h"
#include "SvgTemplate.h"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

// FreeType's library object is shared by every SDL_ttf font, so fonts are baked one at a time.
std::mutex gFontMutex;

// Binary mode keeps line ends the same on every platform. A failed open leaves the stream in a
// failed state, so the one test after the write covers it too.
bool writeText(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// Reads a whole file, binary content included, as std::string can hold any byte. Only the open is
// tested: an empty file gives an empty text and counts as read. Callers word the error themselves.
bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

}  // namespace

// Expands a drawing's template and lets rsvg-convert turn it into a PNG. workDir must exist, and
// `stem` must be unique within it, or a later drawing overwrites an earlier one. pngPath is set
// before the conversion runs, so it means something only when the result is true.
bool Generator::rasterise(const Drawing& d, const Scope& extra, const std::string& workDir,
                          const std::string& stem, std::string& pngPath, std::string& error) {
    Scope scope = d.params;
    // Applied after the drawing's own parameters, so a frame variable replaces a manifest
    // parameter of the same name.
    for (const auto& [k, v] : extra) scope[k] = v;
    std::string svg;
    if (!expandTemplateFile(sourceRoot_ + "/" + d.source, sourceRoot_, scope, svg, error)) return false;
    std::string svgPath = workDir + "/" + stem + ".svg";
    pngPath = workDir + "/" + stem + ".png";
    if (!writeText(svgPath, svg, error)) return false;
    return runProgram({"rsvg-convert", "-f", "png", "-o", pngPath, svgPath}, error);
}

// Produces the outputs of one entry. It indexes `outputs` unchecked, relying on parseManifest:
// each entry has at least one, while sheets and fonts have two, the text file first and its
// picture second.
bool Generator::runEntry(const ManifestEntry& e, const std::string& workDir, std::string& error) {
    for (const auto& o : e.outputs) fs::create_directories(fs::path(outputRoot_ + "/" + o).parent_path());
    const std::string out0 = outputRoot_ + "/" + e.outputs[0];
    switch (e.kind) {
        case ManifestEntry::Kind::Image:
        case ManifestEntry::Kind::Jpeg: {
            std::string png;
            // Both picture kinds share this route and differ only in the writer. Reading the PNG
            // back also lets loadPng clear the colour of transparent pixels before the picture is
            // encoded again.
            if (!rasterise(e.drawing, {}, workDir, "picture", png, error)) return false;
            Image img;
            if (!img.loadPng(png, error)) return false;
            return e.kind == ManifestEntry::Kind::Image ? img.savePng(out0, error)
                                                        : img.saveJpeg(out0, e.quality, error);
        }
        case ManifestEntry::Kind::Sheet: {
            std::vector<SheetFrame> frames;
            // Counts on across all parts, so frames of different parts don't share a file name in
            // the work folder.
            int stem = 0;
            for (const auto& part : e.parts) {
                // A count of 0 marks a single frame: it is drawn once, its name is taken literally
                // and it gets no f, n or t.
                int count = part.count == 0 ? 1 : part.count;
                for (int f = 0; f < count; ++f) {
                    Scope extra;
                    std::string name = part.name;
                    if (part.count > 0) {
                        // t runs from 0 to 1 with both ends included: five frames get 0, 0.25,
                        // 0.5, 0.75 and 1. A lone frame gets 0, which avoids dividing by zero.
                        extra = {{"f", f}, {"n", count}, {"t", count > 1 ? double(f) / (count - 1) : 0.0}};
                        char buf[256];
                        // The name serves as a printf format for the frame index: "walk%02d" with
                        // f = 3 gives "walk03".
                        std::snprintf(buf, sizeof buf, part.name.c_str(), f);
                        name = buf;
                    }
                    std::string png;
                    if (!rasterise(part.drawing, extra, workDir, "frame" + std::to_string(stem++), png,
                                   error))
                        return false;
                    SheetFrame frame{name, {}};
                    if (!frame.image.loadPng(png, error)) return false;
                    frames.push_back(std::move(frame));
                }
            }
            SpriteSheet sheet;
            if (!sheet.build(std::move(frames), error)) return false;
            const std::string pngOut = outputRoot_ + "/" + e.outputs[1];
            // The plist names its picture relative to itself.
            std::string textureName =
                fs::path(e.outputs[1]).lexically_relative(fs::path(e.outputs[0]).parent_path());
            // The plist is written only once its picture has been saved.
            return sheet.texture().savePng(pngOut, error) && writeText(out0, sheet.plist(textureName), error);
        }
        case ManifestEntry::Kind::Font: {
            // Held to the end of the case, so the start of SDL_ttf, the probe and the bake all run
            // under it.
            std::lock_guard<std::mutex> lock(gFontMutex);
            FontOptions o;
            o.fontPath = e.source[0] == '/' ? e.source : sourceRoot_ + "/" + e.source;
            o.pointSize = e.fontSize;
            o.outline = e.fontOutline;
            if (!TTF_WasInit() && TTF_Init() != 0) {
                error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
                return false;
            }
            // Opened just to read the face name. A failure is passed over here because bake opens
            // the same path again and reports it.
            if (TTF_Font* probe = TTF_OpenFont(o.fontPath.c_str(), o.pointSize)) {
                const char* family = TTF_FontFaceFamilyName(probe);
                const char* style = TTF_FontFaceStyleName(probe);
                // The names belong to the open font, so they must be copied before TTF_CloseFont.
                // Either may be null.
                o.faceName = std::string(family ? family : "font") + (style ? std::string(" ") + style : "");
                TTF_CloseFont(probe);
            }
            FontBaker baker;
            std::string pageName =
                fs::path(e.outputs[1]).lexically_relative(fs::path(e.outputs[0]).parent_path());
            if (!baker.bake(o, pageName, error)) return false;
            return baker.page().savePng(outputRoot_ + "/" + e.outputs[1], error) &&
                   writeText(out0, baker.fnt(), error);
        }
        case ManifestEntry::Kind::Sound: {
            std::string text;
            if (!readText(sourceRoot_ + "/" + e.source, text)) {
                error = "cannot read " + e.source;
                return false;
            }
            SoundRecipe recipe;
            if (!recipe.parse(text, e.source, error)) return false;
            return recipe.render(out0, workDir, error);
        }
        case ManifestEntry::Kind::Copy: {
            std::string path = e.source[0] == '/' ? e.source : sourceRoot_ + "/" + e.source;
            std::string text;
            if (!readText(path, text)) {
                error = "cannot read " + path;
                return false;
            }
            return writeText(out0, text, error);
        }
    }
    // Each case returns by itself, so this is reached only for a kind without a case. The error
    // stays empty and run reports "failed".
    return false;
}

// `errors` is appended to and also decides the result, so it must be empty on entry; an old
// message would make a good run return false.
bool Generator::run(const std::vector<ManifestEntry>& entries, int jobs, std::vector<std::string>& errors) {
    // Sized before the threads start, so each entry has its own string and workers can write
    // without a lock.
    std::vector<std::string> results(entries.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // fetch_add gives each index to exactly one worker, and a worker stops at the first index
        // past the end. With 3 entries and 2 workers the counter finishes at 5.
        for (size_t i; (i = next.fetch_add(1)) < entries.size();) {
            // One folder per entry lets concurrent entries use the same file names, such as
            // "picture.png".
            std::string workDir = workRoot_ + "/entry" + std::to_string(i);
            fs::create_directories(workDir);
            std::string error;
            if (!runEntry(entries[i], workDir, error))
                results[i] = "manifest.txt:" + std::to_string(entries[i].line) + " (" +
                             entries[i].outputs[0] + "): " + (error.empty() ? "failed" : error);
            // With an error code remove_all does not throw for file system errors; a folder that
            // cannot be removed doesn't fail the entry.
            std::error_code ec;
            fs::remove_all(workDir, ec);
        }
    };
    std::vector<std::thread> threads;
    // A job count of zero or less still gets one worker.
    for (int t = 0; t < std::max(1, jobs); ++t) threads.emplace_back(worker);
    // The slots may be read only after every worker has finished.
    for (auto& t : threads) t.join();
    for (auto& r : results)
        if (!r.empty()) errors.push_back(r);
    return errors.empty();
}

}  // namespace assetgen
