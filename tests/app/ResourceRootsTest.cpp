#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ResourceRoots.h"
#include "engine/base/Log.h"
#include "engine/testing/TempFolder.h"
#include "support/Files.h"

namespace {

using engine::TempFolder;

// A folder that holds the game's resources (as far as the search can tell).
void holdResources(const std::string& dir) {
    engine::test::writeFile(dir + "/" + kResourceMarker, "{}");
}

// From the game's own folder first, `resources/` beside it, then `../share/kobar/`, and only then
// the folder KOBAR_RESOURCES names; the first that holds them is the one root.
TEST(ResourceRoots, TheGamesOwnComeFirstThenTheEnvironment) {
    TempFolder prefix, elsewhere;
    const std::string program = prefix.file("bin/");
    std::filesystem::create_directories(program);
    holdResources(elsewhere.path());
    EXPECT_EQ(findResourceRoots(program, elsewhere.path().c_str()).roots,
              std::vector<std::string>{elsewhere.path() + "/"});

    holdResources(prefix.file("share/kobar"));
    engine::LogCapture logs;
    EXPECT_EQ(findResourceRoots(program, elsewhere.path().c_str()).roots,
              std::vector<std::string>{program + "../share/kobar/"});
    EXPECT_TRUE(logs.containsSubstring("KOBAR_RESOURCES (\"" + elsewhere.path() + "/\") is not used"));

    holdResources(prefix.file("bin/resources"));
    EXPECT_EQ(findResourceRoots(program, nullptr).roots, std::vector<std::string>{program + "resources/"});
}

// A value that names no folder is said once in the log, safely written, and set aside; with
// nothing else to go on, the one line of the error says where the game looked.
TEST(ResourceRoots, AnEnvironmentThatNamesNoFolderIsSetAside) {
    TempFolder prefix, dir;
    const std::string program = prefix.file("bin/");
    const struct {
        std::string value;
        const char* told;
    } refused[] = {
        {"", "KOBAR_RESOURCES names no folder (it is empty)"},
        {dir.file("missing"), "KOBAR_RESOURCES names no folder (\""},
        {std::string(5000, 'a'), "aaaa...\" (5000 bytes)"},
        {"\x01\x02resources", "KOBAR_RESOURCES names no folder (\"\\x01\\x02resources\")"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.value.substr(0, 20));
        engine::LogCapture logs;
        const ResourceRoots found = findResourceRoots(program, c.value.c_str());
        EXPECT_TRUE(found.roots.empty());
        EXPECT_EQ(found.error, "cannot find the game's resources (a folder holding config.json); looked in " +
                                   program + "resources/ " + program +
                                   "../share/kobar/; KOBAR_RESOURCES may name the folder");
        EXPECT_TRUE(logs.containsSubstring(c.told)) << (logs.lines().empty() ? "" : logs.lines().back());
    }
}

}  // namespace
