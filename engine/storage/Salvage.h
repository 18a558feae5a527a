#pragma once

#include <string>
#include <vector>

namespace engine {

class Database;

// Carries every row that can still be read from a damaged save into `into` (a fresh database), in
// one transaction: every table the file holds, not only those declared so far. Our tables (named in
// `ours`, already made in `into`) get their rows by the columns both sides know; any other table is
// made as the file defines it and gets its rows as they are. Rows are read one at a time by rowid,
// so a bad page loses only the rows on it. The file itself is never written: it is read from a copy
// beside it, or in place when no copy can be made.
//
// Answers what was kept, one entry per table ("settings 4 rows; notes 2 rows (kept as found)"),
// saying which tables lost rows.
std::string salvageInto(Database& into, const std::string& from, const std::vector<std::string>& ours);

}  // namespace engine
