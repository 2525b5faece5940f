// The pictures the screens show, asked of the storage of the current start-up. A picture that
// cannot be had shows the error popup with the loading settings' message for the current language
// (the defaults below without a loading screen) and the error goes on to the caller.
//
// The start-up installs the storage and its loading screen at every start-up (`use`); the board and
// the menus reach them through `ContentPictures::Instance`.
#pragma once
#include <memory>
#include <string>

#include "engine/core/Ref.h"

namespace eng {
class Sprite;
}
class LoadingManager;
class Storage;

// Texts of the loading settings for the current language.
struct PictureMessages {
    std::string fileNotFound = "Resource file missing!";
    std::string unknownError = "Oops! Unknown error...";
    std::string resources = "Loading Resources Failed!";
};

class ContentPictures {
public:
    static inline ContentPictures* Instance = nullptr;  // the live one; null before start-up

    // `storage` (owned by the caller, may be null) and the loading screen whose messages are used.
    void use(Storage* storage, eng::Ref<LoadingManager> loading);
    Storage* storage() const { return storage_; }

    // The messages of the loading screen when there is one, else the defaults.
    PictureMessages messages() const;

    // A level's picture ("<category>/<level>"). Throws after showing the error popup (missing file:
    // FileNotExistEsception; anything else: its own exception, also for a missing storage).
    std::shared_ptr<eng::Sprite> getTaskPictureSprite(const std::string& picturePath);
    // A language's flag and a group's icon. On failure: a blank sprite, unless `debugButton` is on,
    // which shows the error popup and throws.
    std::shared_ptr<eng::Sprite> getFlagSprite(const std::string& language);
    std::shared_ptr<eng::Sprite> getSubCategoryIcon(const std::string& name);

private:
    Storage* storage_ = nullptr;
    eng::Ref<LoadingManager> loading_;
};
