/*
 * Poses one instance of shared skeleton data and turns it into quads. The constructor sizes the
 * bone and slot arrays to the data and points their elements back into it; later calls change
 * local poses, colours and attachments. updateWorldTransform chains the local poses into world
 * matrices, which fillVertices and getBounds read without refreshing, so a pose change needs that
 * update before either. Slots hold an attachment both by name and by resolved pointer, and
 * setSlotAttachment sets the two together.
 */
#include "engine/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace {

std::uint8_t toByte(float f) {
    // Clamping first keeps a product above 1 from wrapping round in the byte. Rounding makes 0.5
    // give 128, not 127.
    f = std::clamp(f, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(std::lround(f * 255.0f));
}

}  // namespace

Skeleton::Skeleton(SkeletonData* data) : data_(data) {
    bones_.resize(data->getBones().size());
    for (std::size_t i = 0; i < bones_.size(); ++i) bones_[i].data = &data->getBones()[i];
    local_.resize(bones_.size());
    worldMoved_.resize(bones_.size());
    slots_.resize(data->getSlots().size());
    for (std::size_t i = 0; i < slots_.size(); ++i) slots_[i].data = &data->getSlots()[i];
    // The skin is still null here, so set-up attachments resolve through the default skin alone.
    // The slots must be filled first, since resolving a name needs the slot's index.
    setToSetupPose();
    updateWorldTransform();
}

Bone* Skeleton::findBone(const std::string& name) {
    int i = data_->findBone(name);
    return i < 0 ? nullptr : &bones_[static_cast<std::size_t>(i)];
}

Slot* Skeleton::findSlot(const std::string& name) {
    int i = data_->findSlot(name);
    return i < 0 ? nullptr : &slots_[static_cast<std::size_t>(i)];
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (auto& b : bones_) {
        b.x = b.data->x;
        b.y = b.data->y;
        b.rotation = b.data->rotation;
        b.scaleX = b.data->scaleX;
        b.scaleY = b.data->scaleY;
    }
}

void Skeleton::setSlotsToSetupPose() {
    for (auto& s : slots_) {
        s.color = s.data->color;
        setSlotAttachment(s, s.data->attachment.empty() ? nullptr : &s.data->attachment);
    }
}

void Skeleton::updateWorldTransform() {
    const AffineTransform rootParent{scale_, 0, 0, scale_, 0, 0};
    // A new skeleton scale reaches the roots through this flag and their descendants through
    // worldMoved_, though no local pose has changed.
    const bool rootMoved = scale_ != worldScale_;
    worldScale_ = scale_;
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        LocalPose& pose = local_[i];
        bool moved = !pose.made;
        if (!pose.made || b.rotation != pose.rotation || b.scaleX != pose.scaleX || b.scaleY != pose.scaleY) {
            float rad = degreesToRadians(b.rotation);
            float c = std::cos(rad), s = std::sin(rad);
            pose.matrix.a = c * b.scaleX;
            pose.matrix.b = s * b.scaleX;
            pose.matrix.c = -s * b.scaleY;
            pose.matrix.d = c * b.scaleY;
            pose.rotation = b.rotation;
            pose.scaleX = b.scaleX;
            pose.scaleY = b.scaleY;
            moved = true;
        }
        if (!pose.made || b.x != pose.x || b.y != pose.y) {
            pose.matrix.tx = pose.x = b.x;
            pose.matrix.ty = pose.y = b.y;
            moved = true;
        }
        // Set only after both tests, as the position test also needs to know that this is the
        // bone's first pass.
        pose.made = true;
        const int parent = b.data->parent;
        // Parents sit at lower indices, so the parent's entry was written earlier in this same
        // pass. If bone 0 turns, bone 1 under it counts as moved, and so does bone 2 under bone 1.
        moved = moved || (parent < 0 ? rootMoved : worldMoved_[static_cast<std::size_t>(parent)] != 0);
        worldMoved_[i] = moved;
        if (!moved) continue;
        b.world = (parent < 0 ? rootParent : bones_[static_cast<std::size_t>(parent)].world) * pose.matrix;
    }
}

bool Skeleton::setSkin(const std::string& name) {
    const SkinData* skin = nullptr;
    if (!name.empty()) {
        skin = data_->findSkin(name);
        if (!skin) {
            log("Skeleton: %s has no skin %s", data_->getName().c_str(), name.c_str());
            return false;
        }
    }
    // Must be set before the slots are resolved again, because getAttachment reads it. A name
    // found in neither skin blanks its slot but stays remembered, so a later skin can bring the
    // picture back.
    skin_ = skin;
    // Same attachment names, the new skin's pictures.
    for (auto& s : slots_) setSlotAttachment(s, s.attachmentName);
    return true;
}

const RegionAttachment* Skeleton::getAttachment(int slot, const std::string& name) const {
    if (skin_)
        if (const RegionAttachment* a = skin_->find(slot, name)) return a;
    if (const SkinData* d = data_->getDefaultSkin()) return d->find(slot, name);
    return nullptr;
}

void Skeleton::setSlotAttachment(Slot& slot, const std::string* name) {
    slot.attachmentName = name;
    slot.attachment = nullptr;
    // The slot's index comes from its address, so `slot` must be an element of slots_, not a copy.
    if (name && !name->empty())
        slot.attachment = getAttachment(static_cast<int>(&slot - slots_.data()), *name);
}

bool Skeleton::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    int index = data_->findSlot(slotName);
    if (index < 0) {
        log("Skeleton: %s has no slot %s", data_->getName().c_str(), slotName.c_str());
        return false;
    }
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    if (attachmentName.empty()) {
        setSlotAttachment(slot, nullptr);
        return true;
    }
    const RegionAttachment* a = getAttachment(index, attachmentName);
    if (!a) {
        log("Skeleton: %s has no attachment %s in slot %s", data_->getName().c_str(), attachmentName.c_str(),
            slotName.c_str());
        return false;
    }
    // The slot keeps this pointer, so it gets the skin table's own string rather than the
    // caller's, which may be a temporary.
    setSlotAttachment(slot, &a->name);
    return true;
}

int Skeleton::fillVertices(const AffineTransform& world, Color4F tint, Vertex* out,
                           Texture2D** textures) const {
    int quads = 0;
    for (const auto& s : slots_) {
        const RegionAttachment* a = s.attachment;
        if (!a) continue;
        Color4B color{toByte(tint.r * s.color.r), toByte(tint.g * s.color.g), toByte(tint.b * s.color.b),
                      toByte(tint.a * s.color.a)};
        // Tested on the rounded byte, so an alpha below about 0.002 counts as hidden. Skipped
        // slots leave no gap in the output.
        if (color.a == 0) continue;
        AffineTransform m = world * bones_[static_cast<std::size_t>(s.data->bone)].world;
        Vertex* v = out + quads * 4;
        for (int i = 0; i < 4; ++i) {
            Vec2 p = m.apply(a->corners[i]);
            v[i] = Vertex{p.x, p.y, color, a->uvs[i * 2], a->uvs[i * 2 + 1]};
        }
        textures[quads] = a->texture;
        ++quads;
    }
    return quads;
}

Rect Skeleton::getBounds() const {
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const auto& s : slots_) {
        if (!s.attachment) continue;
        const AffineTransform& m = bones_[static_cast<std::size_t>(s.data->bone)].world;
        for (const Vec2& c : s.attachment->corners) {
            Vec2 p = m.apply(c);
            // The first corner seeds the box; starting from the zeros would stretch it to the
            // skeleton's origin. Slots with zero alpha count here, though fillVertices leaves them
            // out.
            if (!any) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                any = true;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    return any ? Rect{minX, minY, maxX - minX, maxY - minY} : Rect{};
}

}  // namespace engine
