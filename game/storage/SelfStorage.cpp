#include "game/storage/SelfStorage.h"

#include <memory>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Http.h"
#include "engine/resources/Resources.h"
#include "game/common/Common.h"

std::shared_ptr<eng::Sprite> SelfStorage::packedSprite(const std::string& path) {
    auto texture = eng::resources::texture(path);
    if (!texture) throw std::runtime_error("No picture \"" + path + "\" in the packed resources");
    return Common::CreateSprite(texture);
}

std::shared_ptr<eng::Sprite> SelfStorage::getTaskPictureSprite(const std::string& path) { return packedSprite(path); }
std::shared_ptr<eng::Sprite> SelfStorage::getFlagSprite(const std::string& language) { return packedSprite(language); }
std::shared_ptr<eng::Sprite> SelfStorage::getSubCategoryIcon(const std::string& name) { return packedSprite(name); }

namespace {
// Reads the packaged assets file `fileName` into `*text` (left empty on failure). Awaited, it hands
// back in the frame the read completes: a packed file is there at the next poll, and nothing in
// between asks for another frame.
eng::Task readPackagedInto(std::string fileName, std::shared_ptr<std::string> text) {
    std::string why;
    if (!eng::files::isSafeName(fileName, &why)) {
        eng::log::error("Content file name \"" + fileName + "\" refused: " + why);
        co_return;
    }
    std::shared_ptr<eng::HttpRequest> request = eng::HttpClient::instance().get(eng::files::streamingAssetUrl(fileName));
    co_await eng::waitDone(request);
    if (request->succeeded())
        *text = request->text();
    else
        eng::log::error("Content file " + fileName + " could not be read: " + request->error());
}
}  // namespace

eng::Task SelfStorage::readPackagedFile(std::string fileName) {
    auto text = std::make_shared<std::string>();
    co_await readPackagedInto(std::move(fileName), text);
    co_yield std::move(*text);
}

eng::Task SelfStorage::prepareLocalizedData(std::function<void(std::string)> callback) {
    // Awaited directly rather than through a CoroutineWithData and its value: each of those hand-overs
    // costs a frame, and the start-up draws the loading screen for every frame it waits.
    auto text = std::make_shared<std::string>();
    co_await readPackagedInto(langFileName, text);
    if (callback) callback(std::move(*text));
}

eng::Task SelfStorage::prepareGameResources(std::vector<GameResourceMeta>, std::function<void(bool)> callback) {
    co_yield true;
    if (callback) callback(true);
}
