#pragma once

#include <functional>
#include <string>

// The game's side of its page (app/web/): what the page's script may ask of the running game, and
// what it is told. Only the page calls into it; elsewhere what it is told goes nowhere.

// What the page's "dump" shows of the game's state: the running game's dump, while it runs.
void pageDumpsWith(std::function<std::string()> gameDump);

// The game ended with `code` (the Back key on the main menu, or a run's last frame): the page says
// so and offers to start again.
void pageGameEnded(int code);
