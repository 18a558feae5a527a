/*
 * Turns a text atlas into pages, regions and texture coordinates, and can load the page images
 * too. createFromFile reads the text and passes it to createFromText, which has parse fill the
 * atlas before any image is requested. Loading is all or nothing: a fault in the text, a page
 * image or its size gives null rather than a partial atlas. Afterwards findRegion looks a region
 * up by name, and textureOf follows its page number to the texture.
 */
#include "engine/skeleton/Atlas.h"

#include <charconv>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// A carriage return is stripped from the end so that files with CRLF line ends read the same. The
// result views the caller's text and copies nothing.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The whole text must be a number, so "12px" fails, as does a value too large for int. A leading
// minus is accepted, which leaves range checks to the caller.
bool parseInt(std::string_view s, int& out) {
    s = trim(s);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// "a, b" -> two integers.
bool parseIntPair(std::string_view s, int& a, int& b) {
    // Splits at the first comma, so "1, 2, 3" fails because "2, 3" is not an integer.
    auto comma = s.find(',');
    if (comma == std::string_view::npos) return false;
    return parseInt(s.substr(0, comma), a) && parseInt(s.substr(comma + 1), b);
}

}  // namespace

Atlas* Atlas::createFromFile(const std::string& path) {
    auto text = FileUtils::getInstance().getContents(path, kMaxBytes);
    if (!text) {
        log("Atlas: cannot read %s (missing or larger than %zu bytes)", path.c_str(), kMaxBytes);
        return nullptr;
    }
    return createFromText(*text, directoryOf(path), true, path);
}

// The directory and the page name are joined as they are, so the directory must bring its own
// trailing separator.
Atlas* Atlas::createFromText(std::string_view text, const std::string& directory, bool loadTextures,
                             const std::string& sourceName) {
    if (text.size() > kMaxBytes) {
        log("Atlas: %s is larger than %zu bytes", sourceName.c_str(), kMaxBytes);
        return nullptr;
    }
    RefPtr<Atlas> atlas = createRef<Atlas>();
    if (!atlas || !atlas->parse(text, sourceName)) return nullptr;
    if (loadTextures) {
        for (auto& page : atlas->pages_) {
            Texture2D* tex = TextureCache::getInstance().addImage(directory + page.name);
            if (!tex) {
                log("Atlas: %s: cannot load page image %s", sourceName.c_str(), page.name.c_str());
                return nullptr;
            }
            // Regions were checked and scaled against the size written in the atlas, so the image
            // must have exactly that size for them to fit it.
            if (tex->getPixelsWide() != page.width || tex->getPixelsHigh() != page.height) {
                log("Atlas: %s: page %s is %dx%d in the atlas but %dx%d in the image", sourceName.c_str(),
                    page.name.c_str(), page.width, page.height, tex->getPixelsWide(), tex->getPixelsHigh());
                return nullptr;
            }
            page.texture = tex;
        }
    }
    return atlas.get();  // still in the autorelease pool from createRef
}

// Reads the text line by line, then checks the regions in a second pass. Three things carry over
// between lines: afterBlank tells a page name from a region name, pageHasSize records whether the
// current page gave its size, and region is the block that properties go to, or null while they
// belong to the page.
bool Atlas::parse(std::string_view text, const std::string& sourceName) {
    const char* src = sourceName.c_str();
    bool afterBlank = true;  // the next name line starts a page
    bool pageHasSize = false;
    AtlasRegion* region = nullptr;
    int lineNo = 0;

    // Runs when a new page begins and again at the end of the text, so the last page is checked
    // too. Before the first page there is nothing to check.
    auto finishPage = [&]() -> bool {
        if (!pages_.empty() && !pageHasSize) {
            log("Atlas: %s: page %s has no size line", src, pages_.back().name.c_str());
            return false;
        }
        return true;
    };
    auto fail = [&](const char* what) {
        log("Atlas: %s:%d: %s", src, lineNo, what);
        return false;
    };

    std::size_t pos = 0;
    // The <= lets a last line without a newline through: for "a\nb" pos goes 0, 2, 4 and the loop
    // stops. Empty text counts as one blank line and fails later for having no page.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view raw =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = (nl == std::string_view::npos) ? text.size() + 1 : nl + 1;
        ++lineNo;
        std::string_view line = trim(raw);
        if (line.empty()) {
            afterBlank = true;
            region = nullptr;
            continue;
        }
        // A string_view can hold a NUL, but a name used through c_str() would be cut short there.
        if (line.find('\0') != std::string_view::npos) return fail("NUL byte in the text");
        // A colon makes the line a property, so page and region names cannot contain one.
        auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            // A name line: a page after a blank line (or at the start), else a region.
            if (afterBlank) {
                if (!finishPage()) return false;
                if (pages_.size() >= kMaxPages) return fail("too many pages");
                AtlasPage page;
                page.name = std::string(line);
                // The line is not empty here, so front() is valid. Two dots in a row are refused
                // anywhere in the name, even in "a..b.png".
                if (page.name.find("..") != std::string::npos || page.name.front() == '/')
                    return fail("page name must be a plain file name in the atlas's folder");
                pages_.push_back(std::move(page));
                pageHasSize = false;
                region = nullptr;
                afterBlank = false;
                continue;
            }
            if (pages_.empty()) return fail("region before any page line");
            if (regions_.size() >= kMaxRegions) return fail("too many regions");
            if (!pageHasSize) return fail("page has no size line before its regions");
            // The index is taken before the region is added, so it is the place the new region is
            // about to get. Indexes stay right when the vector grows, which pointers would not.
            if (!regionIndex_.emplace(std::string(line), regions_.size()).second)
                return fail("region name used twice");
            regions_.emplace_back();
            // Valid until the next emplace_back, which may move the regions; this line then sets
            // it afresh.
            region = &regions_.back();
            region->name = std::string(line);
            region->page = static_cast<int>(pages_.size()) - 1;
            // -1 marks a value not given, so the second pass can report a missing size and fill in
            // a missing original size.
            region->width = region->height = -1;
            region->originalWidth = region->originalHeight = -1;
            continue;
        }
        // A property also ends the state after a blank line, so the next name is read as a region.
        afterBlank = false;
        std::string_view key = trim(line.substr(0, colon));
        std::string_view value = trim(line.substr(colon + 1));
        if (pages_.empty()) return fail("property before any page line");
        if (!region) {
            AtlasPage& page = pages_.back();
            if (key == "size") {
                if (!parseIntPair(value, page.width, page.height)) return fail("bad page size");
                if (page.width <= 0 || page.height <= 0 || page.width > kMaxPageSide ||
                    page.height > kMaxPageSide)
                    return fail("page size out of range");
                pageHasSize = true;
            }
            // format, filter and repeat do not change how we draw: every page is RGBA, linear.
            continue;
        }
        if (key == "rotate") {
            if (value == "true")
                region->rotate = true;
            else if (value == "false")
                region->rotate = false;
            else
                return fail("rotate must be true or false");
        } else if (key == "xy") {
            if (!parseIntPair(value, region->x, region->y)) return fail("bad xy");
        } else if (key == "size") {
            if (!parseIntPair(value, region->width, region->height)) return fail("bad size");
        } else if (key == "orig") {
            if (!parseIntPair(value, region->originalWidth, region->originalHeight)) return fail("bad orig");
        } else if (key == "offset") {
            if (!parseIntPair(value, region->offsetX, region->offsetY)) return fail("bad offset");
        } else if (key == "index") {
            if (!parseInt(value, region->index)) return fail("bad index");
        }
        // Unknown keys (split, pad, ...) are ignored: we draw regions as plain quads.
    }
    if (!finishPage()) return false;
    if (pages_.empty()) {
        log("Atlas: %s: no page", src);
        return false;
    }

    // Checked only now because a region's properties may come in any order.
    for (auto& r : regions_) {
        const AtlasPage& page = pages_[static_cast<std::size_t>(r.page)];
        if (r.width < 0 || r.height < 0) {
            log("Atlas: %s: region %s has no size", src, r.name.c_str());
            return false;
        }
        // Without an orig line the picture counts as untrimmed.
        if (r.originalWidth < 0) {
            r.originalWidth = r.width;
            r.originalHeight = r.height;
        }
        // The size is that of the unrotated picture, so a rotated 30x50 region covers 50 pixels
        // across and 30 down on the page.
        int footW = r.rotate ? r.height : r.width;
        int footH = r.rotate ? r.width : r.height;
        // Compared in 64 bits so huge values cannot wrap past the check.
        if (r.width == 0 || r.height == 0 || r.x < 0 || r.y < 0 ||
            static_cast<long long>(r.x) + footW > page.width ||
            static_cast<long long>(r.y) + footH > page.height) {
            log("Atlas: %s: region %s lies outside its %dx%d page", src, r.name.c_str(), page.width,
                page.height);
            return false;
        }
        // The trimmed picture must fit inside the original: with width 40 in an original 64 wide,
        // offset 20 fits (60) and offset 30 does not (70).
        if (r.originalWidth < r.width || r.originalHeight < r.height || r.offsetX < 0 || r.offsetY < 0 ||
            static_cast<long long>(r.offsetX) + r.width > r.originalWidth ||
            static_cast<long long>(r.offsetY) + r.height > r.originalHeight) {
            log("Atlas: %s: region %s has an offset or original size that does not hold it", src,
                r.name.c_str());
            return false;
        }
        float pw = static_cast<float>(page.width), ph = static_cast<float>(page.height);
        // The page size was required to be above 0, so the divisions are defined. On a page 256
        // wide, x 64 with a footprint of 32 gives u = 0.25 and u2 = 0.375.
        r.u = static_cast<float>(r.x) / pw;
        r.v = static_cast<float>(r.y) / ph;
        r.u2 = static_cast<float>(r.x + footW) / pw;
        r.v2 = static_cast<float>(r.y + footH) / ph;
    }
    return true;
}

// The pointer leads into the atlas's own vector, so it must not outlive the atlas.
const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    auto it = regionIndex_.find(name);
    return it == regionIndex_.end() ? nullptr : &regions_[it->second];
}

// Null for a page number outside this atlas, and also for a page whose texture was not loaded.
Texture2D* Atlas::textureOf(const AtlasRegion& region) const {
    if (region.page < 0 || static_cast<std::size_t>(region.page) >= pages_.size()) return nullptr;
    return pages_[static_cast<std::size_t>(region.page)].texture.get();
}

}  // namespace engine
