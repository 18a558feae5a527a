/*
 * Finds the file behind a name and tells its kind from its contents, not from its extension. The
 * name is tried as given, then as a layout name, then as the stem of a skeleton; the file found is
 * read whole, and its first bytes decide whether the font, plist, XML or JSON check applies. The
 * caller gets the path, folder, kind and the name to load by, plus the atlas for a skeleton. A
 * failed check stops the search and leaves its reason in the error text.
 */
#include "PreviewInput.h"

#include <pugixml.hpp>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/base/FileUtils.h"
#include "engine/base/Plist.h"
#include "engine/ui/LayoutLoader.h"
#include "rapidjson/document.h"
#include "rapidjson/error/en.h"

#ifdef __clang__
// RapidJSON 1.1's member iterators trip clang's C++20 reversed-operator check on every comparison.
#pragma clang diagnostic ignored "-Wambiguous-reversed-operator"
#endif

namespace fs = std::filesystem;

namespace preview {

namespace {

// Larger than any asset of ours; the engine's readers apply their own, smaller caps.
constexpr std::uintmax_t kMaxSniffBytes = 64u << 20;

// The length test comes first because the subtraction would wrap around for a string shorter than
// the tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The dot is part of the result: "a/b.tar.gz" gives ".gz". Dots in folder names do not count, and
// a name whose only dot is its first character has no extension.
std::string extensionOf(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? std::string{} : name.substr(dot);
}

// A file on disk (relative to the working folder) or under the search paths, as an absolute path.
std::string locate(const std::string& name) {
    // With an error code the lookup does not throw on a path it cannot query, and the search goes
    // on. A file in the working folder wins over one under the search paths.
    std::error_code ec;
    if (fs::is_regular_file(name, ec)) return fs::absolute(name, ec).lexically_normal().string();
    std::string full = engine::FileUtils::getInstance().fullPathForFilename(name);
    if (full.empty()) return {};
    return fs::absolute(full, ec).lexically_normal().string();
}

// The size is checked before any memory is taken for the contents.
std::optional<std::string> readFile(const std::string& path, std::string& error) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) {
        error = "cannot read " + path + ": " + ec.message();
        return std::nullopt;
    }
    if (size > kMaxSniffBytes) {
        error = path + " is larger than " + std::to_string(kMaxSniffBytes >> 20) + " MiB";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string data(static_cast<std::size_t>(size), '\0');
    // A file that yields fewer bytes than its size promised fails here. An empty file passes, and
    // sniff then reports it as empty.
    if (!in || !in.read(data.data(), static_cast<std::streamsize>(size))) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    return data;
}

bool sniffPlist(const std::string& path, const std::string& bytes, InputKind& kind, std::string& error) {
    std::string why;
    const std::optional<engine::Plist> plist = engine::Plist::parse(bytes, &why);
    if (!plist) {
        error = path + ": " + why;
        return false;
    }
    const engine::PlistValue& dict = plist->root;
    if (dict.type != engine::PlistValue::Type::Dict) {
        error = path + " is a plist without a dictionary at the top";
        return false;
    }
    static const char* const kEmitterKeys[] = {"maxParticles", "emitterType", "particleLifespan",
                                               "startParticleSize", "emissionRate"};
    // Tested before the emitter keys, so a plist that has both counts as a sprite sheet.
    if (dict.find("frames")) {
        kind = InputKind::SpriteSheet;
        return true;
    }
    // One of these keys is enough.
    for (const char* k : kEmitterKeys) {
        if (dict.find(k)) {
            kind = InputKind::Particles;
            return true;
        }
    }
    error =
        path + " is a plist with neither \"frames\" (a sprite sheet) nor emitter keys (a particle system)";
    return false;
}

// An XML file is a bitmap font when its root is <font>, else it should be a plist.
bool sniffXml(const std::string& path, const std::string& text, InputKind& kind, std::string& error) {
    // XML that does not parse also goes on to the plist check, which then supplies the error
    // message.
    pugi::xml_document doc;
    if (doc.load_buffer(text.data(), text.size()) &&
        std::string_view(doc.document_element().name()) == "font") {
        kind = InputKind::Font;
        return true;
    }
    return sniffPlist(path, text, kind, error);
}

bool sniffJson(const std::string& path, const std::string& text, InputKind& kind, std::string& error) {
    rapidjson::Document doc;
    // Iterative parsing keeps deep nesting off the call stack, which the default recursive parser
    // would use up level by level.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        std::string why = rapidjson::GetParseError_En(doc.GetParseError());
        // The parser's message ends in a full stop, which would look odd inside the brackets.
        if (!why.empty() && why.back() == '.') why.pop_back();
        error =
            path + " is not valid JSON (" + why + " at byte " + std::to_string(doc.GetErrorOffset()) + ")";
        return false;
    }
    if (!doc.IsObject()) {
        error = path + " is JSON but not an object";
        return false;
    }
    // "root" is tested first, so an object with both keys is a layout.
    if (doc.HasMember("root")) {
        kind = InputKind::Layout;
        return true;
    }
    if (doc.HasMember("bones")) {
        kind = InputKind::Skeleton;
        return true;
    }
    error = path + " is JSON with neither \"root\" (a layout) nor \"bones\" (a skeleton)";
    return false;
}

bool sniff(const std::string& path, InputKind& kind, std::string& error) {
    auto text = readFile(path, error);
    if (!text) return false;
    // Skips a UTF-8 byte order mark, then white space, so that i stands on the first character
    // that matters.
    std::size_t i = text->compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < text->size() && std::isspace(static_cast<unsigned char>((*text)[i]))) ++i;
    // A file of nothing but white space counts as empty too. Past this point i is a valid index.
    if (i == text->size()) {
        error = path + " is empty";
        return false;
    }
    const char first = (*text)[i];
    // The binary formats are recognised at byte 0, not at i, since their signature opens the file.
    if (text->compare(0, 6, "bplist") == 0) return sniffPlist(path, *text, kind, error);
    if (text->compare(0, 3, "BMF") == 0) {
        kind = InputKind::Font;
        return true;
    }
    if (first == '<') return sniffXml(path, *text, kind, error);
    if (first == '{') return sniffJson(path, *text, kind, error);
    // The text form of a bitmap font starts with one of these words; the space keeps a longer word
    // from matching.
    if (text->compare(i, 5, "info ") == 0 || text->compare(i, 7, "common ") == 0) {
        kind = InputKind::Font;
        return true;
    }
    error = "cannot tell what " + path +
            " is (not a layout, skeleton, particle plist, sprite sheet or bitmap font)";
    return false;
}

}  // namespace

// The switch has no default, so a compiler can warn about a kind left out; the last return covers
// a value outside the enum.
const char* kindName(InputKind kind) {
    switch (kind) {
        case InputKind::Layout: return "layout";
        case InputKind::Skeleton: return "skeleton";
        case InputKind::Particles: return "particle system";
        case InputKind::SpriteSheet: return "sprite sheet";
        case InputKind::Font: return "bitmap font";
    }
    return "input";
}

// The output is filled step by step and may be half set after a failure, so use it only when this
// returns true.
bool findInput(const std::string& input, PreviewInput& out, std::string& error) {
    if (input.empty()) {
        error = "INPUT is empty";
        return false;
    }
    std::error_code ec;
    if (fs::is_directory(input, ec)) {
        error = input + " is a folder, not a file to preview";
        return false;
    }
    const std::string ext = extensionOf(input);
    std::string path = locate(input);
    out.loadName.clear();
    // The game names layouts as editor files ("GameHUD.csb"); the loader reads layouts/<stem>.json.
    if (path.empty() && (ext == ".csb" || ext == ".json")) {
        const std::string layout = engine::ui::LayoutLoader::resolvePath(input);
        path = locate(layout);
        // Keeps the name as typed for the layout loader, which resolves it itself: "GameHUD.csb"
        // stays the load name while path points to the JSON file. Other inputs are loaded by their
        // full path.
        if (!path.empty()) out.loadName = input;
    }
    // A bare stem names a skeleton: NAME.json and NAME.atlas.
    if (path.empty() && ext.empty()) path = locate(input + ".json");
    if (path.empty()) {
        std::string where;
        for (const std::string& root : engine::FileUtils::getInstance().getSearchPaths())
            where += (where.empty() ? "" : ", ") + root;
        error = "cannot find " + input + " (looked in the working folder" +
                (where.empty() ? "" : " and " + where) + ")";
        return false;
    }
    if (!sniff(path, out.kind, error)) return false;

    out.path = path;
    // The closing slash lets a file name be appended directly.
    out.directory = fs::path(path).parent_path().string() + "/";
    if (out.loadName.empty()) out.loadName = path;
    if (out.kind == InputKind::Skeleton) {
        std::string atlas = path;
        // "hero.json" becomes "hero.atlas". A skeleton under another extension keeps it, so
        // "hero.txt" needs "hero.txt.atlas".
        if (endsWith(atlas, ".json")) atlas.erase(atlas.size() - 5);
        atlas += ".atlas";
        if (!fs::is_regular_file(atlas, ec)) {
            error = "skeleton " + path + " has no atlas beside it (" + atlas + ")";
            return false;
        }
        out.atlasPath = atlas;
    }
    return true;
}

}  // namespace preview
