// The game installed into a prefix of its own with `cmake --install`, as a packager does, and started
// from elsewhere by an ordinary user: it must find its resources from its own folder, keep its save
// in the user's data folder, and say plainly when its resources are missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/Files.h"

namespace fs = std::filesystem;

namespace {

using engine::test::CommandResult;
using engine::test::runCommand;

// "nobody": a user who owns nothing of the build tree and none of root's files.
constexpr int kPlayerId = 65534;

class InstalledGame : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp's folder is the test's alone; the player must be able to walk into it.
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        CommandResult r = runCommand("cmake --install " + std::string(KOBAR_BINARY_DIR) + " --prefix " +
                                     prefix() + " 2>&1");
        ASSERT_EQ(r.status, 0) << r.output;
        fs::create_directories(home());
        engine::test::writeFile(dir / "home/offline.json", "{\"profileServerBaseUrl\": \"offline\"}\n");
        if (geteuid() == 0) {
            ASSERT_EQ(chown(home().c_str(), kPlayerId, kPlayerId), 0);
            ASSERT_EQ(chown((home() + "/offline.json").c_str(), kPlayerId, kPlayerId), 0);
        }
    }

    std::string prefix() const { return (dir / "prefix").string(); }
    std::string home() const { return (dir / "home").string(); }

    // The installed game, from `/`, with nothing of the test's environment but what is named here;
    // as "nobody" when the tests run as root.
    CommandResult play(const std::string& args, const std::string& env = {}) const {
        const std::string as = geteuid() == 0
                                   ? "setpriv --reuid=" + std::to_string(kPlayerId) +
                                         " --regid=" + std::to_string(kPlayerId) + " --clear-groups "
                                   : "";
        // The sanitizers' settings go along (the sanitizer build's tests run the game under them).
        std::string keep;
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(name)) keep += std::string(" ") + name + "='" + value + "'";
        return runCommand("cd / && " + as + "env -i PATH=/usr/bin:/bin HOME=" + home() + keep + " " + env +
                          " timeout 300 " + prefix() + "/bin/kobar --config " + home() + "/offline.json " +
                          args + " 2>&1");
    }

    engine::test::ScratchDir dir;
};

TEST_F(InstalledGame, ItHoldsTheDesktopFilesAndPlaysABattleFromAnywhere) {
    for (const char* file :
         {"bin/kobar", "share/kobar/config.json", "share/kobar/layouts/GameHUD.json",
          "share/applications/me.drelko.kobar.desktop", "share/metainfo/me.drelko.kobar.metainfo.xml",
          "share/icons/hicolor/48x48/apps/me.drelko.kobar.png",
          "share/icons/hicolor/512x512/apps/me.drelko.kobar.png",
          "share/doc/kobar/fonts/LICENSE-LeagueSpartan.txt"})
        EXPECT_TRUE(fs::is_regular_file(dir / "prefix" / file)) << file;
    EXPECT_FALSE(fs::exists(dir / "prefix/share/kobar/desktop"))
        << "the icons are the desktop's, not the game's";
    EXPECT_NE(engine::test::readFile(dir / "prefix/share/applications/me.drelko.kobar.desktop")
                  .find("\nExec=" + prefix() + "/bin/kobar\n"),
              std::string::npos);

    const std::string shot = home() + "/battle.png";
    CommandResult r = play("--headless --start battle --autoplay --frames 900 --screenshot " + shot);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Screenshot written to " + shot), std::string::npos) << r.output;
    EXPECT_GT(fs::file_size(shot), 100000u) << "a battle drawn whole, not a blank frame";
    EXPECT_EQ(r.output.find("not found"), std::string::npos) << "every picture was found:\n" << r.output;
    EXPECT_EQ(r.output.find("cannot open"), std::string::npos) << r.output;
    // The save went where a desktop keeps the user's data.
    EXPECT_TRUE(fs::is_regular_file(home() + "/.local/share/Drelko/Kobar/kobar.db")) << r.output;
}

// The desktop entry and the AppStream metainfo as the desktop's own tools check them (offline: the
// screenshots' addresses are not fetched).
TEST_F(InstalledGame, TheDesktopEntryAndTheMetainfoPassTheirValidators) {
    if (std::system("command -v desktop-file-validate >/dev/null && command -v appstreamcli >/dev/null") != 0)
        GTEST_SKIP() << "needs desktop-file-validate and appstreamcli (scripts/setup installs them)";
    CommandResult entry =
        runCommand("desktop-file-validate " + prefix() + "/share/applications/me.drelko.kobar.desktop 2>&1");
    EXPECT_EQ(entry.status, 0) << entry.output;
    EXPECT_EQ(entry.output, "") << "no warnings either";
    CommandResult meta = runCommand("appstreamcli validate --pedantic --no-net " + prefix() +
                                    "/share/metainfo/me.drelko.kobar.metainfo.xml 2>&1");
    EXPECT_EQ(meta.status, 0) << meta.output;
    EXPECT_NE(meta.output.find("Validation was successful"), std::string::npos) << meta.output;
}

// Without its resources the game says where it looked and stops before a window or a save is made;
// KOBAR_RESOURCES names another folder for them.
TEST_F(InstalledGame, MissingResourcesAreOneErrorBeforeAnythingStarts) {
    fs::rename(dir / "prefix/share/kobar", dir / "elsewhere");
    fs::permissions(dir / "elsewhere", fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    struct Case {
        std::string args, env;
        int status;
        std::string says;
    } cases[] = {
        // No display either: the resources are missed first, before any window is tried.
        {"--frames 1", "", 1,
         "cannot find the game's resources (a folder holding config.json); looked in " + prefix() +
             "/bin/resources/ " + prefix() + "/bin/../share/kobar/; KOBAR_RESOURCES may name the folder\n"},
        {"--headless --frames 1", "KOBAR_RESOURCES=" + home(), 1,
         "looked in " + prefix() + "/bin/resources/ " + prefix() + "/bin/../share/kobar/ " + home() + "/\n"},
        {"--headless --frames 1", "KOBAR_RESOURCES=" + (dir / "elsewhere").string(), 0,
         "Starting splash screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args + " " + c.env);
        CommandResult r = play(c.args, c.env);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        if (c.status != 0) {
            EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
            EXPECT_FALSE(fs::exists(home() + "/.local")) << "a data folder was made";
        }
    }
}

}  // namespace
