#pragma once

#include <cstdint>
#include <string>

namespace engine {

// The save on a page. The page's files live in its memory and die with the tab, so the browser's
// own storage (IndexedDB) keeps a copy of the save folder: restored before the database opens,
// and written again between frames whenever the database committed, in one write of every file,
// so the copy always holds the state after a whole number of game events. A kill of the browser
// loses at most the events after the last copy that was written, never part of one.
// A failed write (the quota is full) is a passing fault: the game plays on, the player is told
// once, and the copy is tried again after every later event and every few seconds.
// Only one page keeps a folder at a time: a second tab plays on its own copy, saves nothing and
// says so. Off the page every call does nothing.
class BrowserStorage {
public:
    // Brings the folder's files back (before Database::open). `name` names the browser's store of
    // this game. False when the browser keeps nothing for the page (storage turned off, another
    // tab holds the save): the game then plays on what it has, and saves nothing.
    static bool restore(const std::string& name, const std::string& folder);
    // Between frames: copies the folder when the database committed since the last copy (or a
    // failed copy is due again). `durable` asks the browser to make it last through a power cut,
    // for the page going to the background.
    static void keepUp(bool durable = false);
    // Whether copies are being made, and how far: the database's commits the last written copy holds.
    static bool isKeeping();
    static std::uint64_t savedCommits();
    // Why the last copy failed; empty once one was written again.
    static const std::string& problem();

    // The browser's answer to the write keepUp() started (called from the page's script).
    static void writeFinished(bool ok, const std::string& why);

    static constexpr int kRetrySeconds = 5;
    static constexpr const char* kNotice = "Progress cannot be saved: ";
};

}  // namespace engine
