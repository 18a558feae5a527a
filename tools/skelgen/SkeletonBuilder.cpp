/*
 * Turns the parts of an SVG drawing into one packed picture and the two texts that describe it.
 * buildSkeleton renders the default look and then the skins, collecting pictures by region name
 * and noting which skin shows which region in which slot. The region name ties the later steps
 * together: the page, the atlas text and the skin entries look pictures up by it. Sorted maps and
 * the rig's own lists set the order of the output. The PNG is written before the texts are
 * checked, the texts only after the engine has read both.
 */
#include "SkeletonBuilder.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "AtlasPacker.h"
#include "Rasterizer.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonData.h"

namespace skelgen {

namespace {

constexpr int kPadding = 2;
constexpr int kMaxPage = 2048;

// Short, stable number text: at most three decimals, no trailing zeros, no "-0".
std::string num(float v) {
    double r = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
    // Replaces a negative zero: -0.0002 rounds to -0, which compares equal to 0 but would print
    // with its sign.
    if (r == 0) r = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", r);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// Adds no escapes, so the names and colours passed in must hold no quotes or backslashes.
std::string quote(const std::string& s) {
    return "\"" + s + "\"";
}

// Position counts as well as pixels, since left and top decide where the picture sits on its bone.
bool sameImage(const PartImage& a, const PartImage& b) {
    return a.width == b.width && a.height == b.height && a.left == b.left && a.top == b.top &&
           a.pixels == b.pixels;
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Binary mode keeps each newline a single byte on every platform.
bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// One picture placed in one skin's slot.
struct Placed {
    // The region is a key of the regions map. A slot that a skin leaves as in the default has no
    // record for that skin.
    std::string skin, slot, region;
};

}  // namespace

bool buildSkeleton(const Rig& rig, const std::string& outDir, std::string& error) {
    std::string svg;
    if (!readFile(rig.svgPath, svg)) {
        error = "cannot read " + rig.svgPath;
        return false;
    }
    Rasterizer raster;
    std::map<std::string, PartImage> regions;  // by region name
    std::vector<Placed> placed;

    auto renderInto = [&](const std::string& regionName, const std::string& part,
                          const RigSkin* skin) -> bool {
        // Slots that share a part share one region, so it is not rendered again.
        if (regions.count(regionName)) return true;
        PartImage img;
        static const std::vector<std::pair<std::string, std::string>> kNone;
        if (!raster.render(svg, part, rig.scale, skin ? skin->recolor : kNone, img, error)) {
            error = rig.name + ": " + error;
            return false;
        }
        regions.emplace(regionName, std::move(img));
        return true;
    };

    for (const auto& slot : rig.slots) {
        if (slot.hidden) continue;
        if (!renderInto(slot.part, slot.part, nullptr)) return false;
        placed.push_back({"default", slot.name, slot.part});
    }
    for (const auto& skin : rig.skins) {
        for (const auto& slot : rig.slots) {
            auto over = skin.parts.find(slot.name);
            // A hidden slot has a picture only in the skins that name a part for it.
            if (slot.hidden && over == skin.parts.end()) continue;
            std::string part = over != skin.parts.end() ? over->second : slot.part;
            if (skin.recolor.empty() && over == skin.parts.end()) continue;  // the default's picture
            // Without recolouring the override is the plain part, so it goes under the part's own
            // name and can be shared with the default skin and other skins.
            if (skin.recolor.empty()) {
                if (!renderInto(part, part, nullptr)) return false;
                placed.push_back({skin.name, slot.name, part});
                continue;
            }
            // Recoloured pictures differ by skin, so skin red and part arm give red/arm next to
            // the plain arm.
            std::string name = skin.name + "/" + part;
            if (!renderInto(name, part, &skin)) return false;
            // A recolour that leaves this part as it is needs no picture of its own.
            auto plain = regions.find(part);
            // Only a slot without an override can fall back on its default picture. An overridden
            // one may show another part there, so it keeps its entry even when the recolouring
            // changed nothing.
            if (over == skin.parts.end() && plain != regions.end() &&
                sameImage(plain->second, regions[name])) {
                regions.erase(name);
                continue;
            }
            placed.push_back({skin.name, slot.name, name});
        }
    }

    // --- the page -------------------------------------------------------------------------------
    std::vector<PackItem> items;
    // The map hands the pictures over sorted by name, the same way in each run; the zeros are
    // places for packAtlas to fill in.
    for (const auto& [name, img] : regions) items.push_back({name, img.width, img.height, 0, 0});
    int pageW = 0, pageH = 0;
    if (!packAtlas(items, kPadding, kMaxPage, pageW, pageH)) {
        error = rig.name + ": the parts do not fit a " + std::to_string(kMaxPage) + " page";
        return false;
    }
    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, pageW, pageH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!page) {
        error = "cannot make the page surface";
        return false;
    }
    // Clears the gaps between pictures to transparent. The pitch is used because a surface row can
    // be longer than width times 4 bytes.
    SDL_memset(page->pixels, 0, static_cast<std::size_t>(page->pitch) * static_cast<std::size_t>(page->h));
    // Points into items, which must not grow or be reordered from here on.
    std::map<std::string, const PackItem*> where;
    for (const auto& it : items) {
        where[it.name] = &it;
        const PartImage& img = regions[it.name];
        // Copies row by row, as page rows are pitch bytes apart and picture rows are width pixels
        // apart. The target offset counts bytes, hence x * 4, while pixels holds one element per
        // pixel.
        for (int y = 0; y < img.height; ++y)
            SDL_memcpy(static_cast<std::uint8_t*>(page->pixels) + (it.y + y) * page->pitch + it.x * 4,
                       img.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width),
                       static_cast<std::size_t>(img.width) * 4);
    }
    std::string pngName = rig.name + ".png";
    bool saved = engine::savePng(page, outDir + "/" + pngName);
    SDL_FreeSurface(page);
    if (!saved) {
        error = "cannot write " + outDir + "/" + pngName;
        return false;
    }

    // --- the atlas ------------------------------------------------------------------------------
    std::string atlas = "\n" + pngName + "\nsize: " + std::to_string(pageW) + ", " + std::to_string(pageH) +
                        "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    // Pictures go in unrotated and untrimmed, so orig repeats size and the offset is 0; their
    // place on the bone is written in the skin entries instead.
    for (const auto& [name, img] : regions) {
        const PackItem& it = *where[name];
        std::string w = std::to_string(img.width), h = std::to_string(img.height);
        atlas += name + "\n  rotate: false\n  xy: " + std::to_string(it.x) + ", " + std::to_string(it.y) +
                 "\n  size: " + w + ", " + h + "\n  orig: " + w + ", " + h +
                 "\n  offset: 0, 0\n  index: -1\n";
    }

    // --- the skeleton ---------------------------------------------------------------------------
    auto skelX = [&](float svgX) { return svgX - rig.originX; };
    // SVG y grows downwards and skeleton y upwards, so with originY 400 a point at 150 lands at
    // 250.
    auto skelY = [&](float svgY) { return rig.originY - svgY; };
    std::map<std::string, std::pair<float, float>> joint;  // bone -> skeleton-space joint
    for (const auto& b : rig.bones) joint[b.name] = {skelX(b.x), skelY(b.y)};

    std::string j = "{\n\"skeleton\": {\"name\": " + quote(rig.name) + ", \"format\": 1},\n\"bones\": [\n";
    for (std::size_t i = 0; i < rig.bones.size(); ++i) {
        const RigBone& b = rig.bones[i];
        // Takes copies, so the subtraction below leaves the map holding joints in skeleton space
        // for the children and the skins. A joint at (25, 90) under a parent at (10, 50) is
        // written as (15, 40).
        auto [x, y] = joint[b.name];
        if (!b.parent.empty()) {
            x -= joint[b.parent].first;
            y -= joint[b.parent].second;
        }
        j += "  {\"name\": " + quote(b.name);
        if (!b.parent.empty()) j += ", \"parent\": " + quote(b.parent);
        j += ", \"x\": " + num(x) + ", \"y\": " + num(y);
        if (b.length > 0) j += ", \"length\": " + num(b.length);
        j += i + 1 < rig.bones.size() ? "},\n" : "}\n";
    }
    j += "],\n\"slots\": [\n";
    for (std::size_t i = 0; i < rig.slots.size(); ++i) {
        const RigSlot& s = rig.slots[i];
        // The attachment is named after the slot in all skins, so the slot entry stays the same
        // whichever skin supplies the picture. Hidden slots name it too, though the default skin
        // has no entry for it.
        j += "  {\"name\": " + quote(s.name) + ", \"bone\": " + quote(s.bone) +
             ", \"attachment\": " + quote(s.name);
        j += i + 1 < rig.slots.size() ? "},\n" : "}\n";
    }
    j += "],\n\"skins\": {\n";
    std::vector<std::string> skinNames{"default"};
    for (const auto& s : rig.skins) skinNames.push_back(s.name);
    for (std::size_t si = 0; si < skinNames.size(); ++si) {
        j += "  " + quote(skinNames[si]) + ": {";
        bool first = true;
        for (const auto& slot : rig.slots) {
            for (const auto& p : placed) {
                if (p.skin != skinNames[si] || p.slot != slot.name) continue;
                const PartImage& img = regions[p.region];
                // Pixels back to skeleton units: 100 pixels at scale 2 are 50 units.
                float w = static_cast<float>(img.width) / rig.scale,
                      h = static_cast<float>(img.height) / rig.scale;
                // The middle of the picture is found in drawing coordinates, then moved to
                // skeleton space and taken relative to the slot's joint: left 20, width 50, origin
                // 0 and joint 40 give 45 - 40 = 5.
                float cx = skelX(img.left + w * 0.5f) - joint[slot.bone].first;
                float cy = skelY(img.top + h * 0.5f) - joint[slot.bone].second;
                j += std::string(first ? "\n" : ",\n") + "    " + quote(slot.name) + ": {" +
                     quote(slot.name) + ": {\"region\": " + quote(p.region) + ", \"x\": " + num(cx) +
                     ", \"y\": " + num(cy) + ", \"width\": " + num(w) + ", \"height\": " + num(h) + "}}";
                first = false;
            }
        }
        j += first ? "}" : "\n  }";
        j += si + 1 < skinNames.size() ? ",\n" : "\n";
    }
    j += "},\n\"animations\": {\n";
    for (std::size_t ai = 0; ai < rig.animations.size(); ++ai) {
        const RigAnimation& a = rig.animations[ai];
        j += "  " + quote(a.name) + ": {\"duration\": " + num(a.duration);
        // Bone timelines grouped by bone, in bone order; slot timelines by slot, in slot order.
        std::string bones, slots;
        for (const auto& b : rig.bones) {
            std::string parts;
            for (const char* kind : {"rotate", "translate", "scale"})
                for (const auto& tl : a.timelines) {
                    // The order comes from the bones and the kinds, not from the rig's timelines.
                    // Each match writes its own key, so an animation should hold one timeline per
                    // kind and bone.
                    if (tl.kind != kind || tl.target != b.name) continue;
                    std::string keys;
                    for (const auto& k : tl.keys) {
                        keys += keys.empty() ? "" : ", ";
                        keys += "{\"time\": " + num(k.time);
                        keys += tl.kind == std::string("rotate")
                                    ? ", \"angle\": " + num(k.x)
                                    : ", \"x\": " + num(k.x) + ", \"y\": " + num(k.y);
                        keys += "}";
                    }
                    parts +=
                        std::string(parts.empty() ? "" : ",\n") + "      " + quote(kind) + ": [" + keys + "]";
                }
            if (!parts.empty())
                bones +=
                    std::string(bones.empty() ? "" : ",\n") + "    " + quote(b.name) + ": {\n" + parts + "}";
        }
        for (const auto& s : rig.slots) {
            std::string parts;
            for (const char* kind : {"color", "attach"})
                for (const auto& tl : a.timelines) {
                    if (tl.kind != kind || tl.target != s.name) continue;
                    std::string keys;
                    for (const auto& k : tl.keys) {
                        keys += keys.empty() ? "" : ", ";
                        keys += "{\"time\": " + num(k.time);
                        if (tl.kind == std::string("color"))
                            keys += ", \"color\": " + quote(k.text);
                        else
                            keys += ", \"name\": " + (k.text.empty() ? std::string("null") : quote(k.text));
                        keys += "}";
                    }
                    // The rig says attach where the JSON says attachment; an empty name was
                    // written above as a bare null, not as a string.
                    const char* key = tl.kind == std::string("color") ? "color" : "attachment";
                    parts +=
                        std::string(parts.empty() ? "" : ",\n") + "      " + quote(key) + ": [" + keys + "]";
                }
            if (!parts.empty())
                slots +=
                    std::string(slots.empty() ? "" : ",\n") + "    " + quote(s.name) + ": {\n" + parts + "}";
        }
        if (!bones.empty()) j += ",\n   \"bones\": {\n" + bones + "}";
        if (!slots.empty()) j += ",\n   \"slots\": {\n" + slots + "}";
        j += ai + 1 < rig.animations.size() ? "},\n" : "}\n";
    }
    j += "}\n}\n";

    // Read both back with the game's readers before writing them.
    {
        engine::RefPtr<engine::Atlas> a =
            engine::Atlas::createFromText(atlas, "", false, rig.name + ".atlas");
        // A failed atlas also leaves d null, so one test covers both readers.
        engine::RefPtr<engine::SkeletonData> d =
            a ? engine::SkeletonData::createFromJson(j, a.get(), rig.name + ".json") : nullptr;
        engine::AutoreleasePool::getInstance().clear();
        if (!d) {
            error = rig.name + ": the written skeleton does not read back (see the log line above)";
            return false;
        }
    }
    if (!writeFile(outDir + "/" + rig.name + ".atlas", atlas) ||
        !writeFile(outDir + "/" + rig.name + ".json", j)) {
        error = "cannot write into " + outDir;
        return false;
    }
    return true;
}

}  // namespace skelgen
