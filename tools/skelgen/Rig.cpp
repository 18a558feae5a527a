/*
 * Reads a line-based text description of a skeleton into a Rig: bones, slots, skins and
 * animations. readRig starts a Parser on the top file; file splits lines into words, statement
 * acts on the first word, and timeline handles the keyframe lines. Names are checked as they are
 * met, so a bone, slot or animation must be defined before a line refers to it. Skin and animation
 * lines apply to the one opened last. The first fault stops the parse with its place in the error
 * text, and the Rig keeps what was read until then.
 */
#include "Rig.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace skelgen {

// Returns a pointer into the vector, good only until bones next grows.
const RigBone* Rig::findBone(const std::string& n) const {
    for (const auto& b : bones)
        if (b.name == n) return &b;
    return nullptr;
}

const RigSlot* Rig::findSlot(const std::string& n) const {
    for (const auto& s : slots)
        if (s.name == n) return &s;
    return nullptr;
}

// Not const, because the parser changes animations in place through the result.
RigAnimation* Rig::findAnimation(const std::string& n) {
    for (auto& a : animations)
        if (a.name == n) return &a;
    return nullptr;
}

namespace {

// Keeps the trailing slash so a file name can be appended directly: "rigs/cat.rig" gives "rigs/",
// and a bare name gives an empty string.
std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The whole word must be a number: strtof stops at the first character it cannot use, so "12px"
// ends early and is refused.
bool toFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end == s.c_str() + s.size();
}

// Keeps references to the caller's rig and error text, so both must outlive it. One parser serves
// the top file and its includes, which is how they share the rig and the current animation.
class Parser {
public:
    Parser(Rig& rig, std::string& error) : rig_(rig), error_(error) {}

    bool file(const std::string& path, int depth) {
        // The top file is depth 0, so includes may go four levels down. This also ends a file that
        // includes itself.
        if (depth > 4) return fail(path, 0, "includes nest too deep");
        std::ifstream in(path);
        if (!in) return fail(path, 0, "cannot open");
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            auto hash = line.find('#');
            // A '#' followed by a hex digit is a colour, not a comment.
            while (hash != std::string::npos && hash + 1 < line.size() &&
                   std::isxdigit(static_cast<unsigned char>(line[hash + 1])) &&
                   (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == ':'))
                hash = line.find('#', hash + 1);
            if (hash != std::string::npos) line.erase(hash);
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string s; words >> s;) w.push_back(s);
            if (w.empty()) continue;
            // An included file is read to its end inside this call, so its statements take effect
            // at the place of the include line. An animation left open there stays open for the
            // lines after it.
            if (!statement(w, path, lineNo, depth)) return false;
        }
        return true;
    }

private:
    bool fail(const std::string& path, int line, const std::string& what) {
        error_ = path + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    bool statement(const std::vector<std::string>& w, const std::string& path, int line, int depth) {
        const std::string& k = w[0];
        // The count includes the keyword itself, so need(3) asks for two values.
        auto need = [&](std::size_t n) {
            return w.size() >= n || fail(path, line, k + " needs more values");
        };
        if (k == "include") {
            if (!need(2)) return false;
            return file(folderOf(path) + w[1], depth + 1);
        }
        if (k == "svg") {
            if (!need(2)) return false;
            // Paths are relative to the file that names them, not to the top file or the working
            // folder.
            rig_.svgPath = folderOf(path) + w[1];
            return true;
        }
        if (k == "origin") {
            if (!need(3) || !toFloat(w[1], rig_.originX) || !toFloat(w[2], rig_.originY))
                return fail(path, line, "origin X Y");
            return true;
        }
        if (k == "resolution") {
            // A scale of zero or less is refused here.
            if (!need(2) || !toFloat(w[1], rig_.scale) || rig_.scale <= 0)
                return fail(path, line, "resolution N");
            return true;
        }
        if (k == "bone") {
            RigBone b;
            if (!need(5)) return false;
            b.name = w[1];
            b.parent = w[2] == "-" ? "" : w[2];
            if (!toFloat(w[3], b.x) || !toFloat(w[4], b.y))
                return fail(path, line, "bone NAME PARENT X Y [LENGTH]");
            if (w.size() > 5 && !toFloat(w[5], b.length)) return fail(path, line, "bad bone length");
            if (rig_.findBone(b.name)) return fail(path, line, "bone " + b.name + " twice");
            // Requiring the parent first rules out cycles and keeps every parent ahead of its
            // children in the vector.
            if (!b.parent.empty() && !rig_.findBone(b.parent))
                return fail(path, line, "parent " + b.parent + " not defined above");
            rig_.bones.push_back(b);
            return true;
        }
        if (k == "slot") {
            if (!need(3)) return false;
            RigSlot s;
            s.name = w[1];
            s.bone = w[2];
            // The part name is optional and defaults to the slot name: "slot hand arm hidden"
            // gives part "hand", while "slot hand arm fist hidden" gives "fist". Both start
            // hidden.
            s.part = w.size() > 3 && w[3] != "hidden" ? w[3] : w[1];
            s.hidden = std::find(w.begin() + 3, w.end(), "hidden") != w.end();
            if (!rig_.findBone(s.bone)) return fail(path, line, "slot on unknown bone " + s.bone);
            if (rig_.findSlot(s.name)) return fail(path, line, "slot " + s.name + " twice");
            rig_.slots.push_back(s);
            return true;
        }
        if (k == "skin") {
            if (!need(2)) return false;
            rig_.skins.push_back(RigSkin{w[1], {}, {}});
            // Closes the current animation, so a keyframe line after a skin is an error until anim
            // or extend opens one.
            anim_ = nullptr;
            return true;
        }
        if (k == "recolor" || k == "part") {
            if (rig_.skins.empty()) return fail(path, line, k + " outside a skin");
            RigSkin& skin = rig_.skins.back();
            if (k == "part") {
                if (!need(3)) return false;
                if (!rig_.findSlot(w[1])) return fail(path, line, "part for unknown slot " + w[1]);
                // A second line for the same slot in this skin overwrites the first.
                skin.parts[w[1]] = w[2];
                return true;
            }
            // The keyword plus whole pairs is an odd number of words: one pair makes three.
            if (w.size() % 2 != 1) return fail(path, line, "recolor takes pairs #from #to");
            for (std::size_t i = 1; i + 1 < w.size(); i += 2) skin.recolor.emplace_back(w[i], w[i + 1]);
            return true;
        }
        if (k == "anim") {
            float d;
            if (!need(3) || !toFloat(w[2], d) || d <= 0) return fail(path, line, "anim NAME DURATION");
            if (RigAnimation* old = rig_.findAnimation(w[1])) {
                *old = RigAnimation{w[1], d, {}};  // a later definition replaces an included one
                // The replacement keeps the old one's place in the list but drops all its
                // timelines.
                anim_ = old;
            } else {
                rig_.animations.push_back(RigAnimation{w[1], d, {}});
                // push_back may move the vector's elements, so the pointer is taken afresh after
                // it.
                anim_ = &rig_.animations.back();
            }
            return true;
        }
        if (k == "extend") {
            if (!need(2)) return false;
            // Nothing is cleared: the timelines that follow add to the animation or replace those
            // of the same kind and target.
            anim_ = rig_.findAnimation(w[1]);
            if (!anim_) return fail(path, line, "extend of unknown animation " + w[1]);
            return true;
        }
        if (k == "retime") {
            float d;
            if (!need(3) || !toFloat(w[2], d) || d <= 0) return fail(path, line, "retime NAME DURATION");
            RigAnimation* a = rig_.findAnimation(w[1]);
            if (!a) return fail(path, line, "retime of unknown animation " + w[1]);
            // Keys keep their relative place: going from duration 2 to 3 makes the factor 1.5, so
            // a key at 1 moves to 1.5. The old duration cannot be zero, because both anim and
            // retime refuse that.
            float f = d / a->duration;
            for (auto& tl : a->timelines)
                for (auto& key : tl.keys) key.time *= f;
            a->duration = d;
            return true;
        }
        if (k == "stretch") {
            float f;
            if (!need(3) || !toFloat(w[2], f)) return fail(path, line, "stretch NAME FACTOR");
            RigAnimation* a = rig_.findAnimation(w[1]);
            if (!a) return fail(path, line, "stretch of unknown animation " + w[1]);
            // Only movement is scaled; times, rotations and the other kinds stay as they are. A
            // negative factor mirrors the movement.
            for (auto& tl : a->timelines)
                if (tl.kind == "translate")
                    for (auto& key : tl.keys) {
                        key.x *= f;
                        key.y *= f;
                    }
            return true;
        }
        if (k == "rotate" || k == "translate" || k == "scale" || k == "color" || k == "attach") {
            return timeline(w, path, line);
        }
        return fail(path, line, "unknown statement " + k);
    }

    bool timeline(const std::vector<std::string>& w, const std::string& path, int line) {
        if (!anim_) return fail(path, line, w[0] + " outside an animation");
        if (w.size() < 3) return fail(path, line, w[0] + " TARGET KEY...");
        RigTimeline tl;
        tl.kind = w[0];
        tl.target = w[1];
        // Colours and attachments belong to slots, the other three kinds to bones, and this
        // decides where the target is looked up.
        bool slotKind = tl.kind == "color" || tl.kind == "attach";
        if (slotKind ? !rig_.findSlot(tl.target) : !rig_.findBone(tl.target))
            return fail(path, line, "unknown " + std::string(slotKind ? "slot " : "bone ") + tl.target);
        for (std::size_t i = 2; i < w.size(); ++i) {
            // Splits at the first colon: in "0.5:10,-4" the time is 0.5 and the value "10,-4",
            // which translate and scale split again at the comma.
            auto colon = w[i].find(':');
            RigKey key;
            if (colon == std::string::npos || !toFloat(w[i].substr(0, colon), key.time))
                return fail(path, line, "key " + w[i] + " is not TIME:VALUE");
            std::string v = w[i].substr(colon + 1);
            if (tl.kind == "rotate") {
                if (!toFloat(v, key.x)) return fail(path, line, "bad angle in " + w[i]);
            } else if (tl.kind == "translate" || tl.kind == "scale") {
                auto comma = v.find(',');
                if (comma == std::string::npos || !toFloat(v.substr(0, comma), key.x) ||
                    !toFloat(v.substr(comma + 1), key.y))
                    return fail(path, line, "bad x,y in " + w[i]);
            } else if (tl.kind == "color") {
                // Only the length is checked; the digits are kept as text, without a leading '#'.
                if (v.size() != 8) return fail(path, line, "colour must be rrggbbaa in " + w[i]);
                key.text = v;
            } else {
                // A dash stores an empty name, as no attachment name can be written as an empty
                // value between spaces.
                key.text = v == "-" ? "" : v;
            }
            if (key.time < 0 || key.time > anim_->duration)
                return fail(path, line, "key time outside the animation: " + w[i]);
            // Equal times pass, so two keys may share one moment; only going backwards is refused.
            if (!tl.keys.empty() && key.time < tl.keys.back().time)
                return fail(path, line, "keys out of time order");
            tl.keys.push_back(key);
        }
        // A timeline given again for the same target replaces the earlier one (for extend).
        for (auto& old : anim_->timelines)
            if (old.kind == tl.kind && old.target == tl.target) {
                // The old keys are dropped, not merged with the new ones, so a target has at most
                // one timeline of each kind.
                old = tl;
                return true;
            }
        anim_->timelines.push_back(tl);
        return true;
    }

    Rig& rig_;
    std::string& error_;
    // Null until anim or extend sets it. It points into rig_.animations, which only the anim
    // statement grows, and that statement sets it again at once.
    RigAnimation* anim_ = nullptr;
};

}  // namespace

bool readRig(const std::string& path, Rig& rig, std::string& error) {
    Parser p(rig, error);
    if (!p.file(path, 0)) return false;
    // These checks wait until every include has been read, since any of the files may supply the
    // svg line or the first bone.
    if (rig.svgPath.empty()) {
        error = path + ": no svg line";
        return false;
    }
    if (rig.bones.empty() || !rig.bones[0].parent.empty()) {
        error = path + ": the first bone must be the root (parent -)";
        return false;
    }
    return true;
}

}  // namespace skelgen
