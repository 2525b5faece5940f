// The storage of content packed with the application: the localized content file is read from the
// packaged assets folder (assets/StreamingAssets/) by URL, pictures come from the packed resources
// (assets/Resources/<path>.png). Everything is already there, so preparing pictures only waits a frame
// and the content file arrives in the frame its read completes.
#pragma once
#include "game/storage/Storage.h"

class SelfStorage : public Storage {
public:
    // A picture that is not in the packed resources throws std::runtime_error (a general error, not
    // FileNotExistEsception).
    std::shared_ptr<eng::Sprite> getTaskPictureSprite(const std::string& path) override;
    std::shared_ptr<eng::Sprite> getFlagSprite(const std::string& language) override;
    std::shared_ptr<eng::Sprite> getSubCategoryIcon(const std::string& name) override;
    // Reads the content file and calls `callback` with the text in the frame the read completes (the
    // next one for a packed file); empty when the file is missing or unreadable.
    eng::Task prepareLocalizedData(std::function<void(std::string)> callback) override;
    // Waits one frame, produces true, then calls `callback` (when given) with true.
    eng::Task prepareGameResources(std::vector<GameResourceMeta> list, std::function<void(bool)> callback = {}) override;

    // The packed picture at `path` as a whole-texture sprite; throws std::runtime_error when missing.
    static std::shared_ptr<eng::Sprite> packedSprite(const std::string& path);
    // Reads the packaged assets file `fileName` by URL and produces its text (empty on failure) as
    // the task's last value.
    static eng::Task readPackagedFile(std::string fileName);
};
