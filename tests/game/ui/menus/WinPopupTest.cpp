// The level-complete popups: texts, character, celebration, extras, animation flags, continuing.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/CoinCounter.h"
#include "game/ui/SimpleWinPopup.h"
#include "game/ui/WinPopup.h"
#include "tests/game/board/BoardFixture.h"

using boardtest::BoardScene;
using boardtest::category;

namespace {

constexpr const char* kPopup = "Canvas/WinPopup";

// Passed to BoardScene as its set-up step, so the clips that the tests count by name are in the
// player's list. A clip that fails to load is left out, and a later count of its name would then
// come up short.
void addSounds(DataManager& dm) {
    auto* music = dm.getComponent<MusicManager>();
    for (const char* s : {"finish", "firework", "rain", "trill"})
        if (auto clip = eng::AudioClip::load(std::string("Sounds/") + s)) music->sounds.push_back(clip);
}

// Plays the first level of a two-level category and completes it with `coins` won; returns once
// the popup is up.
void complete(BoardScene& s, int coins, std::function<void()> before = {}) {
    s.play({category("Animals", {"cat", "dog"})});
    // Set once the board is up, so that starting the level cannot overwrite it. `before` runs
    // next, as the last chance to read or change the state ahead of the completion.
    LevelManager::completeLvlCoins = coins;
    if (before) before();
    // Drops the sounds of the board's start, so that the caller counts only what the completion
    // plays.
    s.h.takeSounds();
    // LevelCompleted is a task that goes on over several frames, hence the loop below. It stops at
    // whichever popup appears first and gives up after ten frames without failing, so callers
    // check for the popup themselves.
    s.board()->startTask(s.board()->LevelCompleted(0));
    for (int i = 0; i < 10 && !s.h.find(kPopup, true) && !s.h.find("Canvas/SimpleWinPopup", true); ++i) s.h.step(1);
}

int count(const std::vector<std::string>& sounds, const std::string& name) {
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), name));
}

std::string textAt(BoardScene& s, const std::string& path) { return s.h.find(path)->getComponent<eng::Text>()->text; }

TEST(WinPopup, CostReadsWithAPlusOnlyWhenCoinsWereWon) {
    EXPECT_EQ(WinPopup::CostText(30), "+30");
    EXPECT_EQ(WinPopup::CostText(0), "0");
    EXPECT_EQ(WinPopup::CostText(-10), "-10");
    // The sharp s becomes its single capital letter, not a double S.
    EXPECT_EQ(WinPopup::AnswerText("straße"), "STRAẞE");
}

TEST(WinPopup, FireworksWhenCoinsWereWonRainWhenNoneAndNothingWhenSwitchedOff) {
    // What one finished level should show. `loseman` follows the coins alone, while `rain` and
    // `fireworks` also need the celebration switched on: 0 coins with it off still gives the
    // losing character, but no rain.
    struct Case {
        int coins;
        bool disableFireworks;
        const char* cost;
        bool rain, fireworks, loseman;
    };
    const Case cases[] = {
        {30, false, "+30", false, true, false},
        {0, false, "0", true, false, true},
        {-10, false, "-10", true, false, true},
        {30, true, "+30", false, false, false},
        {0, true, "0", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coins << " coins, fireworks " << (c.disableFireworks ? "off" : "on"));
        BoardScene s([&](DataManager& dm) {
            addSounds(dm);
            dm.disableFireworks = c.disableFireworks;
        });
        complete(s, c.coins);
        ASSERT_TRUE(s.h.find(kPopup, true));
        s.h.step(1);
        EXPECT_EQ(textAt(s, "Canvas/WinPopup/Reward/Text"), c.cost);
        EXPECT_EQ(textAt(s, "Canvas/WinPopup/AnswerPanel/Text"), "CAT");
        auto* popup = s.h.find(kPopup)->getComponent<WinPopup>();
        auto& man = s.h.find("Canvas/WinPopup/WinMan")->getComponent<eng::Image>()->sprite;
        // The popup's own `loseman` sprite is the reference, so the check does not depend on which
        // picture the template holds.
        EXPECT_EQ(man == popup->loseman, c.loseman);
        EXPECT_EQ(s.h.find(kPopup)->getComponent<eng::Image>()->color, UIManager::levelColor);
        // Taking the sounds also empties the record, so each count below covers only the time
        // since the one before it.
        EXPECT_EQ(count(s.h.takeSounds(), "finish"), 1);

        // The waits of 0.9 and 0.2 seconds bracket the one-second mark: silence up to 0.9, then
        // exactly one sound by about 1.1.
        s.h.wait(0.9);
        auto early = s.h.takeSounds();
        EXPECT_EQ(count(early, "rain") + count(early, "firework"), 0) << "nothing before one second";
        s.h.wait(0.2);
        auto first = s.h.takeSounds();
        EXPECT_EQ(count(first, "rain"), c.rain ? 1 : 0);
        EXPECT_EQ(count(first, "firework"), c.fireworks ? 1 : 0);
        EXPECT_EQ(s.h.find("Canvas/WinPopup/Rain/RainDrop") != nullptr, c.rain);
        // The other places follow 0.3 s apart (five places), then a new cycle after a second.
        s.h.wait(1.35);
        // The clock is now near 2.45. The first firework came at about 1.0 and the others at about
        // 1.3, 1.6, 1.9 and 2.2, which makes four.
        EXPECT_EQ(count(s.h.takeSounds(), "firework"), c.fireworks ? 4 : 0);
        if (c.fireworks) {
            eng::SceneObject* places = s.h.find("Canvas/WinPopup/Fireworks");
            for (size_t i = 0; i < places->childCount(); ++i) {
                // One child per place shows that the cycle reached all of them and that none was
                // filled twice.
                EXPECT_EQ(places->child(i)->childCount(), 1u) << "place " << i;
                EXPECT_EQ(places->child(i)->child(0)->rect.localScale, (eng::Vec2{0.5f, 0.5f}));
            }
        }
        // Up to about 3.75 just one more is due. That fits a cycle starting near 3.5, which is 0.3
        // after the last place plus the one-second pause; its second firework would come near 3.8.
        s.h.wait(1.3);
        EXPECT_EQ(count(s.h.takeSounds(), "firework"), c.fireworks ? 1 : 0) << "the second cycle";
    }
}

TEST(WinPopup, FireworksStopWhenTheLevelIsUnpaused) {
    BoardScene s(addSounds);
    complete(s, 20);
    // Long enough for the first firework only, so the unpausing falls in the middle of a cycle.
    s.h.wait(1.1);
    LevelManager::isPaused = false;
    s.h.wait(3);
    // No sounds were taken since the completion, so the five include the one from before the
    // unpausing. The 3 seconds would reach into a second cycle if one started.
    EXPECT_EQ(count(s.h.takeSounds(), "firework"), 5) << "the cycle under way ends, no new one starts";
    // The flag is static and outlives the scene, so it is put back by hand.
    LevelManager::isPaused = true;
}

TEST(WinPopup, LevelsWithoutAPictureUseTheSecondAnimationAndFrame) {
    for (bool textOnly : {false, true}) {
        BoardScene s([&](DataManager& dm) { dm.onlyText = textOnly; });
        // Both passes use the same level type, so only `onlyText` can account for the different
        // animation and frame.
        complete(s, 10, [] { LevelManager::initialType = GameType::ImageText; });
        s.h.step(1);
        auto* anim = s.h.find(kPopup)->getComponent<eng::Animator>();
        // The two flags are opposites: exactly one of them is set in either pass.
        EXPECT_EQ(anim->getBool("winPopup2"), textOnly);
        EXPECT_EQ(anim->getBool("winPopup1"), !textOnly);
        auto* popup = s.h.find(kPopup)->getComponent<WinPopup>();
        auto& frame = s.h.find("Canvas/WinPopup/Card")->getComponent<eng::Image>()->sprite;
        EXPECT_EQ(frame == popup->scaledCanvas, textOnly);
        if (!textOnly) {
            EXPECT_EQ(s.h.find("Canvas/WinPopup/Card/Picture")->getComponent<eng::Image>()->sprite,
                      s.board()->taskImage->sprite)
                << "the board's picture";
        }
    }
}

TEST(WinPopup, ContinueMovesOnToTheNextLevel) {
    BoardScene s;
    complete(s, 10);
    s.h.step(2);
    ASSERT_TRUE(s.h.tap("Canvas/WinPopup/Buttons/Continue"));
    // Continuing reloads the board scene, which takes a number of frames, so the checks wait for
    // the change to finish.
    s.h.step(kSceneChangeFrames);
    EXPECT_EQ(eng::scenes::activeIndex(), 1);
    // The category has two levels, \"cat\" and \"dog\"; finishing the first moves the record from
    // 1 to 2.
    EXPECT_EQ(s.record("Animals")->currentLevel, 2);
    EXPECT_EQ(LevelManager::rightAnswer, "dog") << "the board came back with the next level";
}

TEST(WinPopup, TheCoinCounterStaysOverThePopup) {
    BoardScene s;
    complete(s, 10);
    s.h.step(1);
    // Searches upwards from the tagged label, as the sorting order that decides what is drawn on
    // top belongs to a canvas above it.
    auto* canvas = eng::World::get().findWithTag("coinText")->getComponentInParent<eng::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder, 1);
}

// The counter over either popup shows the balance the player has now, the level's reward in it.
TEST(WinPopup, TheCoinCounterCountsUpToTheBalanceWithTheReward) {
    for (bool simplified : {false, true}) {
        SCOPED_TRACE(simplified ? "simplified popup" : "full popup");
        BoardScene s([simplified](DataManager& dm) { dm.simplifiedWinPopup = simplified; });
        int before = 0;
        // Read after the board has started and before the completion pays out, so the expected
        // balance is exactly this value plus 25.
        complete(s, 25, [&] { before = DataManager::coins; });
        // Gives the counter time to finish counting, since the checks below want the final number
        // and not one on the way.
        s.h.wait(1);
        eng::SceneObject* label = eng::World::get().findWithTag("coinText");
        auto* counter = label ? label->getComponentInChildren<CoinCounter>() : nullptr;
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(DataManager::coins, before + 25);
        // The counter's own number and the text on screen are checked separately, as either could
        // lag behind the balance.
        EXPECT_EQ(counter->shown(), before + 25);
        EXPECT_EQ(counter->getComponent<eng::Text>()->text, std::to_string(before + 25));
    }
}

TEST(SimpleWinPopup, FillsItselfAndStaysSilentOnChoiceLevels) {
    // `trill` is tied to the level type and `doubleCoins` to the coins won. The description button
    // is expected in both cases, since both set a description.
    struct Case {
        GameType type;
        int coins;
        bool trill, description, doubleCoins;
    };
    const Case cases[] = {
        {GameType::Default, 30, true, true, true},
        {GameType::ChoseAnAnswer, 0, false, true, false},
    };
    for (const Case& c : cases) {
        BoardScene s([](DataManager& dm) {
            addSounds(dm);
            dm.simplifiedWinPopup = true;
            dm.imageDescriptionButton = true;
            dm.multipleCoinsAdReward = true;
        });
        // The type and the description are set in the hook, after the board has loaded its level,
        // so that loading cannot replace them.
        complete(s, c.coins, [&] {
            LevelManager::type = c.type;
            LevelManager::imageDescription = "A small pet that purrs.";
        });
        ASSERT_TRUE(s.h.find("Canvas/SimpleWinPopup", true));
        EXPECT_FALSE(s.h.find(kPopup, true)) << "only one popup";
        EXPECT_EQ(count(s.h.takeSounds(), "trill"), c.trill ? 1 : 0);
        EXPECT_EQ(textAt(s, "Canvas/SimpleWinPopup/Panel/Answer/Text"), "CAT");
        // Uses the full popup's CostText, so both popups must word the reward alike: \"+30\" and
        // \"0\" for these cases.
        EXPECT_EQ(textAt(s, "Canvas/SimpleWinPopup/Panel/Reward/Text"), WinPopup::CostText(c.coins));
        EXPECT_EQ(s.h.find("Canvas/SimpleWinPopup/Panel/Extras/Description")->activeSelf(), c.description);
        EXPECT_EQ(s.h.find("Canvas/SimpleWinPopup/Panel/Extras/DoubleCoins")->activeSelf(), c.doubleCoins);
        ASSERT_TRUE(s.h.tap("Canvas/SimpleWinPopup/Panel/Continue"));
        s.h.step(kSceneChangeFrames);
        // Continuing from this popup must advance the record and load \"dog\", just as the full
        // popup does.
        EXPECT_EQ(s.record("Animals")->currentLevel, 2);
        EXPECT_EQ(LevelManager::rightAnswer, "dog");
    }
}

}  // namespace
