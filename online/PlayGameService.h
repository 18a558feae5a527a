#pragma once

// A second facade over the game services that nothing in the game uses: it never makes an instance,
// and every operation does nothing.
class PlayGameService {
public:
    // Logs "Init PlayGameService", runs initPlayGameService() and answers no instance.
    static PlayGameService* getInstance();
    static void initPlayGameService() {}

    // Drops the bridge callbacks of the group "PlayGameSelectors".
    ~PlayGameService();

    bool isGPGAvailable() const { return false; }
    void showLeaderBoard() {}
    void submitScore(int) {}

    static constexpr const char* kSelectorGroup = "PlayGameSelectors";
};
