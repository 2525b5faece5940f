// Loading steps and the messages the loading screen shows for them.
//
// `LoadingSettings` is a settings record of the packed resources ("LoadingSettings.json"): one
// `LocalizedLoadingSteps` per language with the screen's texts. A new record holds the english
// defaults below; a file replaces whatever lists it names.
#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The numbers are fixed: the settings file stores them.
enum class LoadingStepType : int {
    saves = 0,
    pictures = 1,
    localized_data = 2,
    game_data = 3,
    internet_connection = 4,
    host_connection = 5,
};
inline constexpr int kLoadingStepTypeCount = 6;

enum class LoadingState : int { initial = 0, loading = 1, complete = 2, failed = 3 };

// One step's texts in one language.
struct LocalizedLoadingStep {
    LoadingStepType type = LoadingStepType::saves;
    std::string loadingMessage;  // shown while the step runs
    std::string errorMessage;    // shown in the error popup when it fails

    LocalizedLoadingStep() = default;
    LocalizedLoadingStep(LoadingStepType t, std::string loading, std::string error)
        : type(t), loadingMessage(std::move(loading)), errorMessage(std::move(error)) {}
    // The english texts for a step type ("Loading Data..." / "Loading Data Failed!" for an unknown one).
    static LocalizedLoadingStep defaultFor(LoadingStepType type);

    template <class IO>
    void fields(IO& io) {
        io("type", type);
        io("loadingMessage", loadingMessage);
        io("errorMessage", errorMessage);
    }
};

// A step of one start-up, with its state.
struct LoadingStep {
    LoadingStepType type = LoadingStepType::saves;
    std::string loadingMessage;
    std::string errorMessage;
    LoadingState state = LoadingState::initial;

    LoadingStep() = default;
    LoadingStep(LoadingStepType t, std::string loading, std::string error)
        : type(t), loadingMessage(std::move(loading)), errorMessage(std::move(error)) {}
    explicit LoadingStep(const LocalizedLoadingStep& s) : LoadingStep(s.type, s.loadingMessage, s.errorMessage) {}
};

// The loading screen's texts in one language.
struct LocalizedLoadingSteps {
    std::string language = "english";
    std::string defaultLoadingBarMessage = "Loading...";
    std::string startingMessage = "Starting!";
    std::string fileNotFoundMessage = "Resource file missing!";
    std::string unknownErrorMessage = "Oops! Unknown error...";
    std::vector<LocalizedLoadingStep> localizedLoadingSteps = defaultSteps();

    // One entry per step type, in type order, with the english texts.
    static std::vector<LocalizedLoadingStep> defaultSteps();

    template <class IO>
    void fields(IO& io) {
        io("language", language);
        io("defaultLoadingBarMessage", defaultLoadingBarMessage);
        io("startingMessage", startingMessage);
        io("fileNotFoundMessage", fileNotFoundMessage);
        io("unknownErrorMessage", unknownErrorMessage);
        io("localizedLoadingSteps", localizedLoadingSteps);
    }
};

struct LoadingSettings {
    std::vector<LocalizedLoadingSteps> localizedLoadingMessages = {LocalizedLoadingSteps{}};

    // The packed resource path of the record.
    static constexpr const char* kResourcePath = "LoadingSettings";
    // Reads the record from the packed resources. False (with the reason in `error`) when the file is
    // missing or malformed.
    static bool load(LoadingSettings& out, std::string* error = nullptr);

    // Lookups for a language: the entry is the first whose `language` equals it exactly. A language
    // without an entry falls back to the "english" entry (then to the first entry, then to the
    // defaults) with a warning logged once per language and record.
    // The step of that type in the language's entry; an empty step (type 0, no texts) when it has none.
    LocalizedLoadingStep getBeTypeAndLanguage(LoadingStepType type, std::string_view language) const;
    std::string getStartingMessage(std::string_view language) const;
    std::string getFileNotFoundMessage(std::string_view language) const;
    std::string getUnknownErrorMessage(std::string_view language) const;
    std::string getDefaultLoadingBarMessage(std::string_view language) const;

    // The entry used for `language` (see above).
    const LocalizedLoadingSteps& entryFor(std::string_view language) const;

    template <class IO>
    void fields(IO& io) {
        io("localizedLoadingMessages", localizedLoadingMessages);
    }

private:
    mutable std::set<std::string, std::less<>> warned_;  // languages already reported as missing
};
