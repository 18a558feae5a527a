#pragma once

// The game's side of its page (app/web/): what the page's script may ask of the running game, and
// what it is told. Only on the page; elsewhere nothing here is called.

// The game ended with `code` (the Back key on the main menu, or a run's last frame): the page says
// so and offers to start again.
void pageGameEnded(int code);
