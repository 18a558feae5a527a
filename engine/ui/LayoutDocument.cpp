/*
 * Turns the JSON text of a layout into a LayoutDocument, checking sizes, types and ranges on the
 * way, so that a bad file ends in a one-line reason instead of a half-filled result. The text goes
 * through byte and nesting limits, then RapidJSON, then one Reader that walks the node tree and
 * after it the timeline. The Reader carries the error and warning outputs and the running totals
 * of nodes and keyframes, so its limits hold for the whole document. Its methods return false at
 * the first fault, and that false travels up unchanged to the caller, where the partly filled
 * output is dropped.
 */
#include "engine/ui/LayoutDocument.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/BoundedJson.h"
#include "rapidjson/document.h"
#include "rapidjson/error/en.h"

#ifdef __clang__
// RapidJSON 1.1's member iterators trip clang's C++20 reversed-operator check on every comparison.
#pragma clang diagnostic ignored "-Wambiguous-reversed-operator"
#endif

namespace engine::ui {

// Gives one name per enumerator, so a node written as "Panel" comes back as "Layout". The switch
// has no default, which lets compilers warn when a new enumerator is left out; the return after it
// covers a value outside the enum.
const char* layoutNodeTypeName(LayoutNodeType t) {
    switch (t) {
        case LayoutNodeType::Node: return "Node";
        case LayoutNodeType::Sprite: return "Sprite";
        case LayoutNodeType::ImageView: return "ImageView";
        case LayoutNodeType::Button: return "Button";
        case LayoutNodeType::Text: return "Text";
        case LayoutNodeType::TextBMFont: return "TextBMFont";
        case LayoutNodeType::LoadingBar: return "LoadingBar";
        case LayoutNodeType::PageView: return "PageView";
        case LayoutNodeType::Layout: return "Layout";
        case LayoutNodeType::ParticleSystem: return "ParticleSystem";
    }
    return "Node";
}

namespace {

using rapidjson::Value;

struct TypeName {
    const char* name;
    LayoutNodeType type;
};
// Spellings accepted for "type", matched exactly and with regard to case. Two of them, "Layout"
// and "Panel", give the same type. A new node type needs an entry here as well as in
// layoutNodeTypeName.
constexpr TypeName kTypes[] = {
    {"Node", LayoutNodeType::Node},
    {"Sprite", LayoutNodeType::Sprite},
    {"ImageView", LayoutNodeType::ImageView},
    {"Button", LayoutNodeType::Button},
    {"Text", LayoutNodeType::Text},
    {"TextBMFont", LayoutNodeType::TextBMFont},
    {"LoadingBar", LayoutNodeType::LoadingBar},
    {"PageView", LayoutNodeType::PageView},
    {"Layout", LayoutNodeType::Layout},
    {"Panel", LayoutNodeType::Layout},
    {"ParticleSystem", LayoutNodeType::ParticleSystem},
};

// Used only to decide which keys earn a warning; Reader::node looks up each key by itself. A key
// read there but missing here would still work, yet be reported as ignored. "comment" is listed
// but never read, which lets authors leave notes in a node.
constexpr const char* kNodeKeys[] = {
    "type",
    "name",
    "tag",
    "position",
    "anchor",
    "size",
    "scale",
    "rotation",
    "opacity",
    "color",
    "visible",
    "zOrder",
    "cascadeOpacity",
    "cascadeColor",
    "plist",
    "image",
    "frame",
    "pressedImage",
    "pressedFrame",
    "disabledImage",
    "disabledFrame",
    "text",
    "font",
    "fontSize",
    "fitWidth",
    "align",
    "title",
    "titleFont",
    "titleColor",
    "titleScale",
    "enabled",
    "bright",
    "touchEnabled",
    "swallowTouches",
    "pressedAction",
    "zoomScale",
    "percent",
    "direction",
    "currentPage",
    "clipping",
    "backgroundColor",
    "backgroundOpacity",
    "file",
    "active",
    "children",
    "comment",
};

struct PropertyName {
    const char* name;
    TimelineProperty property;
};
// Property names a track may animate. The error text in Reader::track spells out the same six, so
// the two change together.
constexpr PropertyName kProperties[] = {
    {"position", TimelineProperty::Position}, {"scale", TimelineProperty::Scale},
    {"rotation", TimelineProperty::Rotation}, {"opacity", TimelineProperty::Opacity},
    {"color", TimelineProperty::Color},       {"visible", TimelineProperty::Visible},
};

// Needs `obj` to be a JSON object, since FindMember asserts that; callers check IsObject first.
// When a key occurs twice the first one is found. The pointer leads into the parsed document and
// lives only as long as that does.
const Value* member(const Value& obj, const char* key) {
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

// One Reader serves one document, because the node and keyframe totals are never reset. Reading
// methods return true on success; on a fault they record it through fail() and return false, after
// which the output argument may be partly written.
class Reader {
public:
    Reader(std::string* error, std::vector<std::string>* warnings) : error_(error), warnings_(warnings) {}

    // Returns false every time, so a caller can report and leave in one statement. A null error_
    // drops the text but still fails. Each call overwrites the last message, which is why callers
    // must stop at the first false.
    bool fail(const std::string& path, const std::string& what) {
        if (error_) *error_ = path + ": " + what;
        return false;
    }
    // Does not stop the reading. Messages are added only while the list holds fewer than 100,
    // counting whatever the caller had in it already, so a file full of unknown keys can't grow it
    // without end.
    void warn(const std::string& path, const std::string& what) {
        if (warnings_ && warnings_->size() < 100) warnings_->push_back(path + ": " + what);
    }

    // Accepts whole and fractional JSON numbers, with both limits included. The range is tested on
    // the double, before narrowing to float, and the finite test comes first because comparisons
    // with NaN are false and would let it through.
    bool number(const Value& v, const std::string& path, float& out, double lo = -1e7, double hi = 1e7) {
        if (!v.IsNumber()) return fail(path, "must be a number");
        double d = v.GetDouble();
        if (!std::isfinite(d) || d < lo || d > hi)
            return fail(path, "must be between " + trimmed(lo) + " and " + trimmed(hi));
        out = static_cast<float>(d);
        return true;
    }
    // RapidJSON stores a number written with a fraction or exponent as a double, so 3.0 is refused
    // here just as 3.5 is. Numbers too large for an int also fail IsInt and get the same message.
    bool integer(const Value& v, const std::string& path, int& out, int lo, int hi) {
        if (!v.IsInt()) return fail(path, "must be a whole number");
        int i = v.GetInt();
        if (i < lo || i > hi)
            return fail(path, "must be between " + std::to_string(lo) + " and " + std::to_string(hi));
        out = i;
        return true;
    }
    bool boolean(const Value& v, const std::string& path, bool& out) {
        if (!v.IsBool()) return fail(path, "must be true or false");
        out = v.GetBool();
        return true;
    }
    // The length limit counts bytes, not characters, and is tested before the copy is made.
    bool string(const Value& v, const std::string& path, std::string& out) {
        if (!v.IsString()) return fail(path, "must be a string");
        if (v.GetStringLength() > LayoutDocument::kMaxString) return fail(path, "is too long");
        out.assign(v.GetString(), v.GetStringLength());
        // JSON can carry a NUL as an escape, and a std::string would keep it, while code that
        // takes the name as a C string would stop there and see a shorter one.
        if (out.find('\0') != std::string::npos) return fail(path, "must not hold a NUL character");
        return true;
    }
    // The array must have exactly `n` entries, and `out` must have room for them. A bad entry is
    // named by its index, such as "root.size[1]", and entries before it have been written by then.
    bool numbers(const Value& v, const std::string& path, float* out, unsigned n, double lo = -1e7,
                 double hi = 1e7) {
        if (!v.IsArray() || v.Size() != n)
            return fail(path, "must be an array of " + std::to_string(n) + " numbers");
        for (unsigned i = 0; i < n; ++i)
            if (!number(v[i], path + "[" + std::to_string(i) + "]", out[i], lo, hi)) return false;
        return true;
    }
    bool vec2(const Value& v, const std::string& path, Vec2& out) {
        float f[2];
        if (!numbers(v, path, f, 2)) return false;
        out = {f[0], f[1]};
        return true;
    }
    // Goes through int so that 256 or -1 is refused with a message rather than wrapped by the cast
    // to a byte.
    bool color(const Value& v, const std::string& path, Color3B& out) {
        if (!v.IsArray() || v.Size() != 3) return fail(path, "must be an array of 3 whole numbers 0 to 255");
        int c[3];
        for (unsigned i = 0; i < 3; ++i)
            if (!integer(v[i], path + "[" + std::to_string(i) + "]", c[i], 0, 255)) return false;
        out = Color3B(static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                      static_cast<std::uint8_t>(c[2]));
        return true;
    }
    bool byte(const Value& v, const std::string& path, std::uint8_t& out) {
        int i = 0;
        if (!integer(v, path, i, 0, 255)) return false;
        out = static_cast<std::uint8_t>(i);
        return true;
    }
    // Reads one picture slot from a pair of keys that exclude each other: the file key names an
    // image file, the frame key a sprite sheet frame. With neither present it succeeds and leaves
    // `out` untouched, so the slot stays empty.
    bool image(const Value& obj, const std::string& path, const char* fileKey, const char* frameKey,
               LayoutImage& out) {
        const Value* file = member(obj, fileKey);
        const Value* frame = member(obj, frameKey);
        if (file && frame)
            return fail(path, std::string("give either \"") + fileKey + "\" or \"" + frameKey + "\"");
        if (file) {
            out.isFrame = false;
            return string(*file, path + "." + fileKey, out.name);
        }
        if (frame) {
            out.isFrame = true;
            return string(*frame, path + "." + frameKey, out.name);
        }
        return true;
    }

    // Reads one node and, by calling itself, everything below it. A key that is absent leaves the
    // default from LayoutNodeDesc in place, and a key that is present but malformed fails the
    // document. Keys are checked in the order of this code, not of the file, so with two faults in
    // a node the one tested first here is reported.
    bool node(const Value& v, const std::string& path, int depth, LayoutNodeDesc& out) {
        // The root has depth 0 and a depth equal to the limit passes, so 33 levels of nodes fit.
        // This also bounds the recursion.
        if (depth > LayoutDocument::kMaxDepth)
            return fail(path, "nodes nested deeper than " + std::to_string(LayoutDocument::kMaxDepth));
        // Counts before reading, across the whole tree and with the root included: node 4096 is
        // accepted and the next one fails.
        if (++nodes_ > LayoutDocument::kMaxNodes)
            return fail(path, "more than " + std::to_string(LayoutDocument::kMaxNodes) + " nodes");
        if (!v.IsObject()) return fail(path, "a node must be an object");

        // The name is read ahead of the other keys so that later messages can carry it, as in
        // root.children[2]("play").position. A fault in the name itself is reported under the
        // plain path.
        std::string here = path;
        if (const Value* n = member(v, "name")) {
            if (!string(*n, path + ".name", out.name)) return false;
            here += "(\"" + out.name + "\")";
        }
        // Runs before the values are checked, so misspelt keys of this node are reported even when
        // one of its values then fails the document.
        for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
            const char* key = it->name.GetString();
            bool known = std::any_of(std::begin(kNodeKeys), std::end(kNodeKeys),
                                     [&](const char* k) { return std::strcmp(k, key) == 0; });
            if (!known) warn(here, std::string("unknown key \"") + key + "\" ignored");
        }

        // Reused for each lookup below. In the conditions that follow, the assignment gives null
        // for an absent key, and && then skips the reader, so only a present but bad value leads
        // to the return.
        const Value* f = nullptr;
        if ((f = member(v, "type"))) {
            std::string t;
            if (!string(*f, here + ".type", t)) return false;
            auto found = std::find_if(std::begin(kTypes), std::end(kTypes),
                                      [&](const TypeName& tn) { return t == tn.name; });
            if (found == std::end(kTypes)) return fail(here + ".type", "unknown node type \"" + t + "\"");
            out.type = found->type;
        }
        if ((f = member(v, "tag")) && !integer(*f, here + ".tag", out.tag, -1, 0x7FFFFFFF)) return false;
        if ((f = member(v, "position"))) {
            // Read into a local first, so the optional is set only once the whole value is valid
            // and otherwise stays unset.
            Vec2 p;
            if (!vec2(*f, here + ".position", p)) return false;
            out.position = p;
        }
        if ((f = member(v, "anchor"))) {
            Vec2 a;
            if (!vec2(*f, here + ".anchor", a)) return false;
            out.anchor = a;
        }
        if ((f = member(v, "size"))) {
            float s[2];
            if (!numbers(*f, here + ".size", s, 2, 0, 1e6)) return false;
            out.size = Size(s[0], s[1]);
        }
        if ((f = member(v, "scale"))) {
            // A single number scales both axes alike: 1.5 becomes {1.5, 1.5}, while [1.5, 2] sets
            // them apart. Negative factors are allowed.
            if (f->IsNumber()) {
                float s;
                if (!number(*f, here + ".scale", s, -1e4, 1e4)) return false;
                out.scale = {s, s};
            } else {
                float s[2];
                if (!numbers(*f, here + ".scale", s, 2, -1e4, 1e4)) return false;
                out.scale = {s[0], s[1]};
            }
        }
        if ((f = member(v, "rotation")) && !number(*f, here + ".rotation", out.rotation, -1e6, 1e6))
            return false;
        if ((f = member(v, "opacity")) && !byte(*f, here + ".opacity", out.opacity)) return false;
        if ((f = member(v, "color")) && !color(*f, here + ".color", out.color)) return false;
        if ((f = member(v, "visible")) && !boolean(*f, here + ".visible", out.visible)) return false;
        if ((f = member(v, "zOrder")) && !integer(*f, here + ".zOrder", out.zOrder, -1000000, 1000000))
            return false;
        if ((f = member(v, "cascadeOpacity")) && !boolean(*f, here + ".cascadeOpacity", out.cascadeOpacity))
            return false;
        if ((f = member(v, "cascadeColor")) && !boolean(*f, here + ".cascadeColor", out.cascadeColor))
            return false;
        if ((f = member(v, "plist")) && !string(*f, here + ".plist", out.plist)) return false;
        // Each call handles one file and frame pair. The exclusion holds within a pair only, so
        // "image" may stand beside "pressedFrame".
        if (!image(v, here, "image", "frame", out.image) ||
            !image(v, here, "pressedImage", "pressedFrame", out.pressedImage) ||
            !image(v, here, "disabledImage", "disabledFrame", out.disabledImage))
            return false;
        if ((f = member(v, "text")) && !string(*f, here + ".text", out.text)) return false;
        if ((f = member(v, "font")) && !string(*f, here + ".font", out.font)) return false;
        if ((f = member(v, "fontSize")) && !number(*f, here + ".fontSize", out.fontSize, 0, 1000))
            return false;
        if ((f = member(v, "fitWidth")) && !number(*f, here + ".fitWidth", out.fitWidth, 0, 100000))
            return false;
        // Stored as the small number LayoutNodeDesc uses: 0, 1 or 2 for left, centre and right.
        // Both spellings of the middle one are taken, though the message lists just "center".
        if ((f = member(v, "align"))) {
            std::string a;
            if (!string(*f, here + ".align", a)) return false;
            if (a == "left")
                out.align = 0;
            else if (a == "center" || a == "centre")
                out.align = 1;
            else if (a == "right")
                out.align = 2;
            else
                return fail(here + ".align", "must be \"left\", \"center\" or \"right\"");
        }
        if ((f = member(v, "title")) && !string(*f, here + ".title", out.title)) return false;
        if ((f = member(v, "titleFont")) && !string(*f, here + ".titleFont", out.titleFont)) return false;
        if ((f = member(v, "titleColor"))) {
            Color3B c;
            if (!color(*f, here + ".titleColor", c)) return false;
            out.titleColor = c;
        }
        if ((f = member(v, "titleScale")) && !number(*f, here + ".titleScale", out.titleScale, 0, 100))
            return false;
        if ((f = member(v, "enabled")) && !boolean(*f, here + ".enabled", out.enabled)) return false;
        if ((f = member(v, "bright")) && !boolean(*f, here + ".bright", out.bright)) return false;
        // Goes through a local because boolean() writes to a plain bool. Leaving the key out is
        // not the same as false: the optional stays unset and the node keeps its own default.
        if ((f = member(v, "touchEnabled"))) {
            bool b;
            if (!boolean(*f, here + ".touchEnabled", b)) return false;
            out.touchEnabled = b;
        }
        if ((f = member(v, "swallowTouches"))) {
            bool b;
            if (!boolean(*f, here + ".swallowTouches", b)) return false;
            out.swallowTouches = b;
        }
        if ((f = member(v, "pressedAction")) && !boolean(*f, here + ".pressedAction", out.pressedAction))
            return false;
        if ((f = member(v, "zoomScale")) && !number(*f, here + ".zoomScale", out.zoomScale, -1, 10))
            return false;
        if ((f = member(v, "percent")) && !number(*f, here + ".percent", out.percent, -1e6, 1e6))
            return false;
        // Becomes a flag: "right" sets fromRight and "left" clears it, which is also the default.
        if ((f = member(v, "direction"))) {
            std::string d;
            if (!string(*f, here + ".direction", d)) return false;
            if (d == "left")
                out.fromRight = false;
            else if (d == "right")
                out.fromRight = true;
            else
                return fail(here + ".direction", "must be \"left\" or \"right\"");
        }
        if ((f = member(v, "currentPage")) && !integer(*f, here + ".currentPage", out.currentPage, 0, 100000))
            return false;
        if ((f = member(v, "clipping")) && !boolean(*f, here + ".clipping", out.clipping)) return false;
        if ((f = member(v, "backgroundColor"))) {
            Color3B c;
            if (!color(*f, here + ".backgroundColor", c)) return false;
            out.backgroundColor = c;
        }
        if ((f = member(v, "backgroundOpacity")) &&
            !byte(*f, here + ".backgroundOpacity", out.backgroundOpacity))
            return false;
        if ((f = member(v, "file")) && !string(*f, here + ".file", out.particleFile)) return false;
        if ((f = member(v, "active")) && !boolean(*f, here + ".active", out.active)) return false;
        // Has to come after both "type" and "file" have been read. An empty "file" string counts
        // as missing.
        if (out.type == LayoutNodeType::ParticleSystem && out.particleFile.empty())
            return fail(here, "a ParticleSystem needs its \"file\"");

        if ((f = member(v, "children"))) {
            if (!f->IsArray()) return fail(here + ".children", "must be an array of nodes");
            // An array can claim more entries than the node limit permits, so the reservation is
            // capped; the count test in node() then ends the reading once the limit is passed.
            out.children.reserve(std::min<std::size_t>(f->Size(), LayoutDocument::kMaxNodes));
            for (unsigned i = 0; i < f->Size(); ++i) {
                // The child is built in place and filled through the reference from back(). That
                // reference holds during the recursive call because the call adds only to the
                // child's own list, not to this one.
                out.children.emplace_back();
                if (!node((*f)[i], here + ".children[" + std::to_string(i) + "]", depth + 1,
                          out.children.back()))
                    return false;
            }
        }
        return true;
    }

    // Reads the tracks before settling the duration, since a missing duration is taken from their
    // keyframes. All parts are optional, and an empty object is valid.
    bool timeline(const Value& v, const std::string& path, TimelineData& out) {
        if (!v.IsObject()) return fail(path, "must be an object");
        for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
            const char* key = it->name.GetString();
            // strcmp gives 0 for equal strings, so the condition is true only when the key differs
            // from all five names.
            if (std::strcmp(key, "duration") && std::strcmp(key, "speed") && std::strcmp(key, "tracks") &&
                std::strcmp(key, "animations") && std::strcmp(key, "comment"))
                warn(path, std::string("unknown key \"") + key + "\" ignored");
        }
        const Value* f = nullptr;
        bool haveDuration = false;
        if ((f = member(v, "duration"))) {
            if (!integer(*f, path + ".duration", out.duration, 0, LayoutDocument::kMaxFrame)) return false;
            haveDuration = true;
        }
        if ((f = member(v, "speed")) && !number(*f, path + ".speed", out.speed, 0, 100)) return false;
        // Shared by all the tracks: each call to track() raises it to the latest frame it meets.
        int lastKey = 0;
        if ((f = member(v, "tracks"))) {
            if (!f->IsArray()) return fail(path + ".tracks", "must be an array");
            if (f->Size() > LayoutDocument::kMaxTracks)
                return fail(path + ".tracks",
                            "more than " + std::to_string(LayoutDocument::kMaxTracks) + " tracks");
            for (unsigned i = 0; i < f->Size(); ++i) {
                out.tracks.emplace_back();
                if (!track((*f)[i], path + ".tracks[" + std::to_string(i) + "]", out.tracks.back(), lastKey))
                    return false;
            }
        }
        // Without a written duration the timeline ends at its last keyframe. Two tracks ending at
        // frames 30 and 45 give 45, and no tracks give 0. A written duration is kept even when
        // keyframes lie beyond it.
        if (!haveDuration) out.duration = lastKey;
        if ((f = member(v, "animations"))) {
            if (!f->IsArray()) return fail(path + ".animations", "must be an array");
            if (f->Size() > LayoutDocument::kMaxTracks)
                return fail(path + ".animations", "too many animations");
            for (unsigned i = 0; i < f->Size(); ++i) {
                const Value& a = (*f)[i];
                std::string p = path + ".animations[" + std::to_string(i) + "]";
                if (!a.IsObject()) return fail(p, "must be an object");
                TimelineAnimation anim;
                const Value* n = member(a, "name");
                const Value* from = member(a, "from");
                const Value* to = member(a, "to");
                if (!n || !from || !to) return fail(p, "needs \"name\", \"from\" and \"to\"");
                if (!string(*n, p + ".name", anim.name) ||
                    !integer(*from, p + ".from", anim.from, 0, LayoutDocument::kMaxFrame) ||
                    !integer(*to, p + ".to", anim.to, 0, LayoutDocument::kMaxFrame))
                    return false;
                // Equal ends are accepted, giving an animation of a single frame.
                if (anim.to < anim.from) return fail(p, "\"to\" is before \"from\"");
                out.animations.push_back(std::move(anim));
            }
        }
        return true;
    }

    // Reads one property of one named node over time. `node` is kept as text and not compared with
    // the tree here. `lastKey` is only ever raised, so it can be passed from one track to the
    // next.
    bool track(const Value& v, const std::string& path, TimelineTrack& out, int& lastKey) {
        if (!v.IsObject()) return fail(path, "must be an object");
        const Value* n = member(v, "node");
        const Value* p = member(v, "property");
        const Value* k = member(v, "keys");
        if (!n || !p || !k) return fail(path, "needs \"node\", \"property\" and \"keys\"");
        if (!string(*n, path + ".node", out.node)) return false;
        std::string prop;
        if (!string(*p, path + ".property", prop)) return false;
        auto found = std::find_if(std::begin(kProperties), std::end(kProperties),
                                  [&](const PropertyName& pn) { return prop == pn.name; });
        if (found == std::end(kProperties))
            return fail(path + ".property", "unknown property \"" + prop +
                                                "\" (position, scale, rotation, opacity, color, visible)");
        // Must be set before the keys are read, because keyValue() picks the form of each value by
        // it.
        out.property = found->property;
        if (!k->IsArray() || k->Size() == 0) return fail(path + ".keys", "must be a non-empty array");
        // The total runs over all tracks and is tested before memory is reserved, so many middling
        // tracks meet the same limit as one huge one.
        keys_ += k->Size();
        if (keys_ > LayoutDocument::kMaxKeys)
            return fail(path + ".keys",
                        "more than " + std::to_string(LayoutDocument::kMaxKeys) + " keyframes");
        out.keys.reserve(k->Size());
        for (unsigned i = 0; i < k->Size(); ++i) {
            const Value& key = (*k)[i];
            std::string kp = path + ".keys[" + std::to_string(i) + "]";
            if (!key.IsObject()) return fail(kp, "must be an object");
            const Value* frame = member(key, "frame");
            const Value* value = member(key, "value");
            if (!frame || !value) return fail(kp, "needs \"frame\" and \"value\"");
            TimelineKeyframe kf;
            int fr = 0;
            if (!integer(*frame, kp + ".frame", fr, 0, LayoutDocument::kMaxFrame)) return false;
            // Frames go no higher than kMaxFrame, 1000000, which is below 2^24, so each is exact
            // as a float.
            kf.frame = static_cast<float>(fr);
            lastKey = std::max(lastKey, fr);
            if (!keyValue(*value, kp + ".value", out.property, kf)) return false;
            out.keys.push_back(kf);
        }
        // Keys may be written in any order and leave here sorted by frame. The sort is stable, so
        // keys sharing a frame keep their order from the file.
        std::stable_sort(
            out.keys.begin(), out.keys.end(),
            [](const TimelineKeyframe& a, const TimelineKeyframe& b) { return a.frame < b.frame; });
        return true;
    }

    // Packs a value of any property into the floats of kf.value: position and scale fill two,
    // color three, and rotation, opacity and visible one. Slots the property does not use are left
    // as they were.
    bool keyValue(const Value& v, const std::string& path, TimelineProperty prop, TimelineKeyframe& kf) {
        switch (prop) {
            case TimelineProperty::Position: return numbers(v, path, kf.value, 2);
            case TimelineProperty::Scale:
                // As for a node's scale, one number stands for both axes: 2 is stored as 2 and 2.
                if (v.IsNumber()) {
                    if (!number(v, path, kf.value[0], -1e4, 1e4)) return false;
                    kf.value[1] = kf.value[0];
                    return true;
                }
                return numbers(v, path, kf.value, 2, -1e4, 1e4);
            case TimelineProperty::Rotation: return number(v, path, kf.value[0], -1e6, 1e6);
            case TimelineProperty::Opacity: {
                int o = 0;
                if (!integer(v, path, o, 0, 255)) return false;
                // Kept on the 0 to 255 scale, not brought down to 0 to 1; the color channels below
                // are kept the same way.
                kf.value[0] = static_cast<float>(o);
                return true;
            }
            case TimelineProperty::Color: {
                Color3B c;
                if (!color(v, path, c)) return false;
                kf.value[0] = c.r;
                kf.value[1] = c.g;
                kf.value[2] = c.b;
                return true;
            }
            case TimelineProperty::Visible: {
                bool b = false;
                if (!boolean(v, path, b)) return false;
                // Visibility is stored as exactly 1 or 0.
                kf.value[0] = b ? 1.0f : 0.0f;
                return true;
            }
        }
        // Reached only by a property with no case above; the cases themselves all return.
        return fail(path, "unknown property");
    }

    std::size_t nodes() const { return nodes_; }

private:
    // Shortens to_string's six decimals for messages. For 10000000.000000 the zeros go as far as
    // the point and then the point itself, leaving "10000000". The point stops the loop, so zeros
    // of the whole part survive.
    static std::string trimmed(double d) {
        std::string s = std::to_string(d);
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }

    std::string* error_;
    std::vector<std::string>* warnings_;
    // Running totals for the document, compared with kMaxNodes and kMaxKeys.
    std::size_t nodes_ = 0;
    std::size_t keys_ = 0;
};

}  // namespace

// The order matters: the cheap limits on the raw text come before the parser, and the parser
// before the Reader. Warnings are appended to what the list holds and stay there even when the
// reading fails. *error is written only on failure, so the returned optional is what tells
// success.
std::optional<LayoutDocument> LayoutDocument::parse(std::string_view json, std::string* error,
                                                    std::vector<std::string>* warnings) {
    // For faults of the document as a whole, which have no path to name; faults inside it are
    // reported by the Reader.
    auto failWith = [&](const std::string& what) -> std::optional<LayoutDocument> {
        if (error) *error = what;
        return std::nullopt;
    };
    if (json.size() > kMaxBytes)
        return failWith("file is larger than " + std::to_string(kMaxBytes) + " bytes");
    // Checked on the text, before any tree is built. A node at depth d opens bracket level 2 + 2d,
    // so the first node too deep, at 33, sits at level 68. That is below 100, and such a file
    // therefore gets the clearer message from Reader::node.
    if (bounded_json::nestingDepth(json) > kMaxJsonNesting)
        return failWith("JSON nested deeper than " + std::to_string(kMaxJsonNesting) + " levels");

    rapidjson::Document doc;
    // The iterative mode keeps the parser's state on the heap instead of recursing once per level.
    // The length is passed because a string_view need not end in a NUL.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (doc.HasParseError())
        return failWith("not valid JSON at byte " + std::to_string(doc.GetErrorOffset()) + ": " +
                        rapidjson::GetParseError_En(doc.GetParseError()));
    // Needed before the member lookups below, which require an object.
    if (!doc.IsObject()) return failWith("the document must be a JSON object");

    Reader r(error, warnings);
    LayoutDocument out;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const char* key = it->name.GetString();
        if (std::strcmp(key, "version") && std::strcmp(key, "plists") && std::strcmp(key, "root") &&
            std::strcmp(key, "timeline") && std::strcmp(key, "comment"))
            r.warn("document", std::string("unknown key \"") + key + "\" ignored");
    }
    // The version may be left out; if given, it has to be 1.
    if (const Value* v = member(doc, "version")) {
        int version = 0;
        if (!r.integer(*v, "version", version, 1, 1)) return std::nullopt;
    }
    if (const Value* p = member(doc, "plists")) {
        if (!p->IsArray() || p->Size() > 64) {
            // The Reader writes the message; its false is not needed here, since parse() reports
            // failure with an empty optional.
            r.fail("plists", "must be an array of at most 64 file names");
            return std::nullopt;
        }
        for (unsigned i = 0; i < p->Size(); ++i) {
            std::string s;
            if (!r.string((*p)[i], "plists[" + std::to_string(i) + "]", s)) return std::nullopt;
            out.plists.push_back(std::move(s));
        }
    }
    // The only key the document must have. An empty object is enough for it and gives a plain Node
    // with default values.
    const Value* root = member(doc, "root");
    if (!root) return failWith("the document has no \"root\" node");
    if (!r.node(*root, "root", 0, out.root)) return std::nullopt;
    // Taken once the whole tree has been read, so it includes the root and all its descendants.
    out.nodeCount = r.nodes();
    if (const Value* t = member(doc, "timeline"))
        if (!r.timeline(*t, "timeline", out.timeline)) return std::nullopt;
    return out;
}

}  // namespace engine::ui
