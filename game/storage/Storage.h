// Where content comes from. The start-up creates one storage per start-up: `SelfStorage` for
// content packed with the application, a remote storage for content on a web server.
//
// A storage delivers the localized content file's text, makes the pictures the game is about to
// show available, hands out a picture as a sprite, and names the loading steps of its own.
// Picture paths are relative to the content root: "<category>/<level>" ("Animals/7", "Animals/7_2"),
// "<category>/icon", a language name for its flag, a group's `iconName` for its icon.
//
// Operations that take time are waiting tasks; their callbacks run on the main thread. Tasks get
// their inputs by value and never reach back into the storage object after they started, so a
// storage replaced by a reload does not leave a task pointing at freed memory.
#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/render/Sprite.h"
#include "game/storage/GameResourceMeta.h"
#include "game/storage/LoadingSettings.h"

// An operation the storage kind does not provide.
struct NotImplementedException : std::logic_error {
    explicit NotImplementedException(const std::string& what) : std::logic_error(what + " is not implemented") {}
};

class Storage {
public:
    // Fixes the content file's name: the preference "language" (default "english") + ".json".
    Storage();
    virtual ~Storage() = default;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // Pictures as sprites. Throw on failure: FileNotExistEsception for a picture that is not there
    // (remote storage), ReadingFileException for one that cannot be read, another std::exception
    // for anything else.
    virtual std::shared_ptr<eng::Sprite> getTaskPictureSprite(const std::string& path);
    virtual std::shared_ptr<eng::Sprite> getFlagSprite(const std::string& language);
    virtual std::shared_ptr<eng::Sprite> getSubCategoryIcon(const std::string& name);
    // Delivers the content file's text to `callback` (empty text when it cannot be had).
    virtual eng::Task prepareLocalizedData(std::function<void(std::string)> callback);
    // Makes the listed pictures available; produces (co_yield) true or false as its last value and
    // then calls `callback` (when given) with the same.
    virtual eng::Task prepareGameResources(std::vector<GameResourceMeta> list, std::function<void(bool)> callback = {});
    // Loading steps of this storage kind, after the game data's own. None for the base.
    virtual std::vector<LoadingStepType> GetLoadingSteps();

    const std::string& contentFileName() const { return langFileName; }

    // The component whose tasks the storage's inner waits run as (they stop with it); it must
    // outlive the storage. Null: engine-owned tasks.
    void setOwner(eng::Component* owner) { owner_ = owner; }

protected:
    std::string langFileName;
    eng::Component* owner_ = nullptr;
};
