// The loading screen of the game data's start-up: the message of the step now running, a progress
// bar that grows as steps complete, removal 0.9 s after the last step, and the error popup for the
// first failed step.
//
// `DataManager` adds this component to its own object at each start-up and calls `Initialize`; the
// steps then change through `changeLoadingStepState` (DataManager::startLoadingStep and
// finishLoadingStep). The screen is the packed template "LoadingScreen", placed under the main
// canvas, with a label "Text", a bar root "Bar" and the bar template "Bar/LoadingBar" (which carries
// the clip "ColorFadeIn"). The bar is drawn as a stack of copies of the bar template, one per
// change of progress, each scaled to the fraction of steps complete.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/storage/LoadingSettings.h"

class LoadingManager : public eng::Component {
    ENG_COMPONENT(LoadingManager)
public:
    std::vector<LoadingStep> loadingSteps;
    eng::Ref<eng::SceneObject> loadingScreen;
    eng::Ref<eng::Text> loadingText;
    eng::Ref<eng::SceneObject> loadingBar;
    eng::Ref<eng::SceneObject> currentBar;
    eng::Ref<eng::SceneObject> loadingBarRoot;
    bool isLoaded = false;
    bool isError = false;
    LoadingSettings loadingSettings;
    float progress = 0;
    std::string startingMessage;

    // Seconds between the last step completing and the screen's removal.
    static constexpr float kRemoveDelay = 0.9f;

    // Builds the screen for `types` (in that order) with the texts of `language`. When the settings
    // record is missing from the packed resources (or malformed) this logs "There is no
    // LoadingSettings.asset in Resources folder" and goes on with the default texts; a step the
    // record has no texts for gets the default ones. Without the screen template (or a main canvas)
    // the steps are still followed: the start-up finishes, and a failure still shows the error popup.
    void Initialize(const std::vector<LoadingStepType>& types, const std::string& language);
    // Sets the state of every step of that type (none when the list has no such step).
    void changeLoadingStepState(LoadingStepType type, LoadingState state);

    // Texts of the current language (the preference "language", default "english").
    std::string getFileNotFoundMessage() const;
    std::string getUnknownErrorMessage() const;
    // The `pictures` step's error message.
    std::string getResourcesErrorMessage() const;

protected:
    void update() override;

private:
    void addBarCopy(float fraction);
    bool removalScheduled_ = false;
    bool screenMissing_ = false;  // the screen could not be made
};
