// The sound player (switches, sounds by name, the switch buttons) and localized labels.
#include "game/common/MusicManager.h"

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/start/DataManager.h"
#include "game/common/Common.h"
#include "game/data/LocalizedText.h"
#include "tests/game/data/StartupAssets.h"
#include "tests/support/Harness.h"

namespace {

// Clips made here share the bytes of one bundled file, read on the first call and kept; the tests
// tell them apart by name alone.
std::shared_ptr<eng::AudioClip> clip(const std::string& name) {
    static const auto bytes = eng::files::readBytes(test::bundledAssets() + "/Resources/Sounds/blup.wav").value();
    return eng::AudioClip::fromMemory(name, bytes);
}

class SoundPlayer : public ::testing::Test {
protected:
    // A player with its two sources, created (and initialised at the next frame) with these clips.
    MusicManager* make(std::vector<std::shared_ptr<eng::AudioClip>> sounds) {
        eng::SceneObject* o = eng::World::get().create("Player");
        auto* music = o->addChild("Music")->addComponent<eng::AudioSource>();
        music->clip = clip("theme");
        music->loop = true;
        auto* effects = o->addChild("Sounds")->addComponent<eng::AudioSource>();
        effects->playOnAwake = false;
        auto* m = o->addComponent<MusicManager>();
        m->musicPlayer.set(music);
        m->soundsPlayer.set(effects);
        m->sounds = std::move(sounds);
        // The frame initialises the manager from the fields set above. The plays recorded up to
        // then, such as the theme starting, are dropped, so a test sees just the sounds it asks
        // for itself.
        h.step(1);
        eng::audio::takeRecorded();
        return m;
    }
    test::Harness h;
};

TEST_F(SoundPlayer, SoundsAreNamedUpToTheFirstDotAndPlayOnTheEffectsSource) {
    MusicManager* m = make({clip("blup.short"), clip("wrong"), clip("coins.big.v2")});
    EXPECT_EQ(MusicManager::instance, m);
    std::vector<std::string> names;
    for (auto& [name, c] : m->soundsBag) names.push_back(name);
    // The keys come back in alphabetical order, not in the order of the clips, and "coins.big.v2"
    // is cut at its first dot to "coins".
    EXPECT_EQ(names, (std::vector<std::string>{"blup", "coins", "wrong"}));

    m->PlaySound("blup");
    m->PlaySound("coins", 0.25f);
    m->PlaySound("blup.short");  // the clip's full name is not a sound name
    auto plays = eng::audio::takeRecorded();
    // Three calls leave two records: the unknown name plays nothing and is reported in the log
    // instead.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].clip, "blup.short");
    EXPECT_TRUE(plays[0].oneShot);
    EXPECT_FLOAT_EQ(plays[0].volume, 1.f);
    EXPECT_EQ(plays[1].clip, "coins.big.v2");
    EXPECT_FLOAT_EQ(plays[1].volume, 0.25f);
    EXPECT_TRUE(h.logged("\"blup.short\" is not available"));
}

// The bag is filled in list order: "blup" and "coins.a" go in, "coins.b" gives the key "coins"
// again and ends the filling, so "wrong" is not reached. That leaves two entries, and "coins"
// still stands for the first clip.
TEST_F(SoundPlayer, ACollisionInTheBagIsLoggedAndLeavesTheLaterClipsOut) {
    MusicManager* m = make({clip("blup"), clip("coins.a"), clip("coins.b"), clip("wrong")});
    EXPECT_TRUE(h.logged("There are no sounds available"));
    EXPECT_EQ(m->soundsBag.size(), 2u);
    EXPECT_EQ(m->soundsBag.at("coins")->name(), "coins.a");
    EXPECT_FALSE(m->soundsBag.contains("wrong"));
    m->PlaySound("blup");  // the sounds before the failure stay usable
    EXPECT_EQ(eng::audio::takeRecorded().size(), 1u);
}

TEST_F(SoundPlayer, FirstStartHasBothSwitchesOnAndWritesNothing) {
    MusicManager* m = make({clip("blup")});
    EXPECT_TRUE(m->isMusic);
    EXPECT_TRUE(m->isSounds);
    // With no stored value the switches count as on, and reading that default must not create the
    // keys.
    EXPECT_FALSE(eng::Prefs::has("Music"));
    EXPECT_FALSE(eng::Prefs::has("Sounds"));
    EXPECT_FALSE(m->musicPlayer->mute);
}

TEST_F(SoundPlayer, StoredSwitchesMuteFromTheFirstFrame) {
    eng::Prefs::setInt("Music", 0);
    eng::Prefs::setInt("Sounds", 0);
    eng::SceneObject* o = eng::World::get().create("Player");
    // make() is not used here because it drops the plays recorded during the first frame, and the
    // start of the music is what this test examines. The log is emptied just before activation
    // instead.
    o->setActive(false);  // authored as a scene would be, then brought to life
    auto* music = o->addChild("Music")->addComponent<eng::AudioSource>();
    music->clip = clip("theme");
    auto* m = o->addComponent<MusicManager>();
    m->musicPlayer.set(music);
    m->soundsPlayer.set(o->addChild("Sounds")->addComponent<eng::AudioSource>());
    m->sounds = {clip("blup")};
    eng::audio::takeRecorded();
    o->setActive(true);
    h.step(1);
    auto plays = eng::audio::takeRecorded();
    ASSERT_EQ(plays.size(), 1u);  // the music starts muted
    EXPECT_TRUE(plays[0].muted);
    EXPECT_FALSE(m->isMusic);
    EXPECT_FALSE(m->isSounds);
    m->PlaySound("blup");
    plays = eng::audio::takeRecorded();
    // A switched-off sound is still played and recorded, but muted, so the count stays at one and
    // the flag tells the difference.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_TRUE(plays[0].muted);
}

TEST_F(SoundPlayer, SwitchButtonsToggleTheSwitchThePreferenceAndTheButtonsAlpha) {
    MusicManager* m = make({clip("blup")});
    eng::SceneObject* b = eng::World::get().create("MusicButton");
    auto* image = b->addComponent<eng::Image>();
    auto* button = b->addComponent<eng::Button>();

    // The button is not tied to the player in any way here; the click handler has to find the
    // player itself and uses the button it is given to dim the image.
    Common::MusicClick(button);
    EXPECT_FALSE(m->isMusic);
    EXPECT_TRUE(m->musicPlayer->mute);
    // The fallback passed to getInt is the opposite of the expected value, so the check passes
    // only if the key was really written. The later reads follow the same pattern.
    EXPECT_EQ(eng::Prefs::getInt("Music", 1), 0);
    EXPECT_FLOAT_EQ(image->color.a, 0.5f);
    Common::MusicClick(button);
    EXPECT_TRUE(m->isMusic);
    EXPECT_FALSE(m->musicPlayer->mute);
    EXPECT_EQ(eng::Prefs::getInt("Music", 0), 1);
    EXPECT_FLOAT_EQ(image->color.a, 1.f);

    Common::SoundsClick(button);
    EXPECT_FALSE(m->isSounds);
    EXPECT_TRUE(m->soundsPlayer->mute);
    EXPECT_EQ(eng::Prefs::getInt("Sounds", 1), 0);
    EXPECT_TRUE(m->isMusic);
}

TEST_F(SoundPlayer, OnePlayerAtATimeAndStopAllCutsTheEffects) {
    MusicManager* first = make({clip("blup")});
    // The second player is made while the first is alive: the instance stays with the first, and
    // the second does not even fill its bag.
    MusicManager* second = make({clip("wrong")});
    EXPECT_EQ(MusicManager::instance, first);
    EXPECT_TRUE(second->soundsBag.empty());
    first->PlaySound("blup");
    EXPECT_TRUE(first->soundsPlayer->anyPlaying());
    first->StopAllSounds();
    EXPECT_FALSE(first->soundsPlayer->anyPlaying());
    eng::World::get().destroy(first->object());
    h.step(1);
    // The instance is cleared when its owner is destroyed and is not handed on to the second
    // player.
    EXPECT_EQ(MusicManager::instance, nullptr);
}

TEST(LocalizedLabel, FillsOnceTheDataIsReadyInUpperCaseWhenAsked) {
    using nlohmann::json;
    auto label = [](const char* name, int key, bool upper) {
        return json{{"name", name},
                    {"components", {{{"type", "Text"}, {"text", "authored"}},
                                    {{"type", "LocalizedText"}, {"key", key}, {"isToUpperNeeded", upper}}}}};
    };
    LocalizationData content = startup_test::sampleContent("Weiß spielen");
    // The scene and the content file are written before the harness is started on their path,
    // because the scene load and the data load read from there.
    startup_test::StartupAssets assets(json::object(), json::array({label("Plain", 0, false), label("Upper", 0, true),
                                                                    label("Missing", 4, false), label("MissingUpper", 4, true)}));
    assets.writeContent("english", writeLocalizationData(content));
    test::Harness h({.assets = assets.path()});
    h.loadScene(0);
    auto text = [&](const char* name) { return h.find(std::string("Canvas/") + name)->getComponent<eng::Text>()->text; };
    EXPECT_EQ(text("Plain"), "authored");  // not ready yet
    // The wait is limited to 120 frames, so data that does not load ends in failed checks and not
    // in an endless loop. The extra frame after it gives the labels time to take their text.
    for (int i = 0; i < 120 && !(DataManager::Instance && DataManager::Instance->isDataReady()); ++i) h.step(1);
    h.step(1);
    EXPECT_EQ(text("Plain"), "Weiß spielen");
    // The sharp s becomes its single capital letter, not the usual "SS", so the text keeps its
    // length. The placeholder for a missing key goes through the same upper-case step.
    EXPECT_EQ(text("Upper"), "WEIẞ SPIELEN");
    EXPECT_EQ(text("Missing"), "Undefined");
    EXPECT_EQ(text("MissingUpper"), "UNDEFINED");
}

}  // namespace

// Hiding an object stops its tasks: a label hidden before it was filled (a screen built and hidden
// at once, as the start menu behind the category list is) still gets its text once shown.
TEST(LocalizedLabel, ALabelHiddenBeforeItWasFilledIsFilledWhenShown) {
    using nlohmann::json;
    // Two ways to be hidden too early: the scene's own label is switched off before the data
    // arrives, or a copy made after that is switched off one frame into its life. Both must end
    // with the same text.
    for (const bool hiddenBeforeReady : {true, false}) {
        const json label = {{"name", "Label"},
                            {"components", {{{"type", "Text"}, {"text", "authored"}}, {{"type", "LocalizedText"}, {"key", 0}}}}};
        startup_test::StartupAssets assets(json::object(), json::array({label}));
        assets.writeContent("english", writeLocalizationData(startup_test::sampleContent("Spielen")));
        test::Harness h({.assets = assets.path()});
        h.loadScene(0);
        auto ready = [] { return DataManager::Instance && DataManager::Instance->isDataReady(); };
        eng::SceneObject* o = h.find("Canvas/Label");
        ASSERT_TRUE(o);
        if (hiddenBeforeReady) {
            o->setActive(false);
            for (int i = 0; i < 120 && !ready(); ++i) h.step(1);
        } else {
            for (int i = 0; i < 120 && !ready(); ++i) h.step(1);
            eng::SceneObject* copy = eng::instantiate(*o, o->parent());
            // The original may already have been filled when it is copied, so the copy's text is
            // set back; otherwise the last check could pass on copied text.
            copy->getComponent<eng::Text>()->text = "authored";
            h.step(1);  // its start
            copy->setActive(false);
            o = copy;
        }
        // These frames pass while the label is hidden, with the data already there, so what fills
        // it has to happen after it is shown again.
        h.step(2);
        o->setActive(true);
        h.step(1);
        EXPECT_EQ(o->getComponent<eng::Text>()->text, "Spielen") << hiddenBeforeReady;
    }
}
