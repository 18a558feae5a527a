#pragma once

#include <map>
#include <string>
#include <vector>

namespace skelgen {

// A rig description (.rig): the drawing, the bones at their joints, the slots in draw order, the
// skins and the animations. Coordinates of bones are points of the SVG drawing; everything else is
// in the skeleton's own units. See docs/formats.md, "Skeletons".
struct RigBone {
    std::string name, parent;  // parent empty for the root
    float x = 0, y = 0;        // joint, SVG coordinates
    float length = 0;
};

struct RigSlot {
    std::string name, bone, part;
    bool hidden = false;  // no picture in the default skin
};

struct RigSkin {
    std::string name;
    std::vector<std::pair<std::string, std::string>> recolor;  // "#rrggbb" -> "#rrggbb"
    std::map<std::string, std::string> parts;                  // slot -> part id
};

struct RigKey {
    float time = 0;
    float x = 0, y = 0;  // angle in x for rotate
    std::string text;    // colour or attachment name ("" hides)
};

struct RigTimeline {
    std::string kind;    // rotate, translate, scale, color, attach
    std::string target;  // bone or slot
    std::vector<RigKey> keys;
};

struct RigAnimation {
    std::string name;
    float duration = 0;
    std::vector<RigTimeline> timelines;
};

struct Rig {
    std::string name;
    std::string svgPath;  // resolved
    float originX = 0, originY = 0;
    float scale = 1;  // raster pixels per unit
    std::vector<RigBone> bones;
    std::vector<RigSlot> slots;
    std::vector<RigSkin> skins;
    std::vector<RigAnimation> animations;

    const RigBone* findBone(const std::string& n) const;
    const RigSlot* findSlot(const std::string& n) const;
    RigAnimation* findAnimation(const std::string& n);
};

// Reads a rig file (following `include` lines relative to the including file). False and a
// message "file:line: what" on a fault.
bool readRig(const std::string& path, Rig& rig, std::string& error);

}  // namespace skelgen
