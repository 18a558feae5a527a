/*
 * Reads a skeleton from JSON text into a SkeletonData, refusing the whole document at the first
 * fault. SkeletonJson::read checks size and nesting before parsing, then SkeletonJsonReader walks
 * the parsed tree: bones, slots, skins, animations, in that order, because slots name bones, skins
 * name slots and animations name both. Two name-to-index maps filled on the way turn those names
 * into array indices. A failed check logs through fail and returns false, which travels up through
 * readAll to read, and read then returns null.
 */
#include "engine/skeleton/SkeletonJson.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <unordered_map>

#include "engine/base/BoundedJson.h"
#include "engine/base/Log.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

using Value = rapidjson::Value;

namespace {

// The value of one hex digit in either case, so 'c' and 'C' both give 12, or -1 for other
// characters.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "rrggbb" or "rrggbbaa".
bool parseColor(std::string_view s, Color4F& out) {
    if (s.size() != 6 && s.size() != 8) return false;
    // Alpha starts at 1 and is overwritten only by a fourth pair, so six digits mean an opaque
    // colour.
    float ch[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        int hi = hexDigit(s[i * 2]), lo = hexDigit(s[i * 2 + 1]);
        if (hi < 0 || lo < 0) return false;
        // Two digits make one channel: "80" is 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    // Written only once all the digits have proved good, so a bad string leaves the caller's
    // colour as it was.
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

}  // namespace

// Named (not anonymous) so SkeletonData can befriend it; defined only here.
class SkeletonJsonReader {
public:
    SkeletonJsonReader(SkeletonData& data, const std::string& source, Atlas* atlas)
        : d_(data), src_(source), atlas_(atlas) {}

    // Returns false in all cases, so a check can log and give up in one `return fail(...)`. In the
    // attribute the format is argument 2, because a method's hidden `this` is argument 1.
    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char buf[512];
        va_list ap;
        va_start(ap, format);
        // vsnprintf cuts a message that is too long to 511 characters and a terminator, so long
        // names from the file cannot overrun the buffer.
        std::vsnprintf(buf, sizeof buf, format, ap);
        va_end(ap);
        log("Skeleton: %s: %s", src_.c_str(), buf);
        return false;
    }

    // Optional number: absent keeps `out`; present must be a finite number within bounds.
    bool number(const Value& obj, const char* key, float& out, const std::string& where) {
        auto it = obj.FindMember(key);
        if (it == obj.MemberEnd()) return true;
        if (!it->value.IsNumber()) return fail("%s.%s must be a number", where.c_str(), key);
        double v = it->value.GetDouble();
        // Tested as a double, before narrowing, so the cast to float below only sees values within
        // the bounds.
        if (!std::isfinite(v) || std::fabs(v) > SkeletonData::kMaxMagnitude)
            return fail("%s.%s is out of range", where.c_str(), key);
        out = static_cast<float>(v);
        return true;
    }

    // Reads a string that serves as a name. The length limit counts bytes, not letters, so
    // accented UTF-8 text reaches it sooner.
    bool name(const Value& v, std::string& out, const std::string& where) {
        if (!v.IsString()) return fail("%s must be a string", where.c_str());
        std::size_t n = v.GetStringLength();
        if (n == 0 || n > SkeletonData::kMaxNameLength)
            return fail("%s must be 1 to %zu characters", where.c_str(), SkeletonData::kMaxNameLength);
        out.assign(v.GetString(), n);
        // JSON can carry an escaped NUL inside a string. Refusing it keeps the name whole where
        // c_str() is used, as in the log lines.
        if (out.find('\0') != std::string::npos) return fail("%s holds a NUL character", where.c_str());
        return true;
    }

    bool memberName(const Value& obj, const char* key, std::string& out, const std::string& where,
                    bool required) {
        auto it = obj.FindMember(key);
        // An absent optional name succeeds and leaves `out` alone, so callers can put a default
        // there first. A name that is present but empty still fails in name().
        if (it == obj.MemberEnd()) return required ? fail("%s has no %s", where.c_str(), key) : true;
        return name(it->value, out, where + "." + key);
    }

    bool readAll(const Value& root) {
        if (!root.IsObject()) return fail("the document must be an object");
        auto sk = root.FindMember("skeleton");
        if (sk != root.MemberEnd()) {
            if (!sk->value.IsObject()) return fail("skeleton must be an object");
            if (!memberName(sk->value, "name", d_.name_, "skeleton", false)) return false;
        }
        // The order matters: each step looks up names gathered by the earlier ones, and && stops
        // at the first that fails.
        return readBones(root) && readSlots(root) && readSkins(root) && readAnimations(root);
    }

    bool readBones(const Value& root) {
        auto it = root.FindMember("bones");
        if (it == root.MemberEnd()) return fail("no bones");
        if (!it->value.IsArray()) return fail("bones must be an array");
        const Value& arr = it->value;
        if (arr.Size() == 0) return fail("bones is empty");
        if (arr.Size() > SkeletonData::kMaxBones) return fail("more than %zu bones", SkeletonData::kMaxBones);
        // Nesting level of each bone read so far, by bone index: 0 for a root, the parent's level
        // plus 1 for the others.
        std::vector<int> depth;
        for (rapidjson::SizeType i = 0; i < arr.Size(); ++i) {
            std::string where = "bones[" + std::to_string(i) + "]";
            const Value& b = arr[i];
            if (!b.IsObject()) return fail("%s must be an object", where.c_str());
            BoneData bone;
            if (!memberName(b, "name", bone.name, where, true)) return false;
            if (boneIndex_.count(bone.name))
                return fail("%s: bone %s is named twice", where.c_str(), bone.name.c_str());
            std::string parent;
            if (!memberName(b, "parent", parent, where, false)) return false;
            int level = 0;
            // Empty can only mean the member is absent, since memberName refuses an empty string.
            // Such a bone keeps BoneData's parent of -1 and is a root.
            if (!parent.empty()) {
                // Parents come first, so the bones form a tree and one pass in order poses them.
                auto p = boneIndex_.find(parent);
                // The bone's own name goes into the map only at the end of its turn, so a bone
                // that names itself as parent is refused here too.
                if (p == boneIndex_.end())
                    return fail("%s: parent %s is not an earlier bone", where.c_str(), parent.c_str());
                bone.parent = p->second;
                level = depth[static_cast<std::size_t>(bone.parent)] + 1;
                // Levels run from 0 to kMaxBoneDepth - 1, so with a limit of 32 a chain of 32
                // bones passes and the 33rd, at level 32, is refused.
                if (level >= SkeletonData::kMaxBoneDepth)
                    return fail("%s: bones nest deeper than %d", where.c_str(), SkeletonData::kMaxBoneDepth);
            }
            if (!number(b, "x", bone.x, where) || !number(b, "y", bone.y, where) ||
                !number(b, "rotation", bone.rotation, where) || !number(b, "scaleX", bone.scaleX, where) ||
                !number(b, "scaleY", bone.scaleY, where) || !number(b, "length", bone.length, where))
                return false;
            depth.push_back(level);
            // Index i is also the bone's place in bones_, because a turn of the loop either adds
            // one bone or ends the read. The name is copied into the map before the bone is moved
            // away below.
            boneIndex_.emplace(bone.name, static_cast<int>(i));
            d_.bones_.push_back(std::move(bone));
        }
        return true;
    }

    // Slots are optional, and their order in the file becomes their index and so the draw order.
    // The bones must have been read already, as a slot's bone name is turned into an index here.
    bool readSlots(const Value& root) {
        auto it = root.FindMember("slots");
        if (it == root.MemberEnd()) return true;
        if (!it->value.IsArray()) return fail("slots must be an array");
        const Value& arr = it->value;
        if (arr.Size() > SkeletonData::kMaxSlots) return fail("more than %zu slots", SkeletonData::kMaxSlots);
        for (rapidjson::SizeType i = 0; i < arr.Size(); ++i) {
            std::string where = "slots[" + std::to_string(i) + "]";
            const Value& s = arr[i];
            if (!s.IsObject()) return fail("%s must be an object", where.c_str());
            SlotData slot;
            if (!memberName(s, "name", slot.name, where, true)) return false;
            if (slotIndex_.count(slot.name))
                return fail("%s: slot %s is named twice", where.c_str(), slot.name.c_str());
            std::string bone;
            if (!memberName(s, "bone", bone, where, true)) return false;
            auto b = boneIndex_.find(bone);
            if (b == boneIndex_.end()) return fail("%s: no bone %s", where.c_str(), bone.c_str());
            slot.bone = b->second;
            auto att = s.FindMember("attachment");
            // An explicit null means the same as no member: nothing shown in the set-up pose. Only
            // the form of the name is checked, as the skins have not been read yet; a name that no
            // skin holds shows nothing.
            if (att != s.MemberEnd() && !att->value.IsNull() &&
                !name(att->value, slot.attachment, where + ".attachment"))
                return false;
            if (!color(s, "color", slot.color, where)) return false;
            slotIndex_.emplace(slot.name, static_cast<int>(i));
            d_.slots_.push_back(std::move(slot));
        }
        return true;
    }

    // An optional colour: when the member is absent, `out` keeps the default it came with.
    bool color(const Value& obj, const char* key, Color4F& out, const std::string& where) {
        auto it = obj.FindMember(key);
        if (it == obj.MemberEnd()) return true;
        if (!it->value.IsString() ||
            !parseColor(std::string_view(it->value.GetString(), it->value.GetStringLength()), out))
            return fail("%s.%s must be a colour \"rrggbb\" or \"rrggbbaa\"", where.c_str(), key);
        return true;
    }

    bool readSkins(const Value& root) {
        auto it = root.FindMember("skins");
        if (it == root.MemberEnd()) return true;
        if (!it->value.IsObject()) return fail("skins must be an object");
        if (it->value.MemberCount() > SkeletonData::kMaxSkins)
            return fail("more than %zu skins", SkeletonData::kMaxSkins);
        for (auto s = it->value.MemberBegin(); s != it->value.MemberEnd(); ++s) {
            SkinData skin;
            if (!name(s->name, skin.name, "skins name")) return false;
            std::string where = "skins." + skin.name;
            // A JSON object may repeat a member name and RapidJSON keeps both, so repeats have to
            // be caught by hand. The skin being read is not in the list yet, so it cannot match
            // itself.
            if (d_.findSkin(skin.name)) return fail("skin %s is named twice", skin.name.c_str());
            if (!s->value.IsObject()) return fail("%s must be an object", where.c_str());
            // One table per slot, even for slots this skin leaves out, so that SkinData::find can
            // index by slot number. This needs the final slot count, hence slots before skins.
            skin.slots.resize(d_.slots_.size());
            for (auto sl = s->value.MemberBegin(); sl != s->value.MemberEnd(); ++sl) {
                std::string slotName;
                if (!name(sl->name, slotName, where + " slot name")) return false;
                auto si = slotIndex_.find(slotName);
                if (si == slotIndex_.end()) return fail("%s: no slot %s", where.c_str(), slotName.c_str());
                std::string slotWhere = where + "." + slotName;
                if (!sl->value.IsObject()) return fail("%s must be an object", slotWhere.c_str());
                // If a slot name is repeated within the skin, both objects fill this same table,
                // and only a repeated attachment name is an error.
                auto& table = skin.slots[static_cast<std::size_t>(si->second)];
                for (auto a = sl->value.MemberBegin(); a != sl->value.MemberEnd(); ++a) {
                    RegionAttachment att;
                    if (!name(a->name, att.name, slotWhere + " attachment name")) return false;
                    if (!attachment(a->value, att, slotWhere + "." + att.name)) return false;
                    // The pair's key is copied before the attachment, name included, is moved into
                    // its value. After a refusal `att` may have been emptied already, so the
                    // message names the slot instead.
                    if (!table.emplace(att.name, std::move(att)).second)
                        return fail("%s: an attachment is named twice", slotWhere.c_str());
                }
            }
            d_.skins_.push_back(std::move(skin));
        }
        // Kept as an index, which stays good however the vector moved while it grew. Names are
        // unique, so at most one skin matches; with none, defaultSkin_ stays -1.
        for (std::size_t i = 0; i < d_.skins_.size(); ++i)
            if (d_.skins_[i].name == "default") d_.defaultSkin_ = static_cast<int>(i);
        return true;
    }

    // Fills an attachment whose name the caller has already set. Region, size and numbers must be
    // in place before placeQuad, which works the corners out from them.
    bool attachment(const Value& v, RegionAttachment& att, const std::string& where) {
        if (!v.IsObject()) return fail("%s must be an object", where.c_str());
        auto type = v.FindMember("type");
        if (type != v.MemberEnd() &&
            !(type->value.IsString() && std::string_view(type->value.GetString()) == "region"))
            return fail("%s: only region attachments are supported", where.c_str());
        // The picture is looked up under the attachment's own name unless "region" gives another,
        // so several attachments can show one region.
        att.regionName = att.name;
        if (!memberName(v, "region", att.regionName, where, false)) return false;
        // A pointer into the atlas, good only while the atlas lives; the skeleton data holds a
        // reference to it for that reason.
        att.region = atlas_->findRegion(att.regionName);
        if (!att.region)
            return fail("%s: region %s is not in the atlas", where.c_str(), att.regionName.c_str());
        // The untrimmed picture size is the default; "width" and "height" replace it when present.
        att.width = static_cast<float>(att.region->originalWidth);
        att.height = static_cast<float>(att.region->originalHeight);
        if (!number(v, "x", att.x, where) || !number(v, "y", att.y, where) ||
            !number(v, "rotation", att.rotation, where) || !number(v, "scaleX", att.scaleX, where) ||
            !number(v, "scaleY", att.scaleY, where) || !number(v, "width", att.width, where) ||
            !number(v, "height", att.height, where))
            return false;
        // Mirroring is done with a negative scaleX or scaleY, which passes, not with a negative
        // size.
        if (att.width <= 0 || att.height <= 0)
            return fail("%s: width and height must be positive", where.c_str());
        att.texture = atlas_->textureOf(*att.region);
        placeQuad(att);
        return true;
    }

    // The trimmed picture's rectangle inside the attachment's full width x height, then the
    // attachment's own transform, gives the four corners in bone space.
    static void placeQuad(RegionAttachment& att) {
        const AtlasRegion& r = *att.region;
        // Attachment units per picture pixel: a picture 100 wide shown at width 50 gives 0.5.
        float sx = att.width / static_cast<float>(r.originalWidth);
        float sy = att.height / static_cast<float>(r.originalHeight);
        // The full rectangle is centred on the origin, and the offset moves in from its left and
        // bottom edges. With width 50, sx 0.5 and offsetX 10, left is -25 + 5 = -20; a trimmed
        // width of 60 then puts right at -20 + 30 = 10.
        float left = -att.width * 0.5f + static_cast<float>(r.offsetX) * sx;
        float bottom = -att.height * 0.5f + static_cast<float>(r.offsetY) * sy;
        float right = left + static_cast<float>(r.width) * sx;
        float top = bottom + static_cast<float>(r.height) * sy;
        float rad = degreesToRadians(att.rotation);
        float c = std::cos(rad), s = std::sin(rad);
        // Scales first, then turns, then shifts to (x, y). At 90 degrees with scaleX 2 the first
        // two values are 0 and 2: the picture's x axis points up and is twice as long.
        AffineTransform m{c * att.scaleX, s * att.scaleX, -s * att.scaleY, c * att.scaleY, att.x, att.y};
        att.corners[0] = m.apply({left, bottom});
        att.corners[1] = m.apply({right, bottom});
        att.corners[2] = m.apply({left, top});
        att.corners[3] = m.apply({right, top});
        float* uv = att.uvs;
        if (!r.rotate) {
            // Pairs follow the order of `corners`. The bottom corners take v2 and the top ones v,
            // since v grows downwards in the picture while y grows upwards in bone space.
            float q[8] = {r.u, r.v2, r.u2, r.v2, r.u, r.v, r.u2, r.v};
            std::copy(q, q + 8, uv);
        } else {
            // Stored turned 90 degrees clockwise: the picture's bottom-left sits at the packed
            // rectangle's top-left, its top-left at the packed top-right.
            float q[8] = {r.u, r.v, r.u, r.v2, r.u2, r.v, r.u2, r.v2};
            std::copy(q, q + 8, uv);
        }
    }

    // Reads one timeline of any key type: this method checks the array, the times and their order,
    // and `fill` reads what is particular to the key. An absent timeline succeeds and leaves `out`
    // empty, while an empty array is an error. `end` is raised to the last key's time and is not
    // lowered, so one variable can be passed through several timelines.
    template <class Key, class Fill>
    bool keys(const Value& obj, const char* key, std::vector<Key>& out, const std::string& where, float& end,
              Fill fill) {
        auto it = obj.FindMember(key);
        if (it == obj.MemberEnd()) return true;
        std::string w = where + "." + key;
        if (!it->value.IsArray()) return fail("%s must be an array", w.c_str());
        const Value& arr = it->value;
        if (arr.Size() == 0) return fail("%s has no keys", w.c_str());
        if (arr.Size() > SkeletonData::kMaxKeysPerTimeline)
            return fail("%s has more than %zu keys", w.c_str(), SkeletonData::kMaxKeysPerTimeline);
        out.reserve(arr.Size());
        float last = 0;
        for (rapidjson::SizeType i = 0; i < arr.Size(); ++i) {
            std::string kw = w + "[" + std::to_string(i) + "]";
            const Value& k = arr[i];
            if (!k.IsObject()) return fail("%s must be an object", kw.c_str());
            Key item;
            auto t = k.FindMember("time");
            if (t == k.MemberEnd()) return fail("%s has no time", kw.c_str());
            // number() takes an absent member as success, which is why a missing time is caught
            // separately just before.
            if (!number(k, "time", item.time, kw)) return false;
            if (item.time < 0 || item.time > SkeletonData::kMaxDuration)
                return fail("%s.time must be 0 to %g", kw.c_str(),
                            static_cast<double>(SkeletonData::kMaxDuration));
            // Equal times are allowed, so 0, 0.5, 0.5, 1.2 passes and 0, 0.5, 0.4 does not.
            if (i > 0 && item.time < last) return fail("%s: keys must be in time order", kw.c_str());
            last = item.time;
            // Values missing from the key keep the defaults of the Key type, because number() and
            // color() leave them alone.
            if (!fill(k, item, kw)) return false;
            out.push_back(std::move(item));
        }
        // The keys are in order, so the last one is the latest. With `end` at 0.9, a timeline
        // ending at 1.2 raises it to 1.2, and one ending at 0.8 after that changes nothing.
        if (last > end) end = last;
        return true;
    }

    bool readAnimations(const Value& root) {
        auto it = root.FindMember("animations");
        if (it == root.MemberEnd()) return true;
        if (!it->value.IsObject()) return fail("animations must be an object");
        if (it->value.MemberCount() > SkeletonData::kMaxAnimations)
            return fail("more than %zu animations", SkeletonData::kMaxAnimations);
        for (auto a = it->value.MemberBegin(); a != it->value.MemberEnd(); ++a) {
            AnimationData anim;
            if (!name(a->name, anim.name, "animations name")) return false;
            // As with skins, the object may repeat a member, and the animation being read is not
            // in the list yet.
            if (d_.findAnimation(anim.name)) return fail("animation %s is named twice", anim.name.c_str());
            std::string where = "animations." + anim.name;
            if (!a->value.IsObject()) return fail("%s must be an object", where.c_str());
            if (!animation(a->value, anim, where)) return false;
            d_.animations_.push_back(std::move(anim));
        }
        return true;
    }

    // Reads the bone timelines, then the slot timelines, and settles the duration last, because it
    // depends on the latest key of them all.
    bool animation(const Value& v, AnimationData& anim, const std::string& where) {
        // Shared by all the timelines below; stays 0 for an animation without keys.
        float lastKey = 0;
        auto bones = v.FindMember("bones");
        if (bones != v.MemberEnd()) {
            if (!bones->value.IsObject()) return fail("%s.bones must be an object", where.c_str());
            for (auto b = bones->value.MemberBegin(); b != bones->value.MemberEnd(); ++b) {
                std::string boneName;
                if (!name(b->name, boneName, where + ".bones name")) return false;
                auto bi = boneIndex_.find(boneName);
                if (bi == boneIndex_.end()) return fail("%s: no bone %s", where.c_str(), boneName.c_str());
                std::string bw = where + ".bones." + boneName;
                if (!b->value.IsObject()) return fail("%s must be an object", bw.c_str());
                // Catches a bone that appears twice in the object, so that a bone has at most one
                // timeline entry per animation.
                for (const auto& tl : anim.bones)
                    if (tl.bone == bi->second) return fail("%s is keyed twice", bw.c_str());
                BoneTimeline tl;
                tl.bone = bi->second;
                // The three timelines are read in turn into the same entry, and && skips the rest
                // once one has failed. A bone with none of them still gets an entry, with empty
                // key lists.
                bool ok = keys(b->value, "rotate", tl.rotate, bw, lastKey,
                               [&](const Value& k, RotateKey& key, const std::string& kw) {
                                   return number(k, "angle", key.angle, kw);
                               }) &&
                          keys(b->value, "translate", tl.translate, bw, lastKey,
                               [&](const Value& k, TranslateKey& key, const std::string& kw) {
                                   return number(k, "x", key.x, kw) && number(k, "y", key.y, kw);
                               }) &&
                          keys(b->value, "scale", tl.scale, bw, lastKey,
                               [&](const Value& k, ScaleKey& key, const std::string& kw) {
                                   return number(k, "x", key.x, kw) && number(k, "y", key.y, kw);
                               });
                if (!ok) return false;
                anim.bones.push_back(std::move(tl));
            }
        }
        auto slots = v.FindMember("slots");
        if (slots != v.MemberEnd()) {
            if (!slots->value.IsObject()) return fail("%s.slots must be an object", where.c_str());
            for (auto s = slots->value.MemberBegin(); s != slots->value.MemberEnd(); ++s) {
                std::string slotName;
                if (!name(s->name, slotName, where + ".slots name")) return false;
                auto si = slotIndex_.find(slotName);
                if (si == slotIndex_.end()) return fail("%s: no slot %s", where.c_str(), slotName.c_str());
                std::string sw = where + ".slots." + slotName;
                if (!s->value.IsObject()) return fail("%s must be an object", sw.c_str());
                for (const auto& tl : anim.slots)
                    if (tl.slot == si->second) return fail("%s is keyed twice", sw.c_str());
                SlotTimeline tl;
                tl.slot = si->second;
                bool ok = keys(s->value, "color", tl.color, sw, lastKey,
                               [&](const Value& k, ColorKey& key, const std::string& kw) {
                                   // Checked here because color() would accept a key without the
                                   // member and quietly keep the default colour.
                                   if (k.FindMember("color") == k.MemberEnd())
                                       return fail("%s has no color", kw.c_str());
                                   return color(k, "color", key.color, kw);
                               }) &&
                          keys(s->value, "attachment", tl.attachment, sw, lastKey,
                               [&](const Value& k, AttachmentKey& key, const std::string& kw) {
                                   auto n = k.FindMember("name");
                                   if (n == k.MemberEnd()) return fail("%s has no name", kw.c_str());
                                   // The key's name stays as AttachmentKey made it. For a name
                                   // that is given, only its form is checked, not whether a skin
                                   // holds it.
                                   if (n->value.IsNull()) return true;  // hides the slot
                                   return name(n->value, key.name, kw + ".name");
                               });
                if (!ok) return false;
                anim.slots.push_back(std::move(tl));
            }
        }
        // The last key's time is the default length, and "duration" may only lengthen it: with
        // keys up to 1.2, a duration of 2 is accepted and 1.0 is refused.
        anim.duration = lastKey;
        if (!number(v, "duration", anim.duration, where)) return false;
        if (anim.duration < lastKey || anim.duration > SkeletonData::kMaxDuration)
            return fail("%s.duration must cover its keys and be at most %g s", where.c_str(),
                        static_cast<double>(SkeletonData::kMaxDuration));
        return true;
    }

private:
    SkeletonData& d_;
    // A reference, not a copy: the source name must outlive the reader, as it does in
    // SkeletonJson::read.
    const std::string& src_;
    Atlas* atlas_;
    // Bone and slot names to their places in d_. They live only as long as the reader; the
    // finished data searches its vectors instead.
    std::unordered_map<std::string, int> boneIndex_;
    std::unordered_map<std::string, int> slotIndex_;
};

SkeletonData* SkeletonJson::read(std::string_view json, Atlas* atlas, const std::string& sourceName) {
    if (!atlas) {
        log("Skeleton: %s: no atlas", sourceName.c_str());
        return nullptr;
    }
    if (json.size() > SkeletonData::kMaxBytes) {
        log("Skeleton: %s: larger than %zu bytes", sourceName.c_str(), SkeletonData::kMaxBytes);
        return nullptr;
    }
    // Measured on the raw text, so text nested too deeply is turned away before a tree is built
    // from it. A depth of exactly kMaxNesting still passes.
    if (bounded_json::nestingDepth(json) > kMaxNesting) {
        log("Skeleton: %s: nested deeper than %d", sourceName.c_str(), kMaxNesting);
        return nullptr;
    }
    rapidjson::Document doc;
    // The iterative flag makes RapidJSON keep its own stack instead of recursing, so nesting does
    // not use up the call stack. The length is passed because a string_view need not end in a NUL.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (doc.HasParseError()) {
        log("Skeleton: %s: JSON error at byte %zu: %s", sourceName.c_str(), doc.GetErrorOffset(),
            rapidjson::GetParseError_En(doc.GetParseError()));
        return nullptr;
    }
    RefPtr<SkeletonData> data = createRef<SkeletonData>();
    if (!data) return nullptr;
    // Takes the reference that keeps the atlas alive for the region and texture pointers the
    // attachments are about to store.
    data->atlas_ = atlas;
    SkeletonJsonReader reader(*data, sourceName, atlas);
    // A failure part of the way leaves `data` half filled, and it is not handed out.
    if (!reader.readAll(doc)) return nullptr;
    // "skeleton.name" is optional; the source name stands in for it, so later log lines can still
    // say which skeleton they mean.
    if (data->name_.empty()) data->name_ = sourceName;
    return data.get();
}

}  // namespace engine
