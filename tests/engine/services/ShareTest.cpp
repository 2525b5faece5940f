// The desktop share: which folder the player's copy goes to, and the copy itself.
#include "engine/services/Share.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace fs = std::filesystem;

namespace {

// Sets environment variables for the test's life and puts the old values back.
class Env {
public:
    void set(const char* name, const std::optional<std::string>& value) {
        // Only the first set() of a name records the old value. A test that sets XDG_PICTURES_DIR
        // three times still gets back what was there before the first call, not its own second
        // value.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~Env() {
        for (auto& [name, value] : saved_) value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

private:
    // nullopt means the variable was not set at all, so it is unset again instead of becoming an
    // empty string.
    std::map<std::string, std::optional<std::string>> saved_;
};

class DesktopShare : public ::testing::Test {
protected:
    DesktopShare() {
        eng::log::setQuiet(true);
        // The process id in the name keeps test runs going on at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("lexipic-share-" + std::to_string(::getpid()));
        fs::create_directories(root / "home" / "Bilder");
        fs::create_directories(root / "home" / ".config");
        fs::create_directories(root / "elsewhere");
        env.set("HOME", (root / "home").string());
        // With this unset the configuration folder defaults to .config under HOME, which is where
        // userDirs() writes.
        env.set("XDG_CONFIG_HOME", std::nullopt);
        env.set("XDG_PICTURES_DIR", std::nullopt);
    }
    ~DesktopShare() override {
        eng::share::setPicturesFolder({});
        fs::remove_all(root);
        eng::log::setQuiet(false);
    }
    // Rewrites the settings file in the middle of a test. picturesFolder() has to show the new
    // line on its next call, so it cannot keep an answer from an earlier one.
    void userDirs(const std::string& line) {
        eng::files::writeText((root / "home" / ".config" / "user-dirs.dirs").string(), "# written by xdg-user-dirs-update\n" + line + "\n");
    }

    fs::path root;
    Env env;
};

}  // namespace

TEST_F(DesktopShare, ThePicturesFolderFollowsTheDesktopsSettings) {
    const std::string home = (root / "home").string();
    EXPECT_EQ(eng::share::picturesFolder(), home) << "without settings: the home folder";
    userDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"");
    EXPECT_EQ(eng::share::picturesFolder(), home + "/Bilder");
    userDirs("XDG_PICTURES_DIR=\"$HOME/Missing\"");
    EXPECT_EQ(eng::share::picturesFolder(), home) << "a folder that does not exist means home";
    // The settings file still names the missing folder here, so this result shows that the
    // environment variable wins over the file.
    env.set("XDG_PICTURES_DIR", (root / "elsewhere").string());
    EXPECT_EQ(eng::share::picturesFolder(), (root / "elsewhere").string());
    env.set("HOME", std::nullopt);
    env.set("XDG_PICTURES_DIR", std::nullopt);
    EXPECT_EQ(eng::share::picturesFolder(), "");
    EXPECT_FALSE(eng::share::available());
}

TEST_F(DesktopShare, SharingCopiesThePictureUnderItsName) {
    const std::string picture = (root / "screen1.png").string();
    ASSERT_TRUE(eng::files::writeText(picture, "png bytes"));
    std::string where, error;
    ASSERT_TRUE(eng::share::sharePicture(picture, &where, &error)) << error;
    // No settings file is written in this test, so the copy lands in the home folder rather than
    // in Bilder.
    EXPECT_EQ(where, (root / "home" / "screen1.png").string());
    EXPECT_EQ(eng::files::readText(where).value_or(""), "png bytes");
    EXPECT_FALSE(eng::share::sharePicture((root / "gone.png").string(), &where, &error));
    EXPECT_FALSE(error.empty());
}
