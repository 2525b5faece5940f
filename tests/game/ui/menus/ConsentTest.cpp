// Ad consent: the first-start dialog, the consent popup behind the start menu's button, the choice
// recorded in the settings, the preference and the ads service, and the texts in every language.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Template.h"
#include "engine/ui/Image.h"
#include "game/common/Common.h"
#include "game/data/LocalizedText.h"
#include "tests/game/rewards/RewardsFixture.h"
#include "tests/game/ui/menus/MenuFixture.h"

using menutest::StartMenu;

namespace {

// Drives the ad consent screens by tapping scene paths in a simulated start menu, then compares
// the places where a choice must agree: the "gdpr" preference, adsSettings on the DataManager, the
// ads service and the tint of the two buttons. The preference holds 0 for personalised ads and 1
// for non-personalised ones. The second argument of StartMenu prepares the preferences before the
// menu starts; with nullptr nothing is confirmed and the first-start dialog covers the menu. The
// last test uses the same fixture to look for unfilled labels in popups created straight from
// their templates.
constexpr const char* kDialog = "Canvas/GDPR_dialog";
constexpr const char* kPopup = "Canvas/GDPR";
// Compared for exact equality with the image colour, so a changed tint in the game has to be
// changed here too. The button not chosen is expected to be plain white.
const eng::Color kHighlighted(1, 0.5f, 0.5f, 1);

// The path must name an existing object with an Image, so callers tap or find the screen first.
eng::Color colour(StartMenu& m, const std::string& path) { return m.h.find(path)->getComponent<eng::Image>()->color; }

}  // namespace

// Follows one dialog from start to finish. The failed tap on Play at the beginning and the
// successful one at the end use the same path, which shows that the dialog alone blocked the menu.
TEST(Consent, TheFirstStartDialogRecordsTheChoiceAndTurnsItsPageThenCloses) {
    StartMenu m({}, nullptr);
    auto& ads = rewardstest::scriptedAds();
    ASSERT_TRUE(m.h.find(kDialog, true)) << "offered at first start";
    ASSERT_FALSE(m.h.tap("Canvas/Buttons/Play")) << "the dialog covers the menu";
    const std::string yes = std::string(kDialog) + "/Panel/First/Choice/Yes";
    const std::string no = std::string(kDialog) + "/Panel/First/Choice/No";
    EXPECT_EQ(colour(m, yes), kHighlighted) << "personalised ads until the player chooses";
    EXPECT_EQ(colour(m, no), eng::Color::white());

    ASSERT_TRUE(m.h.tap(no));
    EXPECT_EQ(eng::Prefs::getInt("gdpr", -1), 1);
    EXPECT_TRUE(m.dm->adsSettings.nonpersonalizedAds);
    EXPECT_FALSE(eng::Advertisement::personalizedAds());
    EXPECT_EQ(ads.personalizedChoices().back(), false);
    EXPECT_EQ(colour(m, no), kHighlighted);
    EXPECT_EQ(colour(m, yes), eng::Color::white());
    // Counts what the service has been told so far, so that tapping No a second time can be shown
    // to send it nothing more.
    const size_t handed = ads.personalizedChoices().size();
    ASSERT_TRUE(m.h.tap(no));
    EXPECT_EQ(colour(m, no), kHighlighted) << "a choice already in force changes nothing";
    EXPECT_EQ(ads.personalizedChoices().size(), handed);

    ASSERT_TRUE(m.h.tap(std::string(kDialog) + "/Panel/Confirm"));
    EXPECT_EQ(eng::Prefs::getInt("confirmed", 0), 1);
    EXPECT_TRUE(m.h.find(kDialog)->getComponent<eng::Animator>()->getBool("confirmed"));
    // The page turn is animated, so the second page has its full scale only after this wait.
    m.h.wait(0.6);
    EXPECT_EQ(m.h.find(std::string(kDialog) + "/Panel/Second")->rect.localScale, eng::Vec2(1, 1)) << "the second page";
    ASSERT_TRUE(m.h.tap(std::string(kDialog) + "/Panel/Confirm"));
    m.h.step(1);
    EXPECT_FALSE(m.h.find(kDialog));
    EXPECT_TRUE(m.h.tap("Canvas/Buttons/Play"));
}

// The first tap on Confirm already stores "confirmed", before the second page is answered. Loading
// the menu again at that point stands for a player who quit halfway.
TEST(Consent, OneConfirmationIsEnoughNotToBeAskedAgain) {
    StartMenu m({}, nullptr);
    ASSERT_TRUE(m.h.tap(std::string(kDialog) + "/Panel/Confirm"));
    m.load();  // left without the second tap; the next start
    EXPECT_FALSE(m.h.find(kDialog));
}

// The two flags have opposite senses: stored 0 gives nonpersonalizedAds false and personalizedAds
// true, stored 1 gives the reverse.
TEST(Consent, TheStoredChoiceReachesTheAdsServiceAtStartUp) {
    for (int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        StartMenu m({}, [stored] {
            StartMenu::consentConfirmed();
            // Written after the helper, so this value is the one in force when the menu starts.
            eng::Prefs::setInt("gdpr", stored);
        });
        EXPECT_EQ(m.dm->adsSettings.nonpersonalizedAds, stored == 1);
        EXPECT_EQ(eng::Advertisement::personalizedAds(), stored == 0);
    }
}

TEST(Consent, ThePrivacyButtonOpensThePopupThatChangesTheChoice) {
    StartMenu m;
    rewardstest::scriptedAds();
    ASSERT_TRUE(m.h.tap("Canvas/Buttons/Row/Privacy"));
    m.h.step(1);
    ASSERT_TRUE(m.h.find(kPopup, true));
    ASSERT_TRUE(m.h.tap(std::string(kPopup) + "/Panel/Front/Ads"));
    EXPECT_TRUE(m.h.find(kPopup)->getComponent<eng::Animator>()->isInState("AdsConsentFlip"));
    // The choice buttons are on the side that the flip turns up, so the test lets the animation
    // run before it taps them.
    m.h.wait(0.6);
    const std::string yes = std::string(kPopup) + "/Panel/Choices/Choice/Yes";
    const std::string no = std::string(kPopup) + "/Panel/Choices/Choice/No";
    EXPECT_EQ(colour(m, yes), kHighlighted);
    ASSERT_TRUE(m.h.tap(no));
    EXPECT_EQ(eng::Prefs::getInt("gdpr", -1), 1);
    ASSERT_TRUE(m.h.tap(yes));
    EXPECT_EQ(eng::Prefs::getInt("gdpr", -1), 0);
    EXPECT_TRUE(eng::Advertisement::personalizedAds());
    // Drops the sounds of the earlier taps, so the last check hears Back alone and can expect
    // exactly one "blup".
    m.h.takeSounds();
    ASSERT_TRUE(m.h.tap(std::string(kPopup) + "/Panel/Back"));
    m.h.step(1);
    EXPECT_FALSE(m.h.find(kPopup));
    EXPECT_EQ(m.h.takeSounds(), std::vector<std::string>{"blup"});
}

// Return must act as the Ads button does, reaching the same animator state, and Escape must close
// the popup even after it has been turned.
TEST(Consent, EnterOnThePrivacyPopupTurnsItToTheChoice) {
    StartMenu m;
    ASSERT_TRUE(m.h.tap("Canvas/Buttons/Row/Privacy"));
    m.h.step(1);
    m.h.key("Return");
    m.h.step(1);
    EXPECT_TRUE(m.h.find(kPopup)->getComponent<eng::Animator>()->isInState("AdsConsentFlip"));
    m.h.key("Escape");
    m.h.step(1);
    EXPECT_FALSE(m.h.find(kPopup, true));
}

TEST(Consent, WithoutTheConsentFeatureNeitherDialogNorButtonIsShown) {
    StartMenu m({}, nullptr);
    // The flag is changed after the first load, so the scene is loaded again to apply it. Consent
    // is still unconfirmed here, which means the dialog would appear if the flag were ignored.
    m.dm->adsSettings.GDPRconsent = false;
    m.load();
    EXPECT_FALSE(m.h.find(kDialog));
    EXPECT_FALSE(m.h.find("Canvas/Buttons/Row/Privacy", true));
}

// Every label of the popups beside the game reads a text of the language, in all four.
TEST(PopupTexts, EveryLabelIsFilledInEveryLanguage) {
    for (const char* language : {"english", "german", "spanish", "french"}) {
        SCOPED_TRACE(language);
        StartMenu m({}, [language] {
            StartMenu::consentConfirmed();
            eng::Prefs::setString("language", language);
            // Marks the language as already chosen, which keeps the language chooser from opening
            // over the menu.
            eng::Prefs::setInt("lang_chosen", 1);
        });
        m.openList();
        // The chest's message appears after an opening.
        ASSERT_TRUE(m.h.tap("Canvas/Directories/Rewards/Chest"));
        eng::SceneObject* canvas = Common::getRootTransform();
        // Instantiating the templates directly puts all five under the canvas at once, without
        // following the taps and conditions that would normally open them.
        for (const char* name : {"GDPR_dialog", "GDPR", "RatePopup", "MoreGamesPopup", "MoreGamesMenuButton"}) {
            auto tpl = Common::LoadTemplate(name);
            ASSERT_TRUE(tpl) << name;
            eng::instantiate(*tpl, canvas);
        }
        m.h.step(3);
        int labels = 0;
        for (LocalizedText* l : canvas->getComponentsInChildren<LocalizedText>(false)) {
            const std::string& shown = l->getComponent<eng::Text>()->text;
            EXPECT_FALSE(shown.empty() || shown == "Undefined") << l->object()->path();
            // A missing text may also be part of a longer label, so the word is searched for
            // anywhere in it.
            EXPECT_EQ(shown.find("Undefined"), std::string::npos) << l->object()->path();
            ++labels;
        }
        // Keeps the loop from passing with nothing to check: at least 21 labels must have been
        // visited.
        EXPECT_GT(labels, 20);
        EXPECT_TRUE(m.h.find("Canvas/Directories/Rewards/RewardInfo/Text", true));
    }
}
