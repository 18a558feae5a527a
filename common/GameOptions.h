#pragma once

// The command-line switches that game code reads while it runs (the battle playing itself). The
// runner sets them once from the launch options; everything else reads them.
class GameOptions {
public:
    GameOptions() = delete;

    static bool autoplay() { return autoplay_; }
    static void setAutoplay(bool on) { autoplay_ = on; }
    // With autoplay: go on from level to level instead of stopping after one battle.
    static bool campaign() { return campaign_; }
    static void setCampaign(bool on) { campaign_ = on; }

private:
    static inline bool autoplay_ = false;
    static inline bool campaign_ = false;
};
