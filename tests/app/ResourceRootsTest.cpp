#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ResourceRoots.h"
#include "engine/base/Log.h"
#include "engine/testing/TempFolder.h"

namespace {

// KOBAR_RESOURCES names the one folder to look in; a value that names none is said once in the
// log and the usual roots (beside the game, the source tree) are taken instead of a root that
// finds nothing.
TEST(ResourceRoots, TheEnvironmentNamesAFolderOrIsSetAside) {
    engine::TempFolder dir;
    const std::vector<std::string> usual = resourceRoots(nullptr);
    ASSERT_FALSE(usual.empty());
    EXPECT_EQ(resourceRoots(dir.path().c_str()), std::vector<std::string>{dir.path()});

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
        EXPECT_EQ(resourceRoots(c.value.c_str()), usual);
        EXPECT_TRUE(logs.containsSubstring(c.told)) << (logs.lines().empty() ? "" : logs.lines().back());
    }
}

}  // namespace
