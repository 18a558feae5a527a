#include "engine/render/SpriteFrameCache.h"

#include <charconv>
#include <cmath>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

constexpr std::size_t kMaxSheetBytes = 8u << 20;
constexpr std::size_t kMaxFrames = 1u << 16;
constexpr std::size_t kMaxFrameNameLength = 1024;
// Far beyond any texture a renderer accepts, small enough that sums of coordinates stay exact.
constexpr double kMaxCoordinate = 65536.0;

struct ParsedFrame {
    std::string name;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size sourceSize;
    bool hasSourceSize = false;
};

// One key/value pair of a plist <dict>.
struct Entry {
    std::string_view key;
    pugi::xml_node value;
};

bool isElement(pugi::xml_node n) {
    return n.type() == pugi::node_element;
}

pugi::xml_node nextElement(pugi::xml_node n) {
    for (n = n.next_sibling(); n && !isElement(n); n = n.next_sibling()) {
    }
    return n;
}

pugi::xml_node firstElement(pugi::xml_node n) {
    pugi::xml_node c = n.first_child();
    return (c && !isElement(c)) ? nextElement(c) : c;
}

// Reads a plist's text values: "{x,y}" and "{{x,y},{w,h}}", nothing else.
class NumberList {
public:
    explicit NumberList(std::string_view s) : s_(s) {}

    bool point(double out[2]) { return open() && number(out[0]) && comma() && number(out[1]) && close(); }
    bool rect(double out[4]) {
        return open() && point(out) && comma() && point(out + 2) && close() && atEnd();
    }
    bool wholePoint(double out[2]) { return point(out) && atEnd(); }

private:
    void skipSpaces() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    bool expect(char c) {
        skipSpaces();
        if (pos_ >= s_.size() || s_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    bool open() { return expect('{'); }
    bool close() { return expect('}'); }
    bool comma() { return expect(','); }
    bool atEnd() {
        skipSpaces();
        return pos_ == s_.size();
    }
    bool number(double& out) {
        skipSpaces();
        if (pos_ < s_.size() && s_[pos_] == '+') ++pos_;
        const char* begin = s_.data() + pos_;
        const char* end = s_.data() + s_.size();
        auto [ptr, ec] = std::from_chars(begin, end, out);
        if (ec != std::errc{} || ptr == begin) return false;
        pos_ += static_cast<std::size_t>(ptr - begin);
        // Rejects inf, nan and values whose sums would lose precision or overflow a float.
        return std::isfinite(out) && std::fabs(out) <= kMaxCoordinate;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

class SheetReader {
public:
    explicit SheetReader(const std::string& source) : source_(source) {}

    // Fails with a message naming what is wrong; never throws.
    bool read(const std::string& xml, std::vector<ParsedFrame>& frames, std::string& textureName) {
        pugi::xml_document doc;
        pugi::xml_parse_result ok = doc.load_buffer(xml.data(), xml.size());
        if (!ok)
            return fail("is not well-formed XML (" + std::string(ok.description()) + " at byte " +
                        std::to_string(ok.offset) + ")");
        pugi::xml_node plist = doc.document_element();
        if (std::string_view(plist.name()) != "plist") return fail("has no <plist> root");
        pugi::xml_node root = firstElement(plist);
        if (!root || std::string_view(root.name()) != "dict") return fail("has no top-level <dict>");

        std::vector<Entry> top;
        if (!entries(root, "the top-level dict", top)) return false;
        pugi::xml_node framesDict, metadata;
        for (const Entry& e : top) {
            if (e.key == "frames") framesDict = e.value;
            if (e.key == "metadata") metadata = e.value;
        }
        if (!framesDict) return fail("has no \"frames\" dict");
        if (std::string_view(framesDict.name()) != "dict") return fail("\"frames\" is not a dict");
        if (!metadata) return fail("has no \"metadata\" dict");
        if (std::string_view(metadata.name()) != "dict") return fail("\"metadata\" is not a dict");
        if (!readMetadata(metadata, textureName)) return false;

        std::vector<Entry> list;
        if (!entries(framesDict, "\"frames\"", list)) return false;
        if (list.size() > kMaxFrames) return fail("has more than " + std::to_string(kMaxFrames) + " frames");
        frames.reserve(list.size());
        for (const Entry& e : list) {
            ParsedFrame f;
            if (!readFrame(e, f)) return false;
            frames.push_back(std::move(f));
        }
        return true;
    }

    bool fail(const std::string& what) {
        log("engine: sprite sheet %s %s", source_.c_str(), what.c_str());
        return false;
    }

private:
    bool entries(pugi::xml_node dict, const std::string& where, std::vector<Entry>& out) {
        for (pugi::xml_node k = firstElement(dict); k; k = nextElement(k)) {
            if (std::string_view(k.name()) != "key")
                return fail("has <" + std::string(k.name()) + "> where a <key> belongs in " + where);
            pugi::xml_node v = nextElement(k);
            if (!v)
                return fail("has key \"" + std::string(k.child_value()) + "\" without a value in " + where);
            out.push_back({k.child_value(), v});
            k = v;
        }
        return true;
    }

    bool readMetadata(pugi::xml_node metadata, std::string& textureName) {
        std::vector<Entry> list;
        if (!entries(metadata, "\"metadata\"", list)) return false;
        std::string real;
        for (const Entry& e : list) {
            if (e.key == "format") {
                if (std::string_view(e.value.name()) != "integer")
                    return fail("\"format\" is not an integer");
                std::string_view v = e.value.child_value();
                if (v != "1" && v != "2" && v != "3") return fail("has unsupported format " + std::string(v));
            } else if (e.key == "textureFileName" || e.key == "realTextureFileName") {
                if (std::string_view(e.value.name()) != "string")
                    return fail("\"" + std::string(e.key) + "\" is not a string");
                (e.key == "textureFileName" ? textureName : real) = e.value.child_value();
            }
        }
        if (textureName.empty()) textureName = real;
        if (textureName.empty()) return fail("names no texture (\"textureFileName\" in \"metadata\")");
        // The texture lives beside the sheet; a sheet may not reach elsewhere on the disk.
        if (textureName.front() == '/' || textureName.find("..") != std::string::npos)
            return fail("names a texture outside its folder: " + textureName);
        return true;
    }

    bool readFrame(const Entry& e, ParsedFrame& f) {
        f.name = std::string(e.key);
        if (f.name.empty() || f.name.size() > kMaxFrameNameLength) return fail("has a frame with a bad name");
        if (std::string_view(e.value.name()) != "dict") return fail("frame \"" + f.name + "\" is not a dict");
        std::vector<Entry> keys;
        if (!entries(e.value, "frame \"" + f.name + "\"", keys)) return false;
        bool hasRect = false;
        for (const Entry& k : keys) {
            if (k.key == "frame" || k.key == "textureRect") {
                double r[4];
                if (!stringValue(k, f.name) || !NumberList(k.value.child_value()).rect(r))
                    return fail("frame \"" + f.name + "\" has a bad \"" + std::string(k.key) +
                                "\" (want \"{{x,y},{w,h}}\")");
                if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0)
                    return fail("frame \"" + f.name + "\" has a negative position or size");
                f.rect = Rect(float(r[0]), float(r[1]), float(r[2]), float(r[3]));
                hasRect = true;
            } else if (k.key == "offset" || k.key == "spriteOffset") {
                double p[2];
                if (!stringValue(k, f.name) || !NumberList(k.value.child_value()).wholePoint(p))
                    return fail("frame \"" + f.name + "\" has a bad \"" + std::string(k.key) +
                                "\" (want \"{x,y}\")");
                f.offset = Vec2(float(p[0]), float(p[1]));
            } else if (k.key == "sourceSize" || k.key == "spriteSourceSize") {
                double p[2];
                if (!stringValue(k, f.name) || !NumberList(k.value.child_value()).wholePoint(p))
                    return fail("frame \"" + f.name + "\" has a bad \"" + std::string(k.key) +
                                "\" (want \"{w,h}\")");
                if (p[0] < 0 || p[1] < 0) return fail("frame \"" + f.name + "\" has a negative source size");
                f.sourceSize = Size(float(p[0]), float(p[1]));
                f.hasSourceSize = true;
            } else if (k.key == "rotated" || k.key == "textureRotated") {
                std::string_view t = k.value.name();
                if (t != "true" && t != "false")
                    return fail("frame \"" + f.name + "\" has a \"" + std::string(k.key) +
                                "\" that is not <true/> or <false/>");
                f.rotated = t == "true";
            }
        }
        if (!hasRect) return fail("frame \"" + f.name + "\" has no \"frame\" rectangle");
        if (!f.hasSourceSize) f.sourceSize = f.rect.size;
        return true;
    }

    bool stringValue(const Entry& k, const std::string&) {
        return std::string_view(k.value.name()) == "string";
    }

    const std::string& source_;
};

}  // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (isSheetLoaded(plist)) return true;
    FileUtils& files = FileUtils::getInstance();
    if (!files.isFileExist(plist)) {
        log("engine: sprite sheet not found: %s", plist.c_str());
        return false;
    }
    std::optional<std::string> xml = files.getContents(plist, kMaxSheetBytes);
    if (!xml) {
        log("engine: sprite sheet %s cannot be read", plist.c_str());
        return false;
    }
    if (!addSpriteFramesWithData(*xml, directoryOf(plist), plist)) return false;
    loadedSheets_.insert(plist);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithData(const std::string& xml, const std::string& directory,
                                               const std::string& sourceName) {
    SheetReader reader(sourceName);
    std::vector<ParsedFrame> parsed;
    std::string textureName;
    if (!reader.read(xml, parsed, textureName)) return false;

    Texture2D* texture = TextureCache::getInstance().addImage(directory + textureName);
    if (!texture) return reader.fail("has a texture that cannot be loaded: " + directory + textureName);

    // Every frame must lie inside the texture before any is added: a bad sheet changes nothing.
    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
    for (const ParsedFrame& f : parsed) {
        // A rotated frame is stored turned a quarter, so it covers h x w pixels of the texture.
        float w = f.rotated ? f.rect.size.height : f.rect.size.width;
        float h = f.rotated ? f.rect.size.width : f.rect.size.height;
        if (f.rect.origin.x + w > texW || f.rect.origin.y + h > texH)
            return reader.fail("frame \"" + f.name + "\" reaches outside its " + std::to_string(int(texW)) +
                               "x" + std::to_string(int(texH)) + " texture");
    }
    for (const ParsedFrame& f : parsed) {
        SpriteFrame* frame = SpriteFrame::create(texture, f.rect, f.rotated, f.offset, f.sourceSize);
        if (frame) frames_[f.name] = Entry{frame, sourceName};
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) frames_[name] = Entry{frame, {}};
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.frame.get();
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    loadedSheets_.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    std::set<std::string> inUse;
    for (const auto& [name, entry] : frames_)
        if (entry.frame->getReferenceCount() > 1) inUse.insert(entry.sheet);
    for (auto it = frames_.begin(); it != frames_.end();) {
        const Entry& e = it->second;
        const bool keep = e.sheet.empty() ? e.frame->getReferenceCount() > 1 : inUse.count(e.sheet) != 0;
        it = keep ? std::next(it) : frames_.erase(it);
    }
    for (auto it = loadedSheets_.begin(); it != loadedSheets_.end();)
        it = inUse.count(*it) ? std::next(it) : loadedSheets_.erase(it);
}

}  // namespace engine
