/*
 * Turns a layout description into a live node tree and a timeline. load takes the parsed document
 * from its cache or reads and parses the file, loadFromString parses the text it is given, and
 * both end in build. That step loads the sprite sheets first, then lets a Builder walk the
 * description recursively, then creates the timeline. Parsed documents are shared between loads,
 * while nodes are made anew each time. A layout that cannot be found or parsed gives an empty
 * result and a log line; a sheet that does not load is logged and building goes on.
 */
#include "engine/ui/LayoutLoader.h"

#include <memory>
#include <unordered_map>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"

namespace engine::ui {
namespace {

// The size test must come first: the sizes are unsigned, so subtracting a longer tail would wrap
// round to a huge position. For "a.json" and ".json" the comparison starts at 6 - 5 = 1.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Tells a widget's load call whether the name is a frame inside a sprite sheet (PLIST) or a
// picture of its own (LOCAL).
TextureResType resType(const LayoutImage& image) {
    return image.isFrame ? TextureResType::PLIST : TextureResType::LOCAL;
}

// Makes one node per description, parent before children. make handles what differs by type and
// applyCommon what all nodes share.
class Builder {
public:
    explicit Builder(const std::string& source) : source_(source) {}

    // Called for the document's own sheets and again for every node that names one, so a sheet
    // already loaded returns at once, as does an empty name.
    void loadSheet(const std::string& plist) {
        if (plist.empty() || SpriteFrameCache::getInstance().isSheetLoaded(plist)) return;
        if (!SpriteFrameCache::getInstance().addSpriteFramesWithFile(plist))
            log("engine: layout %s: sprite sheet %s not loaded", source_.c_str(), plist.c_str());
    }

    // The node gets its size and other properties before its children are built and attached. A
    // PageView depends on this: addPage resizes each page to the view, so a page described as 200
    // wide in a view 480 wide ends up 480 wide.
    Node* build(const LayoutNodeDesc& d) {
        loadSheet(d.plist);
        Node* node = make(d);
        // make gives null when creation failed, for example when a particle file did not load. A
        // plain node takes its place, so the name, tag, position and children of the description
        // are still there to be found.
        if (!node) node = Node::create();
        applyCommon(d, node);
        for (const LayoutNodeDesc& child : d.children) {
            Node* c = build(child);
            // Only widgets can be pages. Any other child of a PageView is added as an ordinary
            // child and does not move with the row.
            auto* page = dynamic_cast<Widget*>(c);
            if (auto* pv = dynamic_cast<PageView*>(node); pv && page) {
                // addPage takes no z order, unlike addChild below, so the child must carry it
                // itself.
                c->setLocalZOrder(child.zOrder);
                pv->addPage(page);
            } else {
                node->addChild(c, child.zOrder);
            }
        }
        // Must wait until the pages are in, because the index is clamped to those present: set on
        // an empty view it would become 0. With three pages, a described index of 5 selects page
        // 2.
        if (auto* pv = dynamic_cast<PageView*>(node)) pv->setCurrentPageIndex(d.currentPage);
        return node;
    }

private:
    // Never gives up on a missing picture: the result is then an empty sprite, which still takes
    // the described name, position and children.
    Sprite* makeSprite(const LayoutNodeDesc& d) {
        Sprite* s = nullptr;
        if (!d.image.empty()) {
            // As for widgets, a name not found as what it was said to be is tried as the other.
            const std::string& name = d.image.name;
            // A texture may be in the cache under a key that is no file, so the cache is asked
            // before the file system. Sprite::create is called only when one of them knows the
            // name.
            auto fromFile = [&]() -> Sprite* {
                return TextureCache::getInstance().getTextureForKey(name) ||
                               FileUtils::getInstance().isFileExist(name)
                           ? Sprite::create(name)
                           : nullptr;
            };
            auto fromFrame = [&]() -> Sprite* {
                SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
                return f ? Sprite::createWithSpriteFrame(f) : nullptr;
            };
            // isFrame only decides which source is tried first. A "hero.png" marked as a frame but
            // found in no loaded sheet is looked up as a file next, and the log line appears only
            // if both fail.
            s = d.image.isFrame ? fromFrame() : fromFile();
            if (!s) s = d.image.isFrame ? fromFile() : fromFrame();
            if (!s) log("engine: layout %s: image %s not found", source_.c_str(), name.c_str());
        }
        return s ? s : Sprite::create();
    }

    // Sets only what is particular to the type; build calls applyCommon on the result afterwards.
    // Null is an allowed result and build replaces it.
    Node* make(const LayoutNodeDesc& d) {
        switch (d.type) {
            case LayoutNodeType::Node: return Node::create();
            case LayoutNodeType::Sprite: return makeSprite(d);
            case LayoutNodeType::ImageView: {
                ImageView* v = ImageView::create();
                if (v && !d.image.empty()) v->loadTexture(d.image.name, resType(d.image));
                return v;
            }
            case LayoutNodeType::Button: {
                Button* b = Button::create();
                if (!b) return nullptr;
                b->loadTextureNormal(d.image.name, resType(d.image));
                b->loadTexturePressed(d.pressedImage.name, resType(d.pressedImage));
                b->loadTextureDisabled(d.disabledImage.name, resType(d.disabledImage));
                // An empty font name or an unset colour is not passed on, so the button keeps its
                // own default for it.
                if (!d.titleFont.empty()) b->setTitleFontName(d.titleFont);
                if (d.titleColor) b->setTitleColor(*d.titleColor);
                b->setTitleScale(d.titleScale);
                b->setTitleText(d.title);
                b->setPressedActionEnabled(d.pressedAction);
                b->setZoomScale(d.zoomScale);
                return b;
            }
            case LayoutNodeType::Text:
            case LayoutNodeType::TextBMFont: {
                // TextBMFont converts to Text, so both kinds share the setup below.
                Text* t = d.type == LayoutNodeType::Text ? Text::create() : TextBMFont::create();
                if (!t) return nullptr;
                if (!d.font.empty()) t->setFontName(d.font);
                t->setFontSize(d.fontSize);
                t->setFitWidth(d.fitWidth);
                // The cast relies on the numbers in the description matching the values of
                // TextHAlignment, so reordering that enum would change existing layouts.
                t->setTextHorizontalAlignment(static_cast<TextHAlignment>(d.align));
                t->setString(d.text);
                return t;
            }
            case LayoutNodeType::LoadingBar: {
                LoadingBar* bar = LoadingBar::create();
                if (!bar) return nullptr;
                bar->loadTexture(d.image.name, resType(d.image));
                bar->setDirection(d.fromRight ? LoadingBar::Direction::RIGHT : LoadingBar::Direction::LEFT);
                bar->setPercent(d.percent);
                return bar;
            }
            case LayoutNodeType::PageView:
            case LayoutNodeType::Layout: {
                // A PageView is a Layout, so the background settings serve both.
                Layout* l = d.type == LayoutNodeType::PageView ? PageView::create() : Layout::create();
                if (!l) return nullptr;
                if (d.backgroundColor) l->setBackGroundColor(*d.backgroundColor);
                l->setBackGroundColorOpacity(d.backgroundOpacity);
                if (!d.image.empty()) l->setBackGroundImage(d.image.name, resType(d.image));
                // PageView::init turns clipping on for itself. Applying the described flag there
                // could switch it off, and pages sliding past the edge would show outside the
                // view.
                if (d.type == LayoutNodeType::Layout) l->setClippingEnabled(d.clipping);
                return l;
            }
            case LayoutNodeType::ParticleSystem: {
                ParticleSystem* p = ParticleSystem::create(d.particleFile);
                if (!p) {
                    log("engine: layout %s: particles %s not loaded", source_.c_str(),
                        d.particleFile.c_str());
                    return nullptr;
                }
                // An inactive system is still built and put in the tree; it is only stopped.
                if (!d.active) p->stopSystem();
                return p;
            }
        }
        return nullptr;
    }

    // Optional values (anchor, size, position, the touch flags) are written only when the layout
    // gives them, so otherwise the type's defaults stand. The rest are always written.
    void applyCommon(const LayoutNodeDesc& d, Node* n) {
        n->setName(d.name);
        n->setTag(d.tag);
        if (d.anchor) n->setAnchorPoint(*d.anchor);
        // Texts and sprites take the size of what they show.
        const bool sized = d.type != LayoutNodeType::Text && d.type != LayoutNodeType::TextBMFont &&
                           d.type != LayoutNodeType::Sprite && d.type != LayoutNodeType::ParticleSystem;
        // Particle systems ignore a described size as well.
        if (d.size && sized) n->setContentSize(*d.size);
        if (d.position) n->setPosition(*d.position);
        n->setScaleX(d.scale.x);
        n->setScaleY(d.scale.y);
        n->setRotation(d.rotation);
        n->setCascadeOpacityEnabled(d.cascadeOpacity);
        n->setCascadeColorEnabled(d.cascadeColor);
        n->setOpacity(d.opacity);
        n->setColor(d.color);
        n->setVisible(d.visible);
        n->setLocalZOrder(d.zOrder);
        if (auto* w = dynamic_cast<Widget*>(n)) {
            if (d.touchEnabled) w->setTouchEnabled(*d.touchEnabled);
            if (d.swallowTouches) w->setSwallowTouches(*d.swallowTouches);
            // Only a false is passed on here and for bright; a true leaves the widget as its type
            // set it up.
            if (!d.enabled) w->setEnabled(false);
            if (!d.bright) w->setBright(false);
        }
    }

    // A reference, not a copy, used in log lines: the string must outlive the builder.
    const std::string& source_;
};

}  // namespace

// Only a dot after the last slash starts an extension. In "ui/v1.2/Menu" the dot is at 5 and the
// slash at 7, so nothing is cut and the result is "layouts/ui/v1.2/Menu.json". A .json name that
// does not exist as given also goes through here: "Shop.json" becomes "layouts/Shop.json".
std::string LayoutLoader::resolvePath(const std::string& name) {
    if (endsWith(name, ".json") && FileUtils::getInstance().isFileExist(name)) return name;
    std::string stem = name;
    const auto slash = stem.find_last_of('/');
    const auto dot = stem.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.erase(dot);
    return "layouts/" + stem + ".json";
}

namespace {
// Layouts read so far, by name, for as long as the search paths stay the same: a scene made again
// (every battle makes its HUD and dialogs anew) builds from the document it read the first time.
struct ReadLayout {
    // Stored together with its warnings, so a load from the cache can log the same ones as the
    // first.
    LayoutDocument document;
    std::vector<std::string> warnings;
};
// Keyed by the name as the caller wrote it, not by the resolved path, so "GameHUD" and
// "GameHUD.csb" are two entries.
struct ReadLayouts {
    unsigned generation = 0;
    std::unordered_map<std::string, std::shared_ptr<const ReadLayout>> byName;
};
}  // namespace

// Failures are not remembered: a layout that was missing or broken is looked for again on the next
// call. The cache has no lock, so calls must come from one thread.
LoadedLayout LayoutLoader::load(const std::string& name) {
    static ReadLayouts read;
    const FileUtils& files = FileUtils::getInstance();
    // With other search paths the same name may lead to another file, so every entry is dropped,
    // not just the one asked for.
    if (read.generation != files.generation()) {
        read.byName.clear();
        read.generation = files.generation();
    }
    // Holds its own reference, so the document stays alive through build even if the cache is
    // cleared meanwhile.
    std::shared_ptr<const ReadLayout> layout;
    if (auto known = read.byName.find(name); known != read.byName.end()) {
        layout = known->second;
    } else {
        const std::string path = resolvePath(name);
        if (!files.isFileExist(path)) {
            log("engine: layout %s not found (looked for %s)", name.c_str(), path.c_str());
            return {};
        }
        auto text = files.getContents(path, LayoutDocument::kMaxBytes);
        if (!text) {
            log("engine: cannot read layout %s (%s)", name.c_str(), path.c_str());
            return {};
        }
        std::string error;
        auto fresh = std::make_shared<ReadLayout>();
        auto doc = LayoutDocument::parse(*text, &error, &fresh->warnings);
        if (!doc) {
            // The warnings would be lost with the discarded document, and the loop further down is
            // reached only on success.
            for (const std::string& w : fresh->warnings)
                log("engine: layout %s: %s", name.c_str(), w.c_str());
            log("engine: cannot read layout %s: %s", name.c_str(), error.c_str());
            return {};
        }
        fresh->document = std::move(*doc);
        layout = fresh;
        read.byName.emplace(name, layout);
    }
    for (const std::string& w : layout->warnings) log("engine: layout %s: %s", name.c_str(), w.c_str());
    return build(layout->document, name);
}

// Bypasses the cache, so the text is parsed on every call; sourceName serves only for log lines.
// Warnings are logged before the result is checked, so they appear for broken text too.
LoadedLayout LayoutLoader::loadFromString(std::string_view json, const std::string& sourceName) {
    std::string error;
    std::vector<std::string> warnings;
    auto doc = LayoutDocument::parse(json, &error, &warnings);
    for (const std::string& w : warnings) log("engine: layout %s: %s", sourceName.c_str(), w.c_str());
    if (!doc) {
        log("engine: cannot read layout %s: %s", sourceName.c_str(), error.c_str());
        return {};
    }
    return build(*doc, sourceName);
}

LoadedLayout LayoutLoader::build(const LayoutDocument& doc, const std::string& sourceName) {
    Builder builder(sourceName);
    // Sheets come before nodes because sprites look up their frames by name while they are being
    // built.
    for (const std::string& plist : doc.plists) builder.loadSheet(plist);
    LoadedLayout out;
    out.root = builder.build(doc.root);
    out.timeline = Timeline::create(doc.timeline);
    return out;
}

}  // namespace engine::ui
