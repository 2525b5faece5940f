// The hints popup on a live board: prices, purchases, availability, closing and sharing.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Png.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/rewards/HintPopup.h"
#include "game/data/LocalizedText.h"
#include "game/board/Coins.h"
#include "tests/game/board/BoardFixture.h"
#include "tests/game/rewards/RewardsFixture.h"

using boardtest::BoardScene;
using boardtest::category;

namespace {
// Runs the hints popup on a played board and checks prices, purchases, button states and what the
// popup leaves behind. The usual path is to play a category, set DataManager::coins, open the
// popup with the hints button and run one frame so that prices and states are up to date. Taps
// then change the shared static state of DataManager and LevelManager, which the checks read next
// to the visible texts. Video tests also install a scripted ads provider while the board is set
// up, and screenshot files are written when LEXIPIC_SHOTS is set.
const char* kPopup = "Canvas/HintsPopup";
const char* kHints = "Canvas/Board/HintsButton";

std::string text(BoardScene& s, const std::string& path) {
    auto* o = s.h.find(path);
    auto* t = o ? o->getComponent<eng::Text>() : nullptr;
    return t ? t->text : "<none>";
}
// True when the tap hit and the popup is shown; a tap that hits but opens nothing gives false.
bool open(BoardScene& s) {
    return s.h.tap(kHints) && s.h.find(kPopup, true) != nullptr;
}
}  // namespace

TEST(HintPopup, ShowsThePricesAndPausesTheBoard) {
    // The solve price is the setting itself, 150, while the reveal and removal prices come out
    // differently, 80 and 90 for this word.
    BoardScene s([](DataManager& dm) { dm.solveTaskCost = 150; });
    s.play({category("Animals", {"horse"})});
    ASSERT_TRUE(open(s));
    s.h.step(1);
    EXPECT_TRUE(LevelManager::isPaused);
    EXPECT_EQ(text(s, "Canvas/HintsPopup/Panel/Reveal/Image/cost"), "80");
    EXPECT_EQ(text(s, "Canvas/HintsPopup/Panel/Remove/Image/cost"), "90");
    EXPECT_EQ(text(s, "Canvas/HintsPopup/Panel/Solve/Image/cost"), "150");
    EXPECT_EQ(text(s, "Canvas/HintsPopup/Panel/Reveal/Text"), s.dm->GetLocalizedValue(ElementType::reveal_a_letter));
    // Runs when the variable is set, which also names the folder for the picture; half a second
    // passes before the picture is taken.
    if (const char* out = std::getenv("LEXIPIC_SHOTS")) {
        s.h.wait(0.5);
        eng::savePngFile(std::string(out) + "/hints_popup.png", *s.h.screenshot());
    }

    s.h.key("escape");
    EXPECT_FALSE(s.h.find(kPopup, true));
    EXPECT_FALSE(LevelManager::isPaused);
    ASSERT_TRUE(open(s));
    ASSERT_TRUE(s.h.tap(kPopup));  // the dimmed background
    EXPECT_FALSE(s.h.find(kPopup, true));
    ASSERT_TRUE(open(s));
    s.h.tap("Canvas/HintsPopup/Panel/Header");  // the panel keeps taps to itself
    ASSERT_TRUE(s.h.find(kPopup, true)) << "a tap on the panel does not close the popup";
    ASSERT_TRUE(s.h.tap("Canvas/HintsPopup/Panel/Close"));
    EXPECT_FALSE(s.h.find(kPopup, true));
}

TEST(HintPopup, AFixedRevealPriceFromTheSettingsIsShownAndPaid) {
    // Fixing the reveal price leaves the removal price at 50; the purchase takes 200 - 35 = 165.
    BoardScene s([](DataManager& dm) { dm.revealLetterCost = 35; });
    s.play({category("Animals", {"dog"})});
    DataManager::coins = 200;
    ASSERT_TRUE(open(s));
    s.h.step(1);
    EXPECT_EQ(text(s, "Canvas/HintsPopup/Panel/Reveal/Image/cost"), "35");
    EXPECT_EQ(text(s, "Canvas/HintsPopup/Panel/Remove/Image/cost"), "50");
    ASSERT_TRUE(s.h.tap("Canvas/HintsPopup/Panel/Reveal"));
    EXPECT_EQ(DataManager::coins, 165);
}

TEST(HintPopup, TheCharacterFollowsDisableCharactersWhereverThePanelHoldsIt) {
    for (bool disabled : {false, true}) {
        BoardScene s([disabled](DataManager& dm) { dm.disableCharacters = disabled; });
        s.play({category("Animals", {"horse"})});
        // Searched without the shown-only flag, so the character is found in both rounds, even
        // while the popup is closed or the character is switched off.
        ASSERT_TRUE(s.h.find("Canvas/HintsPopup/Panel/HintMan")) << "the shipped board keeps it inside the panel";
        ASSERT_TRUE(open(s));
        s.h.step(1);
        EXPECT_EQ(s.h.find("Canvas/HintsPopup/Panel/HintMan", true) != nullptr, !disabled) << disabled;
    }
}

TEST(HintPopup, BuyingARevealPaysAndRecordsIt) {
    BoardScene s;
    s.play({category("Animals", {"cat"})});
    DataManager::coins = 200;
    ASSERT_TRUE(open(s));
    s.h.step(1);
    ASSERT_TRUE(s.h.tap("Canvas/HintsPopup/Panel/Reveal"));
    EXPECT_FALSE(s.h.find(kPopup, true)) << "a purchase closes the popup";
    EXPECT_EQ(DataManager::coins, 200 - 75);
    EXPECT_EQ(s.dm->saveInstance()->GetCoins(), 200 - 75);
    // The balance changes at once but the label counts towards it, so the frames of the count must
    // pass before the text is read.
    s.h.step(kCountFrames);
    EXPECT_EQ(text(s, "Canvas/TopBar/Coins/CoinText"), "125");
    EXPECT_EQ(s.shownAnswer(), "C..");
    EXPECT_EQ(LevelManager::GetCurrentState()->lettersOppened, 1);
}

TEST(HintPopup, ExactCoinsBuyTheSolveAndTooFewRefuse) {
    BoardScene s;
    s.play({category("Animals", {"cat"})});
    DataManager::coins = 89;
    ASSERT_TRUE(open(s));
    s.h.step(1);
    // Drops the sounds made so far, so a "wrong" found below comes from the refused purchase.
    s.h.takeSounds();
    ASSERT_TRUE(s.h.tap("Canvas/HintsPopup/Panel/Solve"));
    EXPECT_TRUE(s.h.find(kPopup, true)) << "a refused purchase leaves the popup open";
    EXPECT_EQ(DataManager::coins, 89);
    auto sounds = s.h.takeSounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "wrong"), sounds.end());

    // The refusal left the popup open, so the second tap needs no reopening; 90 - 90 = 0 shows
    // that an exact balance is enough.
    DataManager::coins = 90;
    ASSERT_TRUE(s.h.tap("Canvas/HintsPopup/Panel/Solve"));
    EXPECT_EQ(s.shownAnswer(), "CAT");
    s.h.step(1);
    EXPECT_TRUE(UIManager::levelCompleted);
    EXPECT_EQ(DataManager::coins, 0 + 10) << "90 paid, then the level's 10 won";
    s.h.step(kCountFrames);
    EXPECT_EQ(text(s, "Canvas/TopBar/Coins/CoinText"), "10")
        << "the level-complete popup counts the label to the balance with the reward";
}

TEST(HintPopup, RemovingLettersIsSoldOncePerLevel) {
    BoardScene s;
    s.play({category("Animals", {"cat", "dog"})});
    DataManager::coins = 500;
    ASSERT_TRUE(open(s));
    s.h.step(1);
    ASSERT_TRUE(s.h.tap("Canvas/HintsPopup/Panel/Remove"));
    EXPECT_TRUE(LevelManager::GetCurrentState()->isLettersRemoved);
    // The sale is noted in the level's state and not just in the popup, which is why the button is
    // still off after the scene is loaded again.
    s.h.loadScene(1);  // leave the board and come back
    s.waitForInput();
    ASSERT_TRUE(open(s));
    auto* remove = s.h.find("Canvas/HintsPopup/Panel/Remove")->getComponent<eng::Button>();
    EXPECT_FALSE(remove->interactable);
    EXPECT_TRUE(s.h.find("Canvas/HintsPopup/Panel/Reveal")->getComponent<eng::Button>()->interactable);
}

TEST(HintPopup, TheHintsButtonIsInertWhileTheLettersAppear) {
    BoardScene s;
    // Unlike play(), this leaves the board before it takes input, so the tap falls into the time
    // when the letters still appear.
    s.open({category("Animals", {"cat"})});
    s.h.step(2);
    s.h.tap(kHints);
    EXPECT_FALSE(s.h.find(kPopup, true));
}

TEST(HintPopup, ShareButtonSitsFirstAndSharesAfterClosing) {
    BoardScene s;
    ASSERT_TRUE(s.dm->adsSettings.sharing) << "the sample game offers sharing";
    s.play({category("Animals", {"cat"})});
    ASSERT_TRUE(open(s));
    eng::SceneObject* popup = s.h.find(kPopup);
    ASSERT_EQ(popup->child(0)->name, "Share");
    ASSERT_TRUE(s.h.tap("Canvas/HintsPopup/Share"));
    EXPECT_FALSE(s.h.find(kPopup, true));
    EXPECT_FALSE(s.dm->isSharing);
    EXPECT_TRUE(LevelManager::isPaused) << "paused while the share runs";
    s.h.wait(0.8);  // the screenshot waits 0.1 s before and 0.6 s after the capture
    EXPECT_FALSE(LevelManager::isPaused);
}

// The share button belongs to the hints side: gone while the video side shows, back with the hints,
// and there again when the popup was closed on the video side.
TEST(HintPopup, ShareButtonTurnsAwayWithTheHintsSide) {
    BoardScene s([](DataManager&) { rewardstest::scriptedAds(); });
    s.play({category("Animals", {"cat"})});
    s.dm->adsSettings.videoAds = true;
    s.dm->adsSettings.adMob = false;
    const std::string share = std::string(kPopup) + "/Share";
    // Opens the popup on its hints side and turns it. A failed ASSERT leaves the lambda and not
    // the test. The 0.6 seconds let the turn finish.
    auto toVideoSide = [&] {
        ASSERT_TRUE(open(s));
        ASSERT_TRUE(s.h.find(share, true));
        ASSERT_TRUE(s.h.tap(std::string(kPopup) + "/Panel/GetCoins"));
        s.h.wait(0.6);
        EXPECT_FALSE(s.h.find(share, true)) << "hidden on the video side";
    };
    toVideoSide();
    ASSERT_TRUE(s.h.tap(std::string(kPopup) + "/ADcanvas/Back"));
    s.h.wait(0.6);
    EXPECT_TRUE(s.h.find(share, true)) << "back with the hints";

    ASSERT_TRUE(s.h.tap(std::string(kPopup) + "/Panel/Close"));
    s.h.step(2);
    // This second pass closes the popup while the video side shows, so the next opening has to
    // bring back the hints side and the share button by itself.
    toVideoSide();
    ASSERT_TRUE(s.h.tap(std::string(kPopup) + "/ADcanvas/Close"));
    s.h.step(2);
    ASSERT_TRUE(open(s));
    EXPECT_TRUE(s.h.find(share, true)) << "reopened on the hints side";
}

// On the video side Enter asks for the video, as its reward button does.
TEST(HintPopup, EnterOnTheVideoSideAsksForTheVideo) {
    eng::ScriptedAdsProvider* ads = nullptr;
    BoardScene s([&](DataManager&) { ads = &rewardstest::scriptedAds(); });
    s.play({category("Animals", {"cat"})});
    s.dm->adsSettings.videoAds = true;
    s.dm->adsSettings.adMob = false;
    ASSERT_TRUE(open(s));
    ASSERT_TRUE(s.h.tap(std::string(kPopup) + "/Panel/GetCoins"));
    s.h.wait(0.6);
    // The reward button is not tapped; the single shown placement can come from the key press
    // alone.
    s.h.key("Return");
    s.h.step(2);
    EXPECT_EQ(ads->shown(), std::vector<std::string>{eng::Advertisement::kRewardedPlacement});
}

TEST(HintPopup, ChoiceLevelsOfferTheAnswerHintsAfterTheBet) {
    BoardScene s([](DataManager& dm) { dm.withoutBets = false; });
    s.play({category("Animals", {"cat"})});
    // The popup as a choose-an-answer level sees it (that mode drives these fields).
    LevelManager::type = GameType::ChoseAnAnswer;
    LevelManager::withoutBets = false;
    auto rec = LevelManager::GetCurrentState();
    eng::SceneObject* popup = s.h.find(kPopup);
    auto button = [&](const char* n) { return s.h.find(std::string(kPopup) + "/Panel/" + n)->getComponent<eng::Button>(); };
    auto enabled = [&] {
        return std::vector<bool>{button("Reveal")->interactable, button("Remove")->interactable,
                                 button("Solve")->interactable};
    };
    // Hides and shows the popup so that it takes in the changed level record, then runs the frame
    // after which prices and button states can be read.
    auto reopen = [&] {
        popup->setActive(false);
        popup->setActive(true);
        s.h.step(1);
    };

    popup->setActive(true);
    s.h.step(1);
    EXPECT_EQ(s.h.find(std::string(kPopup) + "/Panel/Reveal/Text")->getComponent<LocalizedText>()->key,
              ElementType::disclose_answer_1);
    EXPECT_EQ(s.h.find(std::string(kPopup) + "/Panel/Solve/Text")->getComponent<LocalizedText>()->key,
              ElementType::chanse_to_mistake);
    EXPECT_EQ(text(s, "Canvas/HintsPopup/Panel/Reveal/Image/cost"), "0") << "no bet yet";
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false}));

    // The bet is set in two places: CalculateValuesForHints gives the static reward, 2 x 50 = 100,
    // and rec->levelBet keeps the bet in the level's record.
    LevelManager::CalculateValuesForHints(50);
    rec->levelBet = 50;
    EXPECT_EQ(LevelManager::completeLvlCoins, 100) << "the bet pays double";
    // Raised before the reopening that must show the prices of the new bet; the later ones, with
    // the bet unchanged, do without it.
    HintPopup::needRestart = true;
    reopen();
    EXPECT_EQ(text(s, "Canvas/HintsPopup/Panel/Reveal/Image/cost"), "18");
    EXPECT_EQ(text(s, "Canvas/HintsPopup/Panel/Remove/Image/cost"), "32");
    EXPECT_EQ(text(s, "Canvas/HintsPopup/Panel/Solve/Image/cost"), "22");
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true}));

    // One disclosed answer ends the removal and the solve but leaves the reveal on sale; a second
    // one ends that too.
    rec->disclosedAnswers = {"dog"};
    reopen();
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false}));
    rec->disclosedAnswers = {"dog", "cow"};
    reopen();
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false}));
    // Emptied first, so the used chance is the sole reason left for the three buttons to be off.
    rec->disclosedAnswers.clear();
    rec->chanseUsed = true;
    reopen();
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false}));
}

// With markUnaffordableHints a hint the balance does not cover dims its price and says so, and the
// coin video is offered while one is ready; the marks follow the balance while the popup is open.
TEST(HintPopup, UnaffordableHintsSaySoAndOfferTheVideo) {
    const std::string panel = std::string(kPopup) + "/Panel/";
    auto marked = [&](BoardScene& s, const char* hint) { return s.h.find(panel + hint + "/NotEnough", true) != nullptr; };
    // An Image without a CanvasGroup counts as fully opaque, since no group dims it then.
    auto priceAlpha = [&](BoardScene& s, const char* hint) {
        auto* g = s.h.find(panel + hint + "/Image")->getComponent<eng::CanvasGroup>();
        return g ? g->alpha : 1.f;
    };
    auto offered = [&](BoardScene& s) { return s.h.find(panel + "GetCoins/Offer", true) != nullptr; };
    struct Case {
        const char* name;
        bool setting, videoReady, removeSold;
        bool reveal, remove, solve, offer;  // marked, and the video offered
    };
    // "cat" at solveTaskCost 90: reveal 75, remove 50, solve 90; 60 coins cover the removal only, and
    // the 40 left after buying it cover nothing.
    const Case cases[] = {
        {"off", false, true, false, false, false, false, false},
        {"on", true, true, false, true, false, true, true},
        {"on, no video ready", true, false, false, true, false, true, false},
        {"on, the removal already sold", true, true, true, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::ScriptedAdsProvider* ads = nullptr;
        BoardScene s([&](DataManager& dm) {
            dm.markUnaffordableHints = c.setting;
            ads = &rewardstest::scriptedAds();
            ads->set(eng::Advertisement::kRewardedPlacement, {.ready = c.videoReady});
        });
        s.dm->adsSettings.videoAds = true;
        s.dm->adsSettings.adMob = false;
        s.play({category("Animals", {"cat"})});
        // 90 coins cover all three prices, and buying the removal leaves 90 - 50 = 40; otherwise
        // 60 lies between the removal at 50 and the reveal at 75.
        DataManager::coins = c.removeSold ? 90 : 60;
        if (c.removeSold) {
            ASSERT_TRUE(open(s));
            s.h.step(1);
            ASSERT_TRUE(s.h.tap(panel + "Remove"));
            ASSERT_EQ(DataManager::coins, 40);
        }
        const int balance = DataManager::coins;
        // Read before a mark can move the label: the popup has not been opened yet, or was last
        // opened with 90 coins, which cover all three prices.
        const float labelBottom = s.h.find(panel + "Reveal/Text")->rect.anchorMin.y;
        ASSERT_TRUE(open(s));
        s.h.step(1);
        EXPECT_EQ(marked(s, "Reveal"), c.reveal);
        // A removal already sold stays unmarked even though 40 coins are below its price of 50.
        EXPECT_EQ(marked(s, "Remove"), c.remove);
        EXPECT_EQ(marked(s, "Solve"), c.solve);
        // The offer needs both the setting and a ready video, besides a hint the coins do not
        // cover.
        EXPECT_EQ(offered(s), c.offer);
        EXPECT_EQ(priceAlpha(s, "Reveal") < 0.6f, c.reveal) << "the price is dimmed";
        EXPECT_EQ(priceAlpha(s, "Remove"), 1.f);
        EXPECT_EQ(s.h.find(panel + "Reveal/Text")->rect.anchorMin.y > labelBottom, c.reveal) << "the label makes room";
        if (c.reveal)
            EXPECT_EQ(text(s, panel + "Reveal/NotEnough"), s.dm->GetLocalizedValue(ElementType::not_enough_coins));
        if (c.offer && std::getenv("LEXIPIC_SHOTS")) {
            s.h.wait(0.5);
            eng::savePngFile(std::string(std::getenv("LEXIPIC_SHOTS")) + "/hints_unaffordable.png", *s.h.screenshot());
        }

        s.h.takeSounds();
        // The round with the setting off refuses as well: 60 coins do not buy the reveal at 75, so
        // marking changes the look and not the refusal.
        ASSERT_TRUE(s.h.tap(panel + "Reveal"));
        EXPECT_EQ(DataManager::coins, balance) << "still refused";
        auto sounds = s.h.takeSounds();
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), "wrong"), sounds.end());

        // Coins that arrive while the popup is open lift the marks and the offer.
        Common::EarnCoins(100, false);
        // 100 more coins bring the balance to 160 or 140, above the highest price of 90, and one
        // frame without reopening is enough to lift the marks.
        s.h.step(1);
        EXPECT_FALSE(marked(s, "Reveal") || marked(s, "Solve") || offered(s));
        EXPECT_EQ(priceAlpha(s, "Reveal"), 1.f);
        EXPECT_EQ(s.h.find(panel + "Reveal/Text")->rect.anchorMin.y, labelBottom) << "back where it was authored";
    }
}
