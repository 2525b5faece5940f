/*
 * Hands pictures from the installed storage to the screens and decides what a failure looks like
 * to the player. A failed level picture shows a popup in the current language and the error is
 * rethrown, while flags and group icons share one helper that turns a failure into a blank sprite
 * unless the debug switch is on. Both routes turn a null storage into an exception, so it is
 * handled like a failed lookup.
 */
#include "game/storage/ContentPictures.h"

#include <stdexcept>

#include "engine/core/StaticState.h"
#include "engine/render/Sprite.h"
#include "game/common/Common.h"
#include "game/data/GameData.h"
#include "game/save/SaveErrors.h"
#include "game/storage/ErrorPopup.h"
#include "game/storage/LoadingManager.h"
#include "game/storage/Storage.h"

namespace {

const bool kStaticsReset = eng::StaticState::add("ContentPictures", [] { ContentPictures::Instance = nullptr; });

bool debugButtonOn() { return GameData::Instance && GameData::Instance->debugButton; }

// A menu icon: a blank sprite when it cannot be had, unless the debug switch asks to see why.
template <class Get>
std::shared_ptr<eng::Sprite> iconOrBlank(Storage* storage, Get get) {
    try {
        if (!storage) throw std::runtime_error("no storage");
        return get(*storage);
    } catch (const std::exception& e) {
        // Only the debug route reaches the popup, and it shows the raw exception text instead of a
        // localized message.
        if (!debugButtonOn()) return Common::CreateSprite();
        Common::ErrorPopup(e.what());
        throw;
    }
}

}  // namespace

void ContentPictures::use(Storage* storage, eng::Ref<LoadingManager> loading) {
    storage_ = storage;
    loading_ = std::move(loading);
}

PictureMessages ContentPictures::messages() const {
    PictureMessages m;
    if (const LoadingManager* lm = loading_.get()) {
        m.fileNotFound = lm->getFileNotFoundMessage();
        m.unknownError = lm->getUnknownErrorMessage();
        // The text is empty when the language's entry lists no pictures step; the test keeps that
        // from wiping the default.
        if (std::string r = lm->getResourcesErrorMessage(); !r.empty()) m.resources = r;
    }
    return m;
}

std::shared_ptr<eng::Sprite> ContentPictures::getTaskPictureSprite(const std::string& picturePath) {
    try {
        if (!storage_) throw std::runtime_error("no storage");
        return storage_->getTaskPictureSprite(picturePath);
    } catch (const FileNotExistEsception&) {
        Common::ErrorPopup(messages().fileNotFound);
        // A bare throw passes on the same exception, so the caller can still tell a missing file
        // from other failures.
        throw;
    } catch (const std::exception&) {
        Common::ErrorPopup(messages().unknownError);
        throw;
    }
}

std::shared_ptr<eng::Sprite> ContentPictures::getFlagSprite(const std::string& language) {
    return iconOrBlank(storage_, [&](Storage& s) { return s.getFlagSprite(language); });
}

std::shared_ptr<eng::Sprite> ContentPictures::getSubCategoryIcon(const std::string& name) {
    return iconOrBlank(storage_, [&](Storage& s) { return s.getSubCategoryIcon(name); });
}
