/*
 * Shows unlocked achievements one at a time on a ribbon that slides in from above the screen and
 * out again. An unlock reaches show, which starts the ribbon or puts the achievement in a ring of
 * waiting ones. From then on update moves the ribbon by the time elapsed and, when one notice
 * ends, starts the next. Whatever can be prepared is made in init, so that an unlock during a
 * fight finds it ready.
 */
#include "scenes/AchievementToast.h"

#include <algorithm>
#include <cstring>

#include "common/Util.h"
#include "core/Game.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/GameServices.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "online/Achievements.h"

using namespace engine;

namespace {
constexpr const char* kFont = "defenderfont.fnt";
constexpr float kRestBelowTop = 210;  // the ribbon's centre when it is in, under the HUD's top row
const std::string& fanfare() {
    // Built once and then reused, so playing the sound does not make a new string each time.
    static const std::string s = AchievementToast::kSound;
    return s;
}
}  // namespace

void AchievementToast::install(Game& game) {
    Director::getInstance()->setNotificationNode(AchievementToast::create(game.config()));
    // The listener looks the toast up at each unlock instead of capturing it, so it does nothing
    // if the notification node has been removed or is of another type.
    game.gameServices().setUnlockListener([](std::string_view id) {
        if (AchievementToast* toast = current()) toast->show(id);
    });
}

AchievementToast* AchievementToast::current() {
    return dynamic_cast<AchievementToast*>(Director::getInstance()->getNotificationNode());
}

bool AchievementToast::init() {
    if (!Node::init()) return false;
    ribbon_ = Node::create();
    ribbon_->setCascadeOpacityEnabled(true);
    ribbon_->setVisible(false);
    addChild(ribbon_.get());
    Sprite* banner = Sprite::create("titlebanner.png");
    // A missing picture leaves an empty sprite, so the lines below can use the banner without a
    // null check.
    if (!banner) banner = Sprite::create();
    ribbon_->addChild(banner);
    const float bannerLift = banner->getContentSize().height * 0.14f;  // the ribbon's face sits high
    if (Sprite* cup = Sprite::create("icon_leaderboard.png")) {
        cup->setPosition(-banner->getContentSize().width * 0.5f + 100, bannerLift);
        cup->setScale(0.75f);
        ribbon_->addChild(cup);
    }
    auto* heading = Label::createWithBMFont(kFont, kHeading);
    heading->setScale(0.45f);
    heading->setColor(Color3B{255, 222, 110});
    heading->setPosition(40, bannerLift + 26);
    ribbon_->addChild(heading);
    // Room for the longest name at once, so a later name never grows the text in a fight.
    std::size_t longest = 0;
    for (const AchievementRow& row : Achievements::kRows) longest = std::max(longest, std::strlen(row.title));
    titleText_.reserve(longest + 1);
    // The label is first made with as many wide letters as the longest title has characters, then
    // emptied below once it has had to lay them all out.
    titleText_.assign(longest, 'W');
    title_ = Label::createWithBMFont(kFont, titleText_);
    title_->setScale(0.72f);
    title_->setColor(Color3B{246, 236, 214});
    title_->setPosition(40, bannerLift - 18);
    ribbon_->addChild(title_.get());
    titleText_.clear();
    title_->setString(titleText_);
    // Called for its side effect: the static string is built now and not at the first unlock.
    fanfare();
    // Always scheduled: starting a schedule at an unlock in the middle of a fight would allocate.
    scheduleUpdate();
    return true;
}

const std::string& AchievementToast::getTitle() const {
    return title_->getString();
}

void AchievementToast::show(std::string_view id) {
    const AchievementRow* row = Achievements::find(id, config_);
    if (!row) return;
    if (!showing_) {
        start(*row);
        return;
    }
    if (count_ == kQueue) return;  // more at once than anyone reads: the rest go unannounced
    // The slot after the last waiting one, wrapping round: with first_ = 6 and count_ = 3 it is (6
    // + 3) % 8 = 1. The ring holds pointers, so the rows must outlive their wait.
    queue_[static_cast<std::size_t>((first_ + count_) % kQueue)] = row;
    ++count_;
}

void AchievementToast::start(const AchievementRow& row) {
    showing_ = &row;
    elapsed_ = 0;
    titleText_.assign(row.title);
    title_->setString(titleText_);
    ribbon_->setVisible(true);
    // Places the ribbon above the screen at once; otherwise it could be drawn for a frame where
    // the last notice left it.
    update(0);
    AudioEngine::getInstance()->playEffect(fanfare(), false, 1.0f, 0.0f, 1.0f);
}

void AchievementToast::update(float dt) {
    if (!showing_) return;
    elapsed_ += dt;
    const Size screen = Util::screenSize();
    const float rest = screen.height - kRestBelowTop;
    // Far enough above the top edge to hide the ribbon. On a screen 1080 high it travels from 1200
    // down to 870.
    const float out = screen.height + 120;
    // In, a moment to read, out: eased at both ends.
    float k = 1;
    if (elapsed_ < kDropSeconds)
        k = elapsed_ / kDropSeconds;
    else if (elapsed_ > kShowSeconds - kDropSeconds)
        k = std::max(0.0f, (kShowSeconds - elapsed_) / kDropSeconds);
    // Smoothstep: 0 and 1 stay as they are and the speed is zero at both. At 0.075 s, k goes from
    // 0.25 to about 0.16.
    k = k * k * (3 - 2 * k);
    ribbon_->setPosition(screen.width * 0.5f, out + (rest - out) * k);
    if (elapsed_ < kShowSeconds) return;
    // Cleared before the queue is looked at, so with nothing waiting the next show starts at once.
    showing_ = nullptr;
    ribbon_->setVisible(false);
    if (count_ > 0) {
        const AchievementRow* next = queue_[static_cast<std::size_t>(first_)];
        // The entry leaves the ring before start runs. start calls update again, but with elapsed_
        // back at 0 that call returns early, so the two do not recurse further.
        first_ = (first_ + 1) % kQueue;
        --count_;
        start(*next);
    }
}
