/*
 * Draws a contact sheet, one row per skeleton and one column per pose, and saves it as PNG.
 * renderSheet adds up the row heights first, because the size of the offscreen renderer is fixed
 * when it is made, then fills the cells from the top row down. Each cell loads its own node, plays
 * it to the wanted moment and draws ground line, hit box and figure in that order. The pixels are
 * read back only after the frame has ended.
 */
#include "SheetRenderer.h"

#include <SDL.h>

#include <algorithm>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace skelgen {

namespace {

constexpr float kCellW = 300, kFloor = 24;
// The fallen pose lies to the right of its feet, so its column is wider and starts it further left.
constexpr float kFallColumn = 1.7f;

// A row grows with its scaled hit box but does not drop below 220: a box 200 high at scale 1 gives
// 200 * 1.12 + 50 = 274, one 100 high gives 162 and so gets 220.
float rowHeight(const SheetRow& row) {
    return std::max(220.0f, row.boxHeight * row.scale * 1.12f + 50);
}
float columnX(int c) {
    return kCellW * static_cast<float>(c);
}

struct Pose {
    const char* animation;  // null: the set-up pose
    float time;
    bool loop;
};
// The last entry gets the wide column, chosen by its index and not by its name, so the fallen pose
// has to stay at the end.
constexpr Pose kPoses[] = {{nullptr, 0, false},     {"walk", 0.1f, true},   {"walk", 0.5f, true},
                           {"attack", 0.35f, true}, {"attack", 0.5f, true}, {"fall", 3, false}};

void frame(engine::Renderer& r, float x, float y, float w, float h, engine::Color4B c) {
    const float t = 2;
    float rects[4][4] = {{x, y, w, t}, {x, y + h - t, w, t}, {x, y, t, h}, {x + w - t, y, t, h}};
    for (auto& q : rects) {
        engine::Vertex v[4] = {{q[0], q[1], c, 0, 0},
                               {q[0] + q[2], q[1], c, 0, 0},
                               {q[0], q[1] + q[3], c, 0, 0},
                               {q[0] + q[2], q[1] + q[3], c, 0, 0}};
        r.drawQuads(nullptr, v, 1, engine::BlendMode::Normal);
    }
}

}  // namespace

bool renderSheet(const std::vector<SheetRow>& rows, const std::string& pngPath, std::string& error) {
    const int cols = static_cast<int>(std::size(kPoses));
    float total = 0;
    for (const auto& row : rows) total += rowHeight(row);
    const int width = static_cast<int>(kCellW * (static_cast<float>(cols - 1) + kFallColumn));
    const int height = static_cast<int>(total);
    engine::OffscreenRenderer renderer(width, height);
    if (!renderer.isValid()) {
        error = "no offscreen renderer";
        return false;
    }
    renderer.setDesignSize(engine::Size(static_cast<float>(width), static_cast<float>(height)));
    renderer.beginFrame(engine::Color4B{222, 196, 140, 255});
    float top = static_cast<float>(height);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const SheetRow& row = rows[r];
        top -= rowHeight(row);
        float baseY = top + kFloor;
        for (int c = 0; c < cols; ++c) {
            // A new node for each cell keeps the pose and time of one column out of the next.
            engine::RefPtr<engine::SkeletonAnimation> node =
                engine::SkeletonAnimation::createWithStem(row.name, 1);
            if (!node) {
                error = "cannot load " + row.name;
                return false;
            }
            if (!row.skin.empty() && !node->setSkin(row.skin)) {
                error = row.name + " has no skin " + row.skin;
                return false;
            }
            const Pose& p = kPoses[c];
            if (p.animation) {
                // A skeleton without the enemy animations (the spirit) shows its own first one instead.
                std::string anim = p.animation;
                const auto& all = node->getSkeleton().getData()->getAnimations();
                if (!node->hasAnimation(anim) && !all.empty()) anim = all.front().name;
                // An animation taken in place of the wanted one is looped whatever the table says;
                // only the wanted one follows p.loop.
                if (!node->setAnimation(0, anim, p.loop || anim != p.animation)) {
                    error = row.name + " has no animation " + p.animation;
                    return false;
                }
                // Small steps, as the game plays it, so completions and queues behave as in a battle.
                for (float t = 0; t < p.time; t += 1.0f / 60) node->update(std::min(1.0f / 60, p.time - t));
            }
            bool last = c == cols - 1;
            float cellW = last ? kCellW * kFallColumn : kCellW;
            // An ordinary figure stands 135 into its 300 wide cell; the fallen one stands 61.2
            // into its 510.
            float cx = columnX(c) + cellW * (last ? 0.12f : 0.45f);
            node->setScale(row.scale);
            node->setPosition(cx, baseY);
            // Ground line and the hit box the game uses for this enemy.
            frame(renderer, columnX(c), baseY - 2, cellW, 2, engine::Color4B{120, 80, 40, 255});
            if (row.boxWidth > 0)
                frame(renderer, cx - row.boxWidth * row.scale * 0.5f, baseY, row.boxWidth * row.scale,
                      row.boxHeight * row.scale, engine::Color4B{40, 90, 200, 160});
            // Drawn last so that the figure lies over the lines.
            node->visit(&renderer, engine::AffineTransform::identity());
        }
    }
    renderer.endFrame();
    SDL_Surface* shot = renderer.readPixels();
    bool ok = engine::savePng(shot, pngPath);
    if (shot) SDL_FreeSurface(shot);
    // By now the cells' RefPtrs are gone, and the renderer still exists while the pool lets go of
    // its objects.
    engine::AutoreleasePool::getInstance().clear();
    if (!ok) error = "cannot write " + pngPath;
    return ok;
}

}  // namespace skelgen
