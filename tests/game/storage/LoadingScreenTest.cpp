// The loading screen on its own (steps driven by the test) and its settings record.
#include "game/storage/LoadingManager.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Json.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "tests/support/Harness.h"

namespace {

using T = LoadingStepType;
using S = LoadingState;

// The order matters to the failure test: of several failed steps, the one listed first is named in
// the popup.
const std::vector<LoadingStepType> kPacked = {T::saves, T::pictures, T::localized_data, T::game_data};

class LoadingScreen : public ::testing::Test {
protected:
    // The canvas is made before the manager, and the tests look for the screen and the popup
    // beneath it.
    void SetUp() override {
        eng::SceneObject* canvas = eng::World::get().create("Canvas");
        canvas->tag = "main_canvas";
        canvas->addComponent<eng::Canvas>();
        lm = eng::World::get().create("Host")->addComponent<LoadingManager>();
    }
    // The step after Initialize comes before any test reads the label or the bar. Tests that
    // change a state likewise step once before they read the result.
    void begin(const std::vector<LoadingStepType>& steps = kPacked, const std::string& language = "english") {
        lm->Initialize(steps, language);
        h.step(1);
    }
    // Without a label this returns a text that no expectation uses, so the comparison fails
    // readably instead of reading through a null pointer.
    std::string label() const { return lm->loadingText ? lm->loadingText->text : "<no label>"; }
    // The bar's fill is its horizontal scale, from 0 to 1; -1 stands for no bar at all.
    float bar() const { return lm->currentBar ? lm->currentBar->rect.localScale.x : -1.f; }
    std::string popup() const {
        eng::SceneObject* m = h.find("Canvas/ErrorPopup/Canvas/Message");
        return m ? m->getComponent<eng::Text>()->text : "<no popup>";
    }

    test::Harness h;
    LoadingManager* lm = nullptr;
};

TEST_F(LoadingScreen, ShowsTheRunningStepAndAQuarterPerCompletedStep) {
    begin();
    EXPECT_EQ(label(), "Starting!");  // nothing loading yet
    EXPECT_EQ(bar(), 0.f);
    struct Step {
        LoadingStepType type;
        LoadingStepType next;
        const char* label;
        float bar;
    };
    // Each row completes one step and starts another, in a different order from kPacked. The bar
    // counts completed steps, not places in the list: two of four give 0.5, although pictures,
    // second in the list, is still waiting.
    const Step steps[] = {
        {T::saves, T::localized_data, "Loading Localized Data...", 0.25f},
        {T::localized_data, T::game_data, "Loading Game Data...", 0.5f},
        {T::game_data, T::pictures, "Loading Resources...", 0.75f},
    };
    // Started by hand, because each row in the loop completes a step that must already be running.
    lm->changeLoadingStepState(T::saves, S::loading);
    h.step(1);
    EXPECT_EQ(label(), "Loading Saves...");
    for (const Step& s : steps) {
        lm->changeLoadingStepState(s.type, S::complete);
        // Both changes are made before the next step, so the screen never shows a moment with
        // nothing loading and the label goes straight to the next text.
        lm->changeLoadingStepState(s.next, S::loading);
        h.step(1);
        EXPECT_EQ(label(), s.label);
        EXPECT_FLOAT_EQ(bar(), s.bar);
        EXPECT_FALSE(lm->isLoaded);
    }
    // The bar is a stack of copies of growing width over the (empty) template.
    eng::SceneObject* root = h.find("Canvas/LoadingScreen/Bar");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->childCount(), 5u);  // template, the first copy, three progress copies
    // The template stays at width 0; the visible progress is on the copies after it, the latest of
    // which bar() reads.
    EXPECT_EQ(root->child(0)->rect.localScale.x, 0.f);

    lm->changeLoadingStepState(T::pictures, S::complete);
    h.step(1);
    // With every step complete none is loading, so the label returns to the starting text.
    EXPECT_EQ(label(), "Starting!");
    EXPECT_FLOAT_EQ(bar(), 1.f);
    EXPECT_TRUE(lm->isLoaded);
    // The screen outlives isLoaded by kRemoveDelay. The two waits end 0.05 before and 0.05 after
    // that moment, so the test notices removal that is too early as well as too late.
    h.wait(LoadingManager::kRemoveDelay - 0.05);
    EXPECT_NE(h.find("Canvas/LoadingScreen"), nullptr);
    h.wait(0.1);
    EXPECT_EQ(h.find("Canvas/LoadingScreen"), nullptr);
    EXPECT_FALSE(lm->isError);
}

TEST_F(LoadingScreen, RemoteStepsAddASixthEach) {
    // With two more steps there are six in all, so one completed step is worth 1/6 and not 1/4.
    // The completed one stands fifth in the list, which again makes no difference to the bar.
    std::vector<LoadingStepType> steps = kPacked;
    steps.push_back(T::internet_connection);
    steps.push_back(T::host_connection);
    begin(steps);
    lm->changeLoadingStepState(T::internet_connection, S::complete);
    lm->changeLoadingStepState(T::host_connection, S::loading);
    h.step(1);
    EXPECT_EQ(label(), "Establishing Host Connection...");
    EXPECT_FLOAT_EQ(bar(), 1.f / 6.f);
}

TEST_F(LoadingScreen, TheFirstFailedStepInListOrderNamesThePopupAndTheScreenStops) {
    begin();
    // game_data fails first in time, but localized_data stands before it in kPacked and so gives
    // the popup its text. Both fail before the step, so the screen meets them together.
    lm->changeLoadingStepState(T::game_data, S::failed);
    lm->changeLoadingStepState(T::localized_data, S::failed);
    h.step(1);
    EXPECT_TRUE(lm->isError);
    EXPECT_EQ(popup(), "Loading Localized Data Failed!");
    // Inert from now on: later changes draw nothing and open no second popup.
    lm->changeLoadingStepState(T::saves, S::complete);
    lm->changeLoadingStepState(T::pictures, S::failed);
    // The completed saves step would otherwise have moved the bar to 0.25, and the failed pictures
    // step stands even earlier in the list than the one already shown.
    h.step(3);
    EXPECT_EQ(eng::World::get().findAllNamed("ErrorPopup").size(), 1u);
    EXPECT_EQ(bar(), 0.f);
    EXPECT_FALSE(lm->isLoaded);
}

TEST_F(LoadingScreen, ChangingAStepThatIsNotListedChangesNothing) {
    begin();
    // Neither type is in kPacked. If they were taken in, the first would set isError and the
    // second would move the bar.
    lm->changeLoadingStepState(T::host_connection, S::failed);
    lm->changeLoadingStepState(T::internet_connection, S::complete);
    h.step(1);
    EXPECT_FALSE(lm->isError);
    EXPECT_EQ(bar(), 0.f);
    // Also makes sure that no listed step was changed in place of the missing one.
    for (const auto& s : lm->loadingSteps) EXPECT_EQ(s.state, S::initial);
}

TEST_F(LoadingScreen, ALanguageWithoutTextsFallsBackToEnglishWithAWarning) {
    begin(kPacked, "klingon");
    // The warning is already there after begin, before any step has started.
    EXPECT_TRUE(h.logged("LoadingSettings has no entry for the language \"klingon\""));
    lm->changeLoadingStepState(T::saves, S::loading);
    h.step(1);
    EXPECT_EQ(label(), "Loading Saves...");
    EXPECT_EQ(lm->startingMessage, "Starting!");
}

TEST_F(LoadingScreen, MessagesForPictureFailuresFollowTheLanguagePreference) {
    begin();
    EXPECT_EQ(lm->getFileNotFoundMessage(), "Resource file missing!");
    EXPECT_EQ(lm->getUnknownErrorMessage(), "Oops! Unknown error...");
    // The same text as the error message of the pictures step in the default table.
    EXPECT_EQ(lm->getResourcesErrorMessage(), "Loading Resources Failed!");
}

TEST(LoadingTexts, DefaultsCoverEveryStepType) {
    LoadingSettings s;
    ASSERT_EQ(s.localizedLoadingMessages.size(), 1u);
    // The last row uses a number outside the six named types and shows that defaultFor then gives
    // a general text instead of an empty one.
    const struct {
        LoadingStepType type;
        const char* loading;
        const char* error;
    } table[] = {
        {T::saves, "Loading Saves...", "Loading Saves Failed!"},
        {T::pictures, "Loading Resources...", "Loading Resources Failed!"},
        {T::localized_data, "Loading Localized Data...", "Loading Localized Data Failed!"},
        {T::game_data, "Loading Game Data...", "Loading Game Data Failed!"},
        {T::internet_connection, "Establishing Internet Connection...", "Internet Connection Failed!"},
        {T::host_connection, "Establishing Host Connection...", "Host Connection Failed!"},
        {static_cast<LoadingStepType>(9), "Loading Data...", "Loading Data Failed!"},
    };
    for (const auto& row : table) {
        LocalizedLoadingStep d = LocalizedLoadingStep::defaultFor(row.type);
        EXPECT_EQ(d.loadingMessage, row.loading);
        EXPECT_EQ(d.errorMessage, row.error);
    }
    // Casting the counter works only while the types are numbered from 0 without gaps; a new type
    // has to keep to that and raise the count.
    for (int t = 0; t < kLoadingStepTypeCount; ++t) {
        auto type = static_cast<LoadingStepType>(t);
        EXPECT_EQ(s.getBeTypeAndLanguage(type, "english").loadingMessage, LocalizedLoadingStep::defaultFor(type).loadingMessage);
    }
    EXPECT_EQ(s.getDefaultLoadingBarMessage("english"), "Loading...");
    EXPECT_EQ(s.getStartingMessage("english"), "Starting!");
}

TEST(LoadingTexts, AnEntryWithoutAStepGivesAnEmptyStep) {
    // The record holds a single step with type 2, which is localized_data, as the later lookup of
    // "x" shows.
    auto s = eng::fromJsonText<LoadingSettings>(
        R"({"localizedLoadingMessages": [{"language": "english", "localizedLoadingSteps": [{"type": 2, "loadingMessage": "x"}]}]})");
    LocalizedLoadingStep missing = s.getBeTypeAndLanguage(T::pictures, "english");
    // saves is merely the type an empty step starts with. It doesn't mean that a saves step was
    // found; the empty texts are what tell a missing step.
    EXPECT_EQ(missing.type, T::saves);
    EXPECT_TRUE(missing.loadingMessage.empty());
    EXPECT_TRUE(missing.errorMessage.empty());
    EXPECT_EQ(s.getBeTypeAndLanguage(T::localized_data, "english").loadingMessage, "x");
    EXPECT_EQ(s.getStartingMessage("english"), "Starting!");  // left out of the file: the default
}

// The shipped record holds every language of the sample game, each with every step.
TEST(LoadingTexts, ShippedRecordCoversEveryLanguageAndStep) {
    test::Harness h;
    LoadingSettings s;
    std::string why;
    // Stops here on failure, because the checks below would otherwise run on the built-in defaults
    // and not on the shipped record.
    ASSERT_TRUE(LoadingSettings::load(s, &why)) << why;
    for (const char* language : {"english", "german", "spanish", "french"}) {
        const LocalizedLoadingSteps& e = s.entryFor(language);
        // An unknown language falls back to English, so comparing the name is what shows that the
        // entry is really this language's own.
        EXPECT_EQ(e.language, language);
        EXPECT_FALSE(e.startingMessage.empty());
        EXPECT_FALSE(e.fileNotFoundMessage.empty());
        EXPECT_FALSE(e.unknownErrorMessage.empty());
        for (int t = 0; t < kLoadingStepTypeCount; ++t) {
            LocalizedLoadingStep step = s.getBeTypeAndLanguage(static_cast<LoadingStepType>(t), language);
            // A missing step comes back with type saves, which is 0. This comparison therefore
            // catches a gap for every other type, and the empty texts catch it for saves.
            EXPECT_EQ(static_cast<int>(step.type), t) << language;
            EXPECT_FALSE(step.loadingMessage.empty()) << language << " " << t;
            EXPECT_FALSE(step.errorMessage.empty()) << language << " " << t;
        }
    }
    // Checked at the end, so that it covers all the lookups above: none of them may have fallen
    // back to English.
    EXPECT_FALSE(h.logged("has no entry"));
}

}  // namespace
