#include "game/storage/SelfStorage.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Http.h"
#include "engine/resources/Resources.h"
#include "game/storage/CoroutineWithData.h"
#include "game/common/Common.h"

std::shared_ptr<eng::Sprite> SelfStorage::packedSprite(const std::string& path) {
    auto texture = eng::resources::texture(path);
    if (!texture) throw std::runtime_error("No picture \"" + path + "\" in the packed resources");
    return Common::CreateSprite(texture);
}

std::shared_ptr<eng::Sprite> SelfStorage::getTaskPictureSprite(const std::string& path) { return packedSprite(path); }
std::shared_ptr<eng::Sprite> SelfStorage::getFlagSprite(const std::string& language) { return packedSprite(language); }
std::shared_ptr<eng::Sprite> SelfStorage::getSubCategoryIcon(const std::string& name) { return packedSprite(name); }

eng::Task SelfStorage::readPackagedFile(std::string fileName) {
    std::string text;
    std::string why;
    if (eng::files::isSafeName(fileName, &why)) {
        std::shared_ptr<eng::HttpRequest> request = eng::HttpClient::instance().get(eng::files::streamingAssetUrl(fileName));
        co_await eng::waitDone(request);
        if (request->succeeded())
            text = request->text();
        else
            eng::log::error("Content file " + fileName + " could not be read: " + request->error());
    } else {
        eng::log::error("Content file name \"" + fileName + "\" refused: " + why);
    }
    co_yield std::move(text);
}

eng::Task SelfStorage::prepareLocalizedData(std::function<void(std::string)> callback) {
    CoroutineWithData cd(owner_, readPackagedFile(langFileName));
    co_await cd.wait();
    const std::string* text = cd.resultAs<std::string>();
    std::string content = text ? *text : std::string();
    co_await eng::NextFrame{};
    if (callback) callback(std::move(content));
}

eng::Task SelfStorage::prepareGameResources(std::vector<GameResourceMeta>, std::function<void(bool)> callback) {
    co_yield true;
    if (callback) callback(true);
}
