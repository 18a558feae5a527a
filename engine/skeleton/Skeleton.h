#pragma once

#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

// A bone's present local pose and, as of the last updateWorldTransform, its transform to skeleton
// space.
struct Bone {
    const BoneData* data = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    AffineTransform world;
};

// A slot's present colour and attachment. `attachmentName` points into the skeleton data (set-up
// pose, attachment keys or skin tables), so switching skins can find the same-named picture again.
struct Slot {
    const SlotData* data = nullptr;
    Color4F color;
    const std::string* attachmentName = nullptr;
    const RegionAttachment* attachment = nullptr;
};

// One posable instance of shared skeleton data: the state a node animates and draws. It allocates
// only when it is made; posing and filling vertices reuse its buffers.
class Skeleton {
public:
    explicit Skeleton(SkeletonData* data);

    SkeletonData* getData() const { return data_.get(); }
    std::vector<Bone>& getBones() { return bones_; }
    const std::vector<Bone>& getBones() const { return bones_; }
    std::vector<Slot>& getSlots() { return slots_; }
    const std::vector<Slot>& getSlots() const { return slots_; }
    Bone* findBone(const std::string& name);
    Slot* findSlot(const std::string& name);

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();

    // Uniform scale of the whole skeleton (the scale it was loaded at).
    void setScale(float s) { scale_ = s; }
    float getScale() const { return scale_; }
    // Brings every bone's world transform up to date with the local poses. Nothing does this by
    // itself: whoever draws or reads the world transforms calls it first. A bone whose rotation
    // and scale did not change since keeps its cosine and sine; one that did not move at all,
    // under a parent that did not either, keeps its world transform.
    void updateWorldTransform();

    // A named skin first, then the default skin, resolves attachment names. Empty name: the default
    // skin alone. False (nothing changed) for an unknown skin.
    bool setSkin(const std::string& name);
    const SkinData* getSkin() const { return skin_; }
    const RegionAttachment* getAttachment(int slot, const std::string& name) const;
    // Shows the named attachment in the slot (empty name: none). False for an unknown slot or name.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);
    // For timelines: `name` must outlive the skeleton (it lives in the data).
    void setSlotAttachment(Slot& slot, const std::string* name);

    // Writes 4 vertices per visible attachment, in draw order, transformed by `world` and coloured
    // by `tint` times each slot's colour. `textures` gets each quad's texture. Returns the quads
    // written (at most getMaxQuads()).
    int fillVertices(const AffineTransform& world, Color4F tint, Vertex* out, Texture2D** textures) const;
    int getMaxQuads() const { return static_cast<int>(slots_.size()); }
    // Box of the visible attachments in skeleton space (after updateWorldTransform).
    Rect getBounds() const;

private:
    // The local pose a bone's matrix was last made from, and that matrix.
    struct LocalPose {
        float x = 0, y = 0, rotation = 0, scaleX = 0, scaleY = 0;
        AffineTransform matrix;
        bool made = false;
    };

    RefPtr<SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<LocalPose> local_;
    std::vector<char> worldMoved_;  // per bone, in the update under way
    float worldScale_ = 0;          // the scale the roots' world transforms were made with
    std::vector<Slot> slots_;
    const SkinData* skin_ = nullptr;
    float scale_ = 1;
};

}  // namespace engine
