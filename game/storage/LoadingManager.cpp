/*
 * Follows the steps of a start-up and mirrors them on the loading screen. `Initialize` must come
 * first: it loads the texts, builds the screen and fills the step list. State changes are then
 * merely recorded, and `update` polls them to set the message, the bar and the loaded and error
 * flags. The first failure it finds ends all further updates. Screen objects are tested before
 * use, because the steps are followed even when the screen could not be made.
 */
#include "game/storage/LoadingManager.h"

#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Template.h"
#include "engine/ui/Text.h"
#include "game/storage/ErrorPopup.h"
#include "game/common/Common.h"

ENG_REGISTER_COMPONENT(LoadingManager);

namespace {
// Read anew at each call, so the picture messages follow a later change of the preference, while
// the step texts keep the language given to `Initialize`.
std::string currentLanguage() { return eng::Prefs::getString("language", "english"); }
}  // namespace

void LoadingManager::Initialize(const std::vector<LoadingStepType>& types, const std::string& language) {
    std::string why;
    if (!LoadingSettings::load(loadingSettings, &why)) {
        // The game waits for the steps to finish and shows their failures: without the record they
        // are still tracked, with the default texts, or the start-up would never end.
        eng::log::error("There is no LoadingSettings.asset in Resources folder (" + why + "); the default loading texts are used");
        // A failed load leaves its output untouched, so the record is put back to the defaults
        // explicitly.
        loadingSettings = LoadingSettings{};
    }

    auto tree = Common::LoadTemplate("LoadingScreen");
    eng::SceneObject* root = Common::getRootTransform();
    // Must be worked out before the tree is moved into the canvas. `update` needs the flag to tell
    // a screen that was never made from one that has already been removed.
    screenMissing_ = !tree || !root;
    if (screenMissing_) {
        eng::log::error(!tree ? "Loading screen template ~PREFABS/LoadingScreen is missing; the start-up goes on without it"
                              : "No scene object tagged main_canvas for the loading screen; the start-up goes on without it");
    } else {
        eng::SceneObject* screen = root->adopt(std::move(tree));
        loadingScreen.reset(screen);
        if (eng::SceneObject* label = screen->find("Text")) loadingText.reset(label->getComponent<eng::Text>());
        if (loadingText) loadingText->text = loadingSettings.getDefaultLoadingBarMessage(language);
        loadingBarRoot.reset(screen->find("Bar"));
        loadingBar.reset(screen->find("Bar/LoadingBar"));
        if (loadingBar && loadingBarRoot) currentBar.reset(eng::instantiate(*loadingBar, loadingBarRoot.get()));
    }

    startingMessage = loadingSettings.getStartingMessage(language);
    loadingSteps.clear();
    for (LoadingStepType t : types) {
        LocalizedLoadingStep step = loadingSettings.getBeTypeAndLanguage(t, language);
        // A lookup that finds nothing returns an empty step of type 0. For `game_data` the type
        // then differs, but for `saves` (also 0) it matches, so the empty texts have to be tested
        // as well.
        if (step.type != t || (step.loadingMessage.empty() && step.errorMessage.empty())) {
            // A step is found by its type when it changes state; one listed under another type would
            // never complete or fail, and the start-up would wait for ever.
            eng::log::warning("LoadingSettings has no texts for the loading step " + std::to_string(static_cast<int>(t)) +
                              " in \"" + language + "\"; the default texts are used");
            step = LocalizedLoadingStep::defaultFor(t);
        }
        loadingSteps.emplace_back(step);
    }
}

void LoadingManager::changeLoadingStepState(LoadingStepType type, LoadingState state) {
    for (auto& s : loadingSteps)
        if (s.type == type) s.state = state;
}

void LoadingManager::addBarCopy(float fraction) {
    if (!loadingBar || !loadingBarRoot) return;
    eng::SceneObject* bar = eng::instantiate(*loadingBar, loadingBarRoot.get());
    currentBar.reset(bar);
    // With one of four steps complete the new copy gets a horizontal scale of 0.25; copies added
    // earlier stay in place.
    bar->rect.localScale = {fraction, 1};
    if (auto* anim = bar->getComponent<eng::Animation>()) anim->play("ColorFadeIn");
}

void LoadingManager::update() {
    if (isError) return;
    // The steps are followed while the screen is up, and also when it could not be made at all.
    if (!loadingSteps.empty() && (loadingScreen || screenMissing_)) {
        const LoadingStep* running = nullptr;
        // When several steps run at once, the first in list order gives the message. With none
        // running, also between two steps, the starting message is shown.
        for (const auto& s : loadingSteps)
            if (s.state == LoadingState::loading) {
                running = &s;
                break;
            }
        if (loadingText)
            loadingText->text = running && !running->loadingMessage.empty() ? running->loadingMessage : startingMessage;

        size_t complete = 0;
        for (const auto& s : loadingSteps)
            if (s.state == LoadingState::complete) ++complete;
        float fraction = static_cast<float>(complete) / static_cast<float>(loadingSteps.size());
        // The exact comparison works because equal counts divide to exactly 1, as in 4/4, while
        // 3/4 gives 0.75. The test for an empty list above rules out a division by zero.
        if (fraction == 1.f) {
            isLoaded = true;
            if (!removalScheduled_ && loadingScreen) {
                eng::World::get().destroy(loadingScreen.get(), kRemoveDelay);
                // `update` keeps running during the delay, so without this flag the removal would
                // be scheduled again on each pass.
                removalScheduled_ = true;
            }
        }
        // Progress starts at 0, so no copy is added until a step completes. Any difference counts,
        // including a fall when a completed step changes state again.
        if (fraction != progress) {
            progress = fraction;
            addBarCopy(fraction);
        }
    }
    // Kept outside the screen condition, so a failure is reported even after the screen is gone.
    // The popup appears once: `isError` stops the next pass at the top.
    for (const auto& s : loadingSteps) {
        if (s.state == LoadingState::failed) {
            isError = true;
            Common::ErrorPopup(s.errorMessage);
            break;
        }
    }
}

std::string LoadingManager::getFileNotFoundMessage() const {
    return loadingSettings.getFileNotFoundMessage(currentLanguage());
}
std::string LoadingManager::getUnknownErrorMessage() const {
    return loadingSettings.getUnknownErrorMessage(currentLanguage());
}
std::string LoadingManager::getResourcesErrorMessage() const {
    // Empty when the language's entry has no such step, as no default is put in here;
    // `ContentPictures::messages` tests for that.
    return loadingSettings.getBeTypeAndLanguage(LoadingStepType::pictures, currentLanguage()).errorMessage;
}
