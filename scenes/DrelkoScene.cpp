#include "scenes/DrelkoScene.h"

#include <new>

#include "common/PlayerOptions.h"
#include "common/SaveNotice.h"
#include "common/Util.h"
#include "core/Game.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/node/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/testing/NodeDump.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/LayoutLoader.h"
#include "online/DrelkoProfileManager.h"
#include "online/GPGSManager.h"
#include "scenes/MenuPanel.h"
#include "scenes/PlainPicture.h"

using namespace engine;
using engine::ui::Button;

namespace {
constexpr const char* kCreditsTimer = "tick";  // rolls the credits a step every frame
constexpr int kNotificationTag = 0x4e4f54;     // the panel's slide, so a new message replaces it
constexpr float kNotificationSlide = 1.0f;     // seconds up to its place, and as long back down
constexpr float kNotificationRest = 4.0f;      // seconds at rest to be read
constexpr const char* kSaveNoticeRead = "saveNoticeRead";
}  // namespace

// Headings first, each followed by its entries; blank lines keep the sections apart as they scroll.
const char* const DrelkoScene::kCreditsText =
    "--Credits--\n"
    "\n"
    "\n"
    "--Directors--\n"
    "\n"
    "The Kobar team\n"
    "game direction and design\n"
    "\n"
    "\n"
    "--Graphics And Animations--\n"
    "\n"
    "The Kobar art team\n"
    "drawings, walls, warriors\n"
    "and their animations\n"
    "\n"
    "\n"
    "--Programmers--\n"
    "\n"
    "The Kobar engineering team\n"
    "engine, battle, menus\n"
    "and online services\n"
    "\n"
    "\n"
    "--PR TEAM--\n"
    "\n"
    "The Kobar community team\n"
    "\n"
    "\n"
    "--Sound Effects & Music--\n"
    "\n"
    "Made by the Kobar team\n"
    "from our own recipes with SoX\n"
    "sox.sourceforge.net\n"
    "\n"
    "Font: League Spartan\n"
    "by Micah Rich, Caroline\n"
    "Hadilaksono and Tyler Finck\n"
    "SIL Open Font License 1.1\n"
    "openfontlicense.org\n";

// Takes the result of a create() directly: a layer whose init failed comes out as a null scene,
// which callers have to check for.
Scene* DrelkoScene::sceneWith(Layer* layer) {
    if (!layer) return nullptr;
    auto* scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

Scene* DrelkoScene::createScene(Game& game) {
    return sceneWith(DrelkoScene::create(game));
}

// Both kinds of callback capture this and must not outlive the layer. SaveNotice is cleared here
// as well as in onExit, for a layer destroyed without having left the screen. groupName_ is empty
// unless init(groupName) ran; without it there is no group to remove.
DrelkoScene::~DrelkoScene() {
    SaveNotice::clear(this);
    if (!groupName_.empty()) JavaBridge::getInstance()->removeGroup(groupName_);
}

bool DrelkoScene::init() {
    if (!Layer::init()) return false;
    const Size s = Util::screenSize();

    // The dim overlay covers the screen whatever the size of its picture.
    dimOverlay_ = plainPicture(kWhiteSheet, Color3B::black());
    if (!dimOverlay_) dimOverlay_ = Sprite::create();
    dimOverlay_->setAnchorPoint({0, 0});
    dimOverlay_->setPosition(0, 0);
    const Size dimSize = dimOverlay_->getContentSize();
    if (dimSize.width > 0 && dimSize.height > 0)
        dimOverlay_->setScale(s.width / dimSize.width, s.height / dimSize.height);
    dimOverlay_->setOpacity(kDimOpacity);
    dimOverlay_->setColor(Color3B::black());
    dimOverlay_->setVisible(false);
    addChild(dimOverlay_, kBaseZ);

    SpriteFrameCache::getInstance().addSpriteFramesWithFile("menu.plist");
    notificationPanel_ = Sprite::createWithSpriteFrameName("paperbg.png");
    if (!notificationPanel_) notificationPanel_ = Sprite::create();
    notificationPanel_->setScaleY(0.5f);
    const Size panel = notificationPanel_->getContentSize();
    notificationPanel_->setPosition(s.width * 0.5f, -panel.height);
    notificationRest_ = {s.width * 0.5f, s.height * 0.5f};
    // Out of sight until the first message: a transition that shrinks the scene would show it.
    notificationPanel_->setVisible(false);

    notificationText_ = Label::createWithBMFont(kFont, "", TextHAlignment::CENTER);
    notificationText_->setColor(Color3B::red());
    notificationText_->setScale(0.8f, 1.6f);  // 0.8 both ways under the panel's half height
    // Anchored at the same height as it is placed, so a message of three lines stays off the
    // panel's border as well as one of one line.
    notificationText_->setAnchorPoint({0.5f, 0.65f});
    notificationText_->setPosition(panel.width * 0.5f, panel.height * 0.65f);
    notificationPanel_->addChild(notificationText_, 1);
    notificationTick_ = Sprite::create("good.png");
    if (!notificationTick_) notificationTick_ = Sprite::create();
    notificationTick_->setPosition(panel.width * 0.12f, panel.height * 0.6f);
    notificationTick_->setScale(1.4f, 2.8f);  // round under the panel's half height
    notificationTick_->setVisible(false);
    notificationPanel_->addChild(notificationTick_, 1);
    notificationCross_ = Sprite::create("bad.png");
    if (!notificationCross_) notificationCross_ = Sprite::create();
    notificationCross_->setPosition(notificationTick_->getPosition());
    notificationCross_->setScale(1.4f, 2.8f);
    notificationCross_->setVisible(false);
    notificationPanel_->addChild(notificationCross_, 1);
    addChild(notificationPanel_, kNotificationZ);

    creditsOverlay_ = Button::create(kWhiteSheet);
    creditsOverlay_->setAnchorPoint({0.5f, 0.5f});
    creditsOverlay_->setOpacity(128);
    creditsOverlay_->setColor(Color3B::black());
    // The sheet is dark and half clear; the text on it stays white and solid.
    creditsOverlay_->setCascadeColorEnabled(false);
    creditsOverlay_->setCascadeOpacityEnabled(false);
    creditsOverlay_->setPosition(s.width * 0.5f, s.height * 0.5f);
    creditsOverlay_->setVisible(false);
    creditsOverlay_->addTouchEventListener([this](Ref* sender, TouchEventType t) { exitCredits(sender, t); });
    addChild(creditsOverlay_, kOverlayZ);

    creditsText_ = Label::createWithBMFont(kFont, kCreditsText, TextHAlignment::CENTER);
    creditsText_->setColor(Color3B(255, 255, 255));
    creditsText_->setScale(1.0f);
    creditsText_->setAnchorPoint({0.5f, 1.0f});
    // Centred on the sheet, which covers the whole screen.
    creditsText_->setPosition(creditsOverlay_->getContentSize().width * 0.5f, 0);
    creditsOverlay_->addChild(creditsText_, 1);
    creditsShown_ = false;

    homeButton_ = Button::create("menuicon.png");
    homeButton_->setName("home_button");
    homeButton_->setPosition(s.width * 0.07f, s.height * 0.1f);
    homeButton_->addTouchEventListener([this](Ref* sender, TouchEventType t) { gotoRoot(sender, t); });
    addChild(homeButton_, kOverlayZ);

    setKeyboardEnabled(true);
    return true;
}

DrelkoScene* DrelkoScene::create(Game& game, const std::string& groupName) {
    auto* scene = new (std::nothrow) DrelkoScene(game);
    if (scene && scene->init(groupName)) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool DrelkoScene::init(const std::string& groupName) {
    // init() is virtual, so a derived layer's own init runs here. The name is kept even when that
    // fails, so that the destructor removes the two callbacks, which are registered either way.
    bool ok = init();
    groupName_ = groupName;
    auto* bridge = JavaBridge::getInstance();
    bridge->addCallback(
        groupName, "registerDevice", [this](Node* n, const BridgeParams* p) { registerDevice(n, p); }, this);
    bridge->addCallback(
        groupName, "getPlayGameUserInfo",
        [this](Node* n, const BridgeParams* p) { getPlayGameUserInfo(n, p); }, this);
    return ok;
}

void DrelkoScene::registerDevice(Node*, const BridgeParams*) {}

void DrelkoScene::getPlayGameUserInfo(Node*, const BridgeParams* params) {
    if (params && GPGSManager::isSignedIn) game_.profileManager().uploadGooglePlayProfile(*params);
}

Node* DrelkoScene::loadLayout(const std::string& file) {
    Node* root = ui::LayoutLoader::createNode(file);
    if (!root) log("%s", "couldnt load csb");
    return root;
}

// A missing button is logged and skipped, so the scene can still open without it. The handler is
// told of the phases of a touch, not just its end, which is why handlers such as gotoRoot return
// at once unless the type is ENDED.
Button* DrelkoScene::wireButton(Node* root, const std::string& name, Handler handler) {
    auto* button = ui::Helper::seekByName<Button>(root, name);
    if (!button) {
        log("%s has no button %s", typeNameOf(*this).c_str(), name.c_str());
        return nullptr;
    }
    button->addTouchEventListener(std::move(handler));
    return button;
}

void DrelkoScene::removeHomeButton() {
    homeButton_->setVisible(false);
    homeButton_->setEnabled(false);
}

// --- notifications ------------------------------------------------------------------------------------

void DrelkoScene::setNotificationSize(float scale) {
    notificationPanel_->setScale(scale, 0.5f * scale);
}

std::string DrelkoScene::fitNotification(const std::string& text) {
    // Inside the panel's border, as the label's own width (it is drawn at 0.8 across).
    const float most = notificationPanel_->getContentSize().width * 0.78f / notificationText_->getScaleX();
    auto fits = [this, most](const std::string& line) {
        notificationText_->setString(line);
        return notificationText_->getContentSize().width <= most;
    };
    // A text that fits stays as it is, to the byte; a line that does not is broken word by word
    // where it would run past the border (a word alone wider than the panel keeps a line).
    if (fits(text)) return text;
    std::string out;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string whole = text.substr(start, end - start);
        if (fits(whole)) {
            out += whole;
        } else {
            std::string line;
            for (std::size_t word = 0; word <= whole.size();) {
                std::size_t next = whole.find(' ', word);
                if (next == std::string::npos) next = whole.size();
                const std::string piece = whole.substr(word, next - word);
                const std::string longer = line.empty() ? piece : line + " " + piece;
                if (!line.empty() && !fits(longer)) {
                    out += line + "\n";
                    line = piece;
                } else {
                    line = longer;
                }
                word = next + 1;
            }
            out += line;
        }
        if (end == text.size()) break;
        out += "\n";
        start = end + 1;
    }
    return out;
}

void DrelkoScene::showNotification(const std::string& text, NotificationLook look) {
    slideNotification(text, look);
    // A save notice not read yet comes back once this message has had its time on the panel (a
    // purchase that met a full disk is confirmed a moment after the notice came up).
    if (unreadSaveNotice_.empty()) return;
    unschedule(kSaveNoticeRead);
    scheduleOnce(
        [this](float) {
            std::string again;
            again.swap(unreadSaveNotice_);
            showSaveNotice(again);
        },
        kNotificationSlide + kNotificationRest, kSaveNoticeRead);
}

void DrelkoScene::slideNotification(const std::string& text, NotificationLook look) {
    const Size s = Util::screenSize();
    notificationText_->setString(fitNotification(text));
    const bool confirmation = look == NotificationLook::Confirmation;
    const PlayerOptions options = PlayerOptions::read(game_.settings());
    notificationText_->setColor(confirmation ? kConfirmationColour : kNoticeColour);
    notificationTick_->setVisible(confirmation);
    // A refusal is told by its cross too, for a player who asked for cues beyond colour.
    notificationCross_->setVisible(look == NotificationLook::Refusal && options.cues);
    notificationPanel_->setVisible(true);
    const float panelHeight = notificationPanel_->getContentSize().height;
    // One message at a time: a new one takes the place of the last, so the panel always comes to
    // rest at the same place, however quickly messages follow each other.
    notificationPanel_->stopActionByTag(kNotificationTag);
    Action* slide = Sequence::create({
        MoveTo::create(kNotificationSlide, notificationRest_),
        DelayTime::create(kNotificationRest),
        MoveTo::create(kNotificationSlide, {s.width * 0.5f, -panelHeight * 0.5f}),
    });
    slide->setTag(kNotificationTag);
    notificationPanel_->runAction(slide);
    // Without flashes the message comes up over the scene as it is.
    if (options.reducedMotion) return;
    dimOverlay_->setCascadeOpacityEnabled(true);
    dimOverlay_->setVisible(true);
    // Darkens the scene behind the message, but only half-way: fading in all the way would
    // black out the whole scene, balances included, for seconds after every purchase.
    dimOverlay_->stopActionByTag(kNotificationTag);
    Action* dim = Sequence::create({FadeTo::create(2.0f, kDimPeak), FadeOut::create(2.0f)});
    dim->setTag(kNotificationTag);
    dimOverlay_->runAction(dim);
}

// --- credits --------------------------------------------------------------------------------------------

void DrelkoScene::showCredits() {
    if (creditsShown_) return;
    creditsShown_ = true;
    // Once a roll: the roll itself is the sign that the credits are up.
    log("SHOW CREDITS");
    creditsText_->setPositionY(0);
    creditsOverlay_->setVisible(true);
    // The credits roll over the scene alone: a panel they were opened from waits out of sight.
    for (Node* child : getChildren())
        if (auto* panel = dynamic_cast<MenuPanel*>(child);
            panel && panel->isVisible() && !panel->isClosed()) {
            panel->setVisible(false);
            underCredits_.emplace_back(panel);
        }
    schedule([this](float dt) { tick(dt); }, kCreditsTimer);
}

void DrelkoScene::tick(float) {
    if (!creditsShown_) return;
    float y = creditsText_->getPositionY() + kCreditsStep;
    if (y > Util::screenSize().height + creditsText_->getContentSize().height + 5) y = 0;
    creditsText_->setPositionY(y);
}

void DrelkoScene::exitCredits(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED || !creditsShown_) return;
    creditsOverlay_->setVisible(false);
    creditsShown_ = false;
    unschedule(kCreditsTimer);
    log("Credits closed");
    for (const RefPtr<Node>& panel : underCredits_) {
        auto* p = dynamic_cast<MenuPanel*>(panel.get());
        if (p && !p->isClosed() && p->getParent() == this) p->setVisible(true);
    }
    underCredits_.clear();
}

// --- leaving ----------------------------------------------------------------------------------------------

void DrelkoScene::gotoRoot(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    Director::getInstance()->popToRootScene();
}

void DrelkoScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    // The scene on screen tells the player about the save, at once or when it first appears.
    SaveNotice::present(this, [this](const std::string& text) { showSaveNotice(text); });
    if (Autopilot* autopilot = game_.autopilot()) autopilot->sceneEntered(*this);
}

void DrelkoScene::showSaveNotice(const std::string& text) {
    slideNotification(text, NotificationLook::Notice);
    unreadSaveNotice_ = text;
    unschedule(kSaveNoticeRead);
    scheduleOnce([this](float) { unreadSaveNotice_.clear(); }, kNotificationSlide + kNotificationRest,
                 kSaveNoticeRead);
}

void DrelkoScene::onExit() {
    std::string unread;
    unread.swap(unreadSaveNotice_);
    unschedule(kSaveNoticeRead);
    SaveNotice::clear(this);
    SaveNotice::showAgain(unread);
    Layer::onExit();
}

bool DrelkoScene::isBackKey(EventKeyboard::KeyCode code) {
    return code == EventKeyboard::KeyCode::KEY_BACK || code == EventKeyboard::KeyCode::KEY_BACKSPACE;
}

void DrelkoScene::onKeyReleased(EventKeyboard::KeyCode code, Event*) {
    log("Key press detected: %d", static_cast<int>(code));
    if (!isBackKey(code)) return;
    // Back closes what lies over the scene, however it was opened, before it leaves the scene.
    if (creditsShown_) return exitCredits(this, TouchEventType::ENDED);
    if (closeTopmost()) return;
    Director::getInstance()->popScene();
}

// --- the modal touch blocker -------------------------------------------------------------------------------

void DrelkoScene::installTouchBlocker() {
    // Registered at the layer's place in the scene graph, so that buttons drawn in front of it are
    // asked first and still work.
    auto* listener = EventListenerTouchOneByOne::createFor(this, true);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

// Returning true claims the touch, so its moves and its end come to the empty handlers below
// instead of the scene behind.
bool DrelkoScene::onTouchBegan(Touch*, Event*) {
    return true;
}
void DrelkoScene::onTouchMoved(Touch*, Event*) {}
void DrelkoScene::onTouchEnded(Touch*, Event*) {}
void DrelkoScene::onTouchCancelled(Touch*, Event*) {}
