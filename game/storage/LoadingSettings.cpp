/*
 * Supplies the loading texts from built-in english defaults or from the packed JSON record. The
 * text lookups all go through `entryFor`, which yields some entry for any language, so a caller
 * gets fallback texts and not a failure. A step lookup can still come back empty; `LoadingManager`
 * fills that gap with `defaultFor`.
 */
#include "game/storage/LoadingSettings.h"


#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "engine/resources/Resources.h"

LocalizedLoadingStep LocalizedLoadingStep::defaultFor(LoadingStepType type) {
    switch (type) {
        case LoadingStepType::saves: return {type, "Loading Saves...", "Loading Saves Failed!"};
        case LoadingStepType::pictures: return {type, "Loading Resources...", "Loading Resources Failed!"};
        case LoadingStepType::localized_data: return {type, "Loading Localized Data...", "Loading Localized Data Failed!"};
        case LoadingStepType::game_data: return {type, "Loading Game Data...", "Loading Game Data Failed!"};
        case LoadingStepType::internet_connection:
            return {type, "Establishing Internet Connection...", "Internet Connection Failed!"};
        case LoadingStepType::host_connection: return {type, "Establishing Host Connection...", "Host Connection Failed!"};
    }
    // Reached for a number outside the enumerators, which a cast can produce, for example type 9.
    return {type, "Loading Data...", "Loading Data Failed!"};
}

std::vector<LocalizedLoadingStep> LocalizedLoadingSteps::defaultSteps() {
    std::vector<LocalizedLoadingStep> out;
    // The cast relies on the enumerators running from 0 without gaps. A new step type must also
    // raise `kLoadingStepTypeCount`, or it gets no default entry here.
    for (int t = 0; t < kLoadingStepTypeCount; ++t) out.push_back(LocalizedLoadingStep::defaultFor(static_cast<LoadingStepType>(t)));
    return out;
}

bool LoadingSettings::load(LoadingSettings& out, std::string* error) {
    auto j = eng::resources::json(kResourcePath);
    if (!j) {
        // A null result covers two cases; asking for the raw text tells a file that does not parse
        // from one that is not there.
        if (error) *error = eng::resources::text(kResourcePath) ? "LoadingSettings.json is not valid JSON" : "no LoadingSettings.json";
        return false;
    }
    try {
        // Reading into a local record keeps `out` unchanged when the reader throws halfway.
        LoadingSettings s;
        eng::JsonReader::read(*j, s, "LoadingSettings.json");
        out = std::move(s);
        return true;
    } catch (const eng::JsonError& e) {
        if (error) *error = e.what();
        return false;
    }
}

const LocalizedLoadingSteps& LoadingSettings::entryFor(std::string_view language) const {
    for (const auto& e : localizedLoadingMessages)
        if (e.language == language) return e;
    // `insert` reports true only when the language was not yet in the set, which limits the
    // warning to the first lookup.
    if (warned_.insert(std::string(language)).second)
        eng::log::warning("LoadingSettings has no entry for the language \"" + std::string(language) +
                          "\"; the english texts are used");
    for (const auto& e : localizedLoadingMessages)
        if (e.language == "english") return e;
    if (!localizedLoadingMessages.empty()) return localizedLoadingMessages.front();
    // Static, so the returned reference outlives the call. The other returns point into the
    // record's own list and hold only while that list is unchanged.
    static const LocalizedLoadingSteps defaults;
    return defaults;
}

LocalizedLoadingStep LoadingSettings::getBeTypeAndLanguage(LoadingStepType type, std::string_view language) const {
    for (const auto& s : entryFor(language).localizedLoadingSteps)
        if (s.type == type) return s;
    return {};
}

std::string LoadingSettings::getStartingMessage(std::string_view language) const { return entryFor(language).startingMessage; }
std::string LoadingSettings::getFileNotFoundMessage(std::string_view language) const {
    return entryFor(language).fileNotFoundMessage;
}
std::string LoadingSettings::getUnknownErrorMessage(std::string_view language) const {
    return entryFor(language).unknownErrorMessage;
}
std::string LoadingSettings::getDefaultLoadingBarMessage(std::string_view language) const {
    return entryFor(language).defaultLoadingBarMessage;
}
