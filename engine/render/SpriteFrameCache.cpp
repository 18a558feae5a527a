/*
 * Turns plist sprite sheets into frames that are looked up by name. A sheet's bytes go through
 * SheetReader, which checks them into plain ParsedFrame records; SpriteFrames are made and put
 * into frames_ only once those records and the texture have passed. An entry remembers the sheet
 * it came from, and loadedSheets_ holds the paths of sheets read from files. The two must change
 * together: a path left in loadedSheets_ after its frames are gone would make the next load return
 * true and add nothing.
 */
#include "engine/render/SpriteFrameCache.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "engine/base/DecimalNumber.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

constexpr std::size_t kMaxSheetBytes = 8u << 20;
// 65536 frames; a sheet with exactly that many still passes.
constexpr std::size_t kMaxFrames = 1u << 16;
constexpr std::size_t kMaxFrameNameLength = 1024;
// Far beyond any texture a renderer accepts, small enough that sums of coordinates stay exact.
constexpr double kMaxCoordinate = 65536.0;

// One frame as checked plain values, held until the whole sheet has passed, so a sheet that fails
// halfway has made no SpriteFrame.
struct ParsedFrame {
    std::string name;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size sourceSize;
    bool hasSourceSize = false;
};

// Reads a plist's text values: "{x,y}" and "{{x,y},{w,h}}", nothing else.
class NumberList {
public:
    // Keeps only a view, so the text must outlive the list; callers use it up within one
    // expression over the plist value's text.
    explicit NumberList(std::string_view s) : s_(s) {}

    // Leaves whatever follows the closing brace unread, because rect() goes on from there;
    // wholePoint() is the variant that insists on the end. "{{2,3},{10,20}}" read by rect() fills
    // 2, 3, 10, 20. After a false return `out` may be partly filled and must not be used.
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
        auto [ptr, ec] = parseDecimal(begin, end, out);
        if (ec != std::errc{} || ptr == begin) return false;
        // Moves by exactly the characters parseDecimal used, so the next comma() or close() starts
        // right behind the number.
        pos_ += static_cast<std::size_t>(ptr - begin);
        // Rejects inf, nan and values whose sums would lose precision or overflow a float.
        return std::isfinite(out) && std::fabs(out) <= kMaxCoordinate;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

// Serves one sheet: read() does the parsing and checks, and fail() stays usable afterwards, so
// that errors found later with the texture are logged with the same source and form.
class SheetReader {
public:
    explicit SheetReader(const std::string& source) : source_(source) {}

    // Fails with a message naming what is wrong; never throws.
    bool read(std::string_view bytes, std::vector<ParsedFrame>& frames, std::string& textureName) {
        std::string why;
        std::optional<Plist> plist = Plist::parse(bytes, &why);
        if (!plist) return fail("cannot be read: " + why);
        form_ = Plist::formName(plist->form);
        const PlistValue& root = plist->root;
        if (root.type != PlistValue::Type::Dict)
            return fail("has a " + std::string(root.typeName()) + " at the top, not a dict");
        const PlistValue* framesDict = root.find("frames");
        const PlistValue* metadata = root.find("metadata");
        if (!framesDict) return fail("has no \"frames\" dict");
        if (framesDict->type != PlistValue::Type::Dict) return fail("\"frames\" is not a dict");
        if (!metadata) return fail("has no \"metadata\" dict");
        if (metadata->type != PlistValue::Type::Dict) return fail("\"metadata\" is not a dict");
        if (!readMetadata(*metadata, textureName)) return false;

        // Checked before reserve(), so the count in the file cannot ask for more room than the
        // limit.
        if (framesDict->members.size() > kMaxFrames)
            return fail("has more than " + std::to_string(kMaxFrames) + " frames");
        frames.reserve(framesDict->members.size());
        for (const auto& [name, value] : framesDict->members) {
            ParsedFrame f;
            // Frames read before a bad one stay in `frames`, so the caller must discard the vector
            // when this returns false.
            if (!readFrame(name, value, f)) return false;
            frames.push_back(std::move(f));
        }
        return true;
    }

    // The result is false in both branches, which lets a check log and leave with one `return
    // fail(...)`. A parse error comes before form_ is set, so its message carries no form.
    bool fail(const std::string& what) {
        if (form_.empty())
            log("engine: sprite sheet %s %s", source_.c_str(), what.c_str());
        else
            log("engine: sprite sheet %s (%s) %s", source_.c_str(), form_.c_str(), what.c_str());
        return false;
    }

private:
    // Collects both texture names before choosing, so the order of the keys does not matter: a
    // non-empty "textureFileName" wins and the other is the fallback. "format" is checked only if
    // present, and other keys are ignored.
    bool readMetadata(const PlistValue& metadata, std::string& textureName) {
        std::string real;
        for (const auto& [key, value] : metadata.members) {
            if (key == "format") {
                if (value.type != PlistValue::Type::Integer) return fail("\"format\" is not an integer");
                if (value.integer < 1 || value.integer > 3)
                    return fail("has unsupported format " + std::to_string(value.integer));
            } else if (key == "textureFileName" || key == "realTextureFileName") {
                if (value.type != PlistValue::Type::String) return fail("\"" + key + "\" is not a string");
                (key == "textureFileName" ? textureName : real) = value.text;
            }
        }
        if (textureName.empty()) textureName = real;
        if (textureName.empty()) return fail("names no texture (\"textureFileName\" in \"metadata\")");
        // The texture lives beside the sheet; a sheet may not reach elsewhere on the disk.
        if (textureName.front() == '/' || textureName.find("..") != std::string::npos)
            return fail("names a texture outside its folder: " + textureName);
        return true;
    }

    // Takes either of two spellings for each key and ignores keys it does not know. If a frame has
    // both spellings, the one visited later wins.
    bool readFrame(const std::string& name, const PlistValue& value, ParsedFrame& f) {
        f.name = name;
        if (f.name.empty() || f.name.size() > kMaxFrameNameLength) return fail("has a frame with a bad name");
        if (value.type != PlistValue::Type::Dict) return fail("frame \"" + f.name + "\" is not a dict");
        bool hasRect = false;
        for (const auto& [key, k] : value.members) {
            const bool isString = k.type == PlistValue::Type::String;
            if (key == "frame" || key == "textureRect") {
                double r[4];
                if (!isString || !NumberList(k.text).rect(r))
                    return fail("frame \"" + f.name + "\" has a bad \"" + key +
                                "\" (want \"{{x,y},{w,h}}\")");
                if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0)
                    return fail("frame \"" + f.name + "\" has a negative position or size");
                f.rect = Rect(float(r[0]), float(r[1]), float(r[2]), float(r[3]));
                hasRect = true;
            } else if (key == "offset" || key == "spriteOffset") {
                double p[2];
                // There is no sign check here, unlike for rectangles and source sizes: an offset
                // may be negative.
                if (!isString || !NumberList(k.text).wholePoint(p))
                    return fail("frame \"" + f.name + "\" has a bad \"" + key + "\" (want \"{x,y}\")");
                f.offset = Vec2(float(p[0]), float(p[1]));
            } else if (key == "sourceSize" || key == "spriteSourceSize") {
                double p[2];
                if (!isString || !NumberList(k.text).wholePoint(p))
                    return fail("frame \"" + f.name + "\" has a bad \"" + key + "\" (want \"{w,h}\")");
                if (p[0] < 0 || p[1] < 0) return fail("frame \"" + f.name + "\" has a negative source size");
                f.sourceSize = Size(float(p[0]), float(p[1]));
                f.hasSourceSize = true;
            } else if (key == "rotated" || key == "textureRotated") {
                if (k.type != PlistValue::Type::Bool)
                    return fail("frame \"" + f.name + "\" has a \"" + key +
                                "\" that is not <true/> or <false/>");
                f.rotated = k.flag;
            }
        }
        if (!hasRect) return fail("frame \"" + f.name + "\" has no \"frame\" rectangle");
        // Waits until the loop is over because the rectangle may come after other keys. A frame
        // {{2,3},{10,20}} without a source size gets 10x20, as if nothing had been trimmed; a
        // stated size of {0,0} is kept, which is why the flag exists.
        if (!f.hasSourceSize) f.sourceSize = f.rect.size;
        return true;
    }

    // A reference, so the caller's string must outlive the reader.
    const std::string& source_;
    std::string form_;  // once the file is read: which form it was in
};

}  // namespace

// Built on the first call and destroyed at exit, when it lets go of the frames it still holds.
SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return cache;
}

// The path is recorded only after everything succeeded, so a failed sheet is tried again on the
// next call.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (isSheetLoaded(plist)) return true;
    FileUtils& files = FileUtils::getInstance();
    if (!files.isFileExist(plist)) {
        log("engine: sprite sheet not found: %s", plist.c_str());
        return false;
    }
    std::optional<std::string> bytes = files.getContents(plist, kMaxSheetBytes);
    if (!bytes) {
        log("engine: sprite sheet %s cannot be read", plist.c_str());
        return false;
    }
    // The path doubles as the source name and so becomes Entry::sheet. It must be the same string
    // as the key in loadedSheets_, since removeUnusedSpriteFrames() matches the two.
    if (!addSpriteFramesWithData(*bytes, directoryOf(plist), plist)) return false;
    loadedSheets_.insert(plist);
    return true;
}

// Does not touch loadedSheets_, so a second call with the same bytes reads them again and replaces
// the frames.
bool SpriteFrameCache::addSpriteFramesWithData(std::string_view bytes, const std::string& directory,
                                               const std::string& sourceName) {
    SheetReader reader(sourceName);
    std::vector<ParsedFrame> parsed;
    std::string textureName;
    if (!reader.read(bytes, parsed, textureName)) return false;

    // Joined as plain text, so a non-empty `directory` must bring its own slash: "sheets/" and
    // "a.png" give "sheets/a.png".
    Texture2D* texture = TextureCache::getInstance().addImage(directory + textureName);
    if (!texture) return reader.fail("has a texture that cannot be loaded: " + directory + textureName);

    // Every frame must lie inside the texture before any is added: a bad sheet changes nothing.
    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
    for (const ParsedFrame& f : parsed) {
        // A rotated frame is stored turned a quarter, so it covers h x w pixels of the texture.
        float w = f.rotated ? f.rect.size.height : f.rect.size.width;
        float h = f.rotated ? f.rect.size.width : f.rect.size.height;
        // Touching the edge is allowed. In a 128 pixel wide texture, {{90,0},{30,50}} fits
        // unrotated (90 + 30 = 120) but fails when rotated (90 + 50 = 140).
        if (f.rect.origin.x + w > texW || f.rect.origin.y + h > texH)
            return reader.fail("frame \"" + f.name + "\" reaches outside its " + std::to_string(int(texW)) +
                               "x" + std::to_string(int(texH)) + " texture");
    }
    for (const ParsedFrame& f : parsed) {
        SpriteFrame* frame = SpriteFrame::create(texture, f.rect, f.rotated, f.offset, f.sourceSize);
        // A name already in the cache is overwritten and now belongs to this sheet; the old frame
        // lives on while something else holds a reference.
        if (frame) frames_[f.name] = Entry{frame, sourceName};
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    // The empty sheet name marks a frame that is later kept or dropped by its own reference count.
    // A null frame leaves an existing entry alone.
    if (frame) frames_[name] = Entry{frame, {}};
}

// The pointer is borrowed from the cache: a caller that keeps it beyond a removal or replacement
// must hold its own reference.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.frame.get();
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    loadedSheets_.clear();
}

// A count of 1 is the cache's own reference, so more means the frame is held elsewhere. If sheet A
// has frames with counts 2 and 1, both stay; if sheet B has only 1s, its frames and its path go.
void SpriteFrameCache::removeUnusedSpriteFrames() {
    std::set<std::string> inUse;
    for (const auto& [name, entry] : frames_)
        if (entry.frame->getReferenceCount() > 1) inUse.insert(entry.sheet);
    for (auto it = frames_.begin(); it != frames_.end();) {
        const Entry& e = it->second;
        // A single frame in use also puts the empty name into inUse, so singles are judged by
        // their own count; otherwise one used single would keep all the others.
        const bool keep = e.sheet.empty() ? e.frame->getReferenceCount() > 1 : inUse.count(e.sheet) != 0;
        it = keep ? std::next(it) : frames_.erase(it);
    }
    // Forgets the sheets whose frames were just erased, so that asking for one again really loads
    // it.
    for (auto it = loadedSheets_.begin(); it != loadedSheets_.end();)
        it = inUse.count(*it) ? std::next(it) : loadedSheets_.erase(it);
}

}  // namespace engine
