#include "engine/testing/TextContrast.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// A pixel belongs to the text when some channel moved by more than this (the rest is rounding).
constexpr int kChangedBy = 12;
// Fewer changed pixels than this is not a text anyone can read.
constexpr int kFewestPixels = 24;

float channel(std::uint8_t v) {
    const float c = static_cast<float>(v) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

const std::uint8_t* pixelAt(const SDL_Surface* s, int x, int y) {
    return static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
}

float luminanceAt(const SDL_Surface* s, int x, int y) {
    Uint8 r, g, b, a;
    Uint32 value;
    std::memcpy(&value, pixelAt(s, x, y), sizeof value);
    SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
    return relativeLuminance(r, g, b);
}

bool changed(const SDL_Surface* a, const SDL_Surface* b, int x, int y) {
    const std::uint8_t* p = pixelAt(a, x, y);
    const std::uint8_t* q = pixelAt(b, x, y);
    for (int i = 0; i < 3; ++i)
        if (std::abs(static_cast<int>(p[i]) - static_cast<int>(q[i])) > kChangedBy) return true;
    return false;
}

float percentile(std::vector<float>& v, float share) {
    const std::size_t i =
        std::min(v.size() - 1, static_cast<std::size_t>(share * static_cast<float>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
    return v[i];
}

// One text as the screen shows it: the node to hide, where it is and what it says.
struct Part {
    Node* hide = nullptr;  // the text's node, drawn alone under `parentWorld`
    AffineTransform parentWorld;
    Rect box;  // in design points, origin bottom-left
    std::string text;
    std::string where;
};

bool shows(const Node* n) {
    return n->isVisible() && n->getDisplayedOpacity() > 0;
}

void collect(Node* n, const AffineTransform& parentWorld, const std::string& path, const Node* within,
             bool inside, std::vector<Part>& out) {
    if (!shows(n)) return;
    inside = inside || n == within;
    const AffineTransform world = parentWorld * n->getNodeToParentTransform();
    const std::string where = path.empty() ? n->getName() : path + "/" + n->getName();
    const Rect own{0, 0, n->getContentSize().width, n->getContentSize().height};
    if (!inside) {
    } else if (auto* label = dynamic_cast<Label*>(n); label && !label->getString().empty()) {
        out.push_back({label, parentWorld, world.applyToRect(own), label->getString(), where});
    } else if (auto* text = dynamic_cast<ui::Text*>(n); text && !text->getString().empty()) {
        out.push_back({text, parentWorld, world.applyToRect(own), text->getString(), where});
    } else if (auto* button = dynamic_cast<ui::Button*>(n)) {
        Label* title = button->getTitleLabel();
        if (title && title->isVisible() && !title->getString().empty())
            out.push_back({title, world, world.applyToRect(title->getBoundingBox()), title->getString(),
                           where + "/title"});
    }
    for (Node* child : n->getChildren()) collect(child, world, where, within, inside, out);
}

// One text by itself over a clear of one colour.
SDL_Surface* drawAlone(OffscreenRenderer& off, const Part& part, Color4B clear) {
    off.setDesignSize(Director::getInstance()->getWinSize());
    off.beginFrame(clear);
    part.hide->visit(&off, part.parentWorld);
    off.endFrame();
    return off.readPixels();
}

SDL_Surface* drawFrame(OffscreenRenderer& off) {
    auto* d = Director::getInstance();
    Renderer* before = d->getRenderer();
    d->setRenderer(&off);
    d->drawScene();
    d->setRenderer(before);
    return off.readPixels();
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Picture = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

float relativeLuminance(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0.2126f * channel(r) + 0.7152f * channel(g) + 0.0722f * channel(b);
}

float contrastRatio(float a, float b) {
    const float hi = std::max(a, b), lo = std::min(a, b);
    return (hi + 0.05f) / (lo + 0.05f);
}

std::optional<TextContrastReading> measureText(const TextPictures& p, const Rect& box) {
    const SDL_Surface* all[] = {p.with, p.without, p.aloneOnBlack, p.aloneOnWhite};
    for (const SDL_Surface* s : all)
        if (!s || s->w != p.with->w || s->h != p.with->h) return std::nullopt;
    const int x0 = std::max(0, static_cast<int>(std::floor(box.getMinX())));
    const int y0 = std::max(0, static_cast<int>(std::floor(box.getMinY())));
    const int x1 = std::min(p.with->w, static_cast<int>(std::ceil(box.getMaxX())));
    const int y1 = std::min(p.with->h, static_cast<int>(std::ceil(box.getMaxY())));
    // How much of each pixel the text covers, from the two pictures of it alone: over black it
    // shows its colour times its cover, over white that plus the white it leaves uncovered.
    auto coverage = [&](int x, int y) {
        const std::uint8_t* black = pixelAt(p.aloneOnBlack, x, y);
        const std::uint8_t* white = pixelAt(p.aloneOnWhite, x, y);
        int left = 0;
        for (int i = 0; i < 3; ++i) left += static_cast<int>(white[i]) - static_cast<int>(black[i]);
        return 1.0f - static_cast<float>(left) / (3 * 255.0f);
    };
    // Something drawn over the text hides a pixel when the frame shows there just what lies behind
    // the text, though the text would have changed it. (A text that hardly differs from the
    // background still shows, and is measured for it.)
    auto hidden = [&](int x, int y) {
        const std::uint8_t* black = pixelAt(p.aloneOnBlack, x, y);
        const std::uint8_t* white = pixelAt(p.aloneOnWhite, x, y);
        const std::uint8_t* behind = pixelAt(p.without, x, y);
        int change = 0;
        for (int i = 0; i < 3; ++i) {
            const float uncovered = static_cast<float>(white[i] - black[i]) / 255.0f;
            const float expected = static_cast<float>(black[i]) + uncovered * static_cast<float>(behind[i]);
            change =
                std::max(change, std::abs(static_cast<int>(expected + 0.5f) - static_cast<int>(behind[i])));
        }
        return change > kChangedBy && !changed(p.with, p.without, x, y);
    };
    float most = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) most = std::max(most, coverage(x, y));
    if (most <= 0.05f) return std::nullopt;
    // Its own pixels are the ones it covers as fully as it covers anything (a faded text covers
    // all of them partly), and that show on the screen; the edges that blend into the background
    // are left out.
    std::vector<float> text, behind;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (coverage(x, y) >= 0.9f * most && !hidden(x, y)) {
                text.push_back(luminanceAt(p.with, x, y));
                behind.push_back(luminanceAt(p.without, x, y));
            }
    if (static_cast<int>(text.size()) < kFewestPixels) return std::nullopt;
    TextContrastReading r;
    r.pixels = static_cast<int>(text.size());
    // The fill is the light end of the glyphs and the outline the dark end; between them lie the
    // blends of the two.
    r.fill = percentile(text, 0.9f);
    r.outline = percentile(text, 0.1f);
    r.background = percentile(behind, 0.5f);
    const float asShape =
        std::min(contrastRatio(r.fill, r.background), contrastRatio(r.outline, r.background));
    const float inItsOutline = contrastRatio(r.fill, r.outline);
    r.ratio = std::max(asShape, inItsOutline);
    return r;
}

std::vector<TextContrastReading> measureSceneTexts(const Node* within, int width, int height) {
    std::vector<TextContrastReading> readings;
    auto* d = Director::getInstance();
    std::vector<Part> parts;
    for (Node* root : {static_cast<Node*>(d->getRunningScene()), d->getNotificationNode()})
        if (root) collect(root, AffineTransform::identity(), "", within, within == nullptr, parts);
    if (parts.empty()) return readings;

    OffscreenRenderer off(width, height);
    if (!off.isValid()) return readings;
    const Size design = d->getWinSize();
    const float sx = static_cast<float>(width) / design.width,
                sy = static_cast<float>(height) / design.height;
    auto inPixels = [&](const Rect& r) {
        return Rect{r.getMinX() * sx, (design.height - r.getMaxY()) * sy, r.size.width * sx,
                    r.size.height * sy};
    };
    auto crossesAnother = [&](std::size_t i) {
        for (std::size_t j = 0; j < parts.size(); ++j)
            if (j != i && parts[i].box.intersectsRect(parts[j].box)) return true;
        return false;
    };

    const Picture seen(drawFrame(off));
    // The texts apart from all others share one picture without any of them.
    std::vector<std::size_t> apart, crossing;
    for (std::size_t i = 0; i < parts.size(); ++i) (crossesAnother(i) ? crossing : apart).push_back(i);
    auto read = [&](std::size_t i, const SDL_Surface* without) {
        const Picture onBlack(drawAlone(off, parts[i], Color4B{0, 0, 0, 255}));
        const Picture onWhite(drawAlone(off, parts[i], Color4B{255, 255, 255, 255}));
        const TextPictures pictures{seen.get(), without, onBlack.get(), onWhite.get()};
        if (auto r = measureText(pictures, inPixels(parts[i].box))) {
            r->text = parts[i].text;
            r->where = parts[i].where;
            readings.push_back(*r);
        }
    };
    if (!apart.empty()) {
        for (std::size_t i : apart) parts[i].hide->setVisible(false);
        const Picture without(drawFrame(off));
        for (std::size_t i : apart) parts[i].hide->setVisible(true);
        for (std::size_t i : apart) read(i, without.get());
    }
    for (std::size_t i : crossing) {
        parts[i].hide->setVisible(false);
        const Picture without(drawFrame(off));
        parts[i].hide->setVisible(true);
        read(i, without.get());
    }
    return readings;
}

}  // namespace engine
