#pragma once

// What this build is, for --version and the log: the game's version and the commit it was built
// from ("unknown" when it was not built from a git checkout).
const char* gameVersion();
const char* gameCommit();
