/*
 * Supplies the base that a concrete storage overrides: the sprite and preparation calls throw
 * NotImplementedException, and the list of own loading steps is empty. The two task functions are
 * not coroutines, so they throw at the call itself, before there is a task to wait for.
 */
#include "game/storage/Storage.h"

#include "engine/io/Prefs.h"

Storage::Storage() : langFileName(eng::Prefs::getString("language", "english") + ".json") {}

std::shared_ptr<eng::Sprite> Storage::getTaskPictureSprite(const std::string&) {
    throw NotImplementedException("Storage.getTaskPictureSprite");
}
std::shared_ptr<eng::Sprite> Storage::getFlagSprite(const std::string&) {
    throw NotImplementedException("Storage.getFlagSprite");
}
std::shared_ptr<eng::Sprite> Storage::getSubCategoryIcon(const std::string&) {
    throw NotImplementedException("Storage.getSubCategoryIcon");
}
eng::Task Storage::prepareLocalizedData(std::function<void(std::string)>) {
    throw NotImplementedException("Storage.prepareLocalizedData");
}
eng::Task Storage::prepareGameResources(std::vector<GameResourceMeta>, std::function<void(bool)>) {
    throw NotImplementedException("Storage.prepareGameResources");
}
std::vector<LoadingStepType> Storage::GetLoadingSteps() { return {}; }
