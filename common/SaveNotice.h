#pragma once

#include <functional>
#include <string>

namespace engine {
class Database;
}

// What the player is told about the save: that progress cannot be saved just now, or what was kept
// of a damaged save. The storage raises each notice once; it is shown by the menu scene on screen,
// or by the next one to appear (a notice raised in battle waits for the dialogs to lead on).
class SaveNotice {
public:
    using Presenter = std::function<void(const std::string& text)>;

    // Takes over the save's notices; once, at launch.
    static void install(engine::Database& save);
    // The scene that shows notices from now on (`owner` identifies it for clear()); anything waiting
    // is shown at once.
    static void present(const void* owner, Presenter presenter);
    static void clear(const void* owner);
    // A notice whose scene left before it could be read: shown again by the scene on screen, or by
    // the next one to appear. Told to the log once already, so not again.
    static void showAgain(const std::string& text);
    // What waits to be shown, joined by line breaks; empty when nothing does.
    static const std::string& pending();

private:
    static void raise(const std::string& text);
};
