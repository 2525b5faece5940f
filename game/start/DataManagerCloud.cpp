// The cloud copy of the progress: DataManager's entry points for the cloud-save service.
#include <climits>
#include <memory>

#include "engine/app/Options.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/resources/Template.h"
#include "engine/services/CloudSave.h"
#include "game/common/Common.h"
#include "game/save/SaveJson.h"
#include "game/save/SaveManager.h"
#include "game/save/SavePopup.h"
#include "game/start/DataManager.h"

namespace {

[[maybe_unused]] const bool kCloudDirOptionDeclared = eng::app::declareOption(
    {"cloud-dir", "DIR", "keep a cloud copy of the progress in that folder (one a sync tool carries between machines)",
     [](const std::string& dir) { return dir.empty() ? std::string("takes a folder") : std::string(); }});

// The folder the installed folder backend serves (empty: none installed by the game data).
std::string gInstalledFolder;
const bool kStaticsReset = eng::StaticState::add("DataManagerCloud", [] { gInstalledFolder.clear(); });

constexpr const char* kCloudSource = "(cloud copy)";

// The reader holds a number no counter can take at the counter's limit. The save file keeps such a
// value; a copy from elsewhere that holds one is damaged or forged (a level at the limit would be
// "ahead" of every real record and, taken, finish every category), so it is not offered.
bool holdsNumberOutOfRange(const DataToSave& d) {
    auto atLimit = [](long long v) { return v >= INT_MAX || v <= INT_MIN; };
    if (atLimit(d.coinsCount)) return true;
    for (const auto& r : d.levelsInfo) {
        if (!r) continue;
        for (long long v : {r->currentLevel, r->lettersOppened, r->openedPictures, r->levelBet})
            if (atLimit(v)) return true;
        for (int v : r->openedPlanks)
            if (atLimit(v)) return true;
        for (const FailedLevel& f : r->failedLevels)
            if (atLimit(f.orderNumber) || atLimit(f.coins)) return true;
    }
    return false;
}

}  // namespace

std::string DataManager::CloudSaveFolder() const {
    if (std::optional<std::string> dir = eng::app::option("cloud-dir")) return *dir;
    return cloudSaveFolder;
}

bool DataManager::IsCloudSaveOn() const { return adsSettings.googlePlaySaves || !CloudSaveFolder().empty(); }

void DataManager::useCloudBackend() {
    const std::string folder = CloudSaveFolder();
    if (!folder.empty() && folder != gInstalledFolder) {
        eng::CloudSave::setInstance(std::make_unique<eng::FolderCloudSave>(folder));
        gInstalledFolder = folder;
    }
    if (IsCloudSaveOn()) eng::CloudSave::instance().setSignInListener([](bool signedIn) { OnCloudSignInChanged(signedIn); });
}

void DataManager::SyncWithCloud() {
    if (!IsCloudSaveOn()) return;
    eng::Ref<DataManager> self(this);
    auto fetch = [self] {
        eng::CloudSave::instance().read([self](const eng::CloudResult& r) {
            DataManager* dm = self.get();
            if (!dm) return;
            if (!r.ok) {
                eng::log::warning("The cloud copy of the progress could not be fetched: " + r.error);
            } else if (!r.found) {
                dm->uploadLocalRecord();  // nothing stored yet: this device's record is the copy
            } else {
                dm->CheckIsPopupNeeded(r.text);
            }
        });
    };
    eng::CloudSave& cloud = eng::CloudSave::instance();
    if (cloud.isSignedIn()) {
        fetch();
        return;
    }
    cloud.signIn([fetch](const eng::CloudResult& r) {
        if (r.ok) fetch();
    });
}

void DataManager::uploadLocalRecord() {
    if (!saveInstance_) return;
    eng::CloudSave::instance().write(save_json::write(saveInstance_->saveData), [](const eng::CloudResult& r) {
        if (!r.ok) eng::log::warning("The progress could not be copied to the cloud: " + r.error);
    });
}

void DataManager::CheckIsPopupNeeded(const std::string& text) {
    if (!saveInstance_) return;
    std::string why;
    std::optional<DataToSave> cloud = SaveManager::ReadRecord(text, kCloudSource, &why);
    if (cloud && holdsNumberOutOfRange(*cloud)) {
        why = "a number in it is out of range";
        cloud.reset();
    }
    if (!cloud) {
        // Another version's format or a damaged copy: replacing either side could lose progress.
        eng::log::error("The cloud copy of the progress cannot be read (" + why + "); it is ignored and the progress on this device kept");
        return;
    }
    if (saveInstance_->saveData.Equals(*cloud)) {
        saveInstance_->Save(path);
        uploadLocalRecord();
        return;
    }
    GpPopup(text);
}

void DataManager::GpPopup(const std::string& text) {
    std::optional<DataToSave> record = SaveManager::ReadRecord(text, kCloudSource);
    if (!record) return;
    // A fetch after every save could stack offers of the same copy.
    if (eng::World::get().findObjectOfType<SavePopup>()) return;
    eng::SceneObject* canvas = Common::getRootTransform();
    auto tpl = canvas ? Common::LoadTemplate("SavePopup") : nullptr;
    if (!tpl) return;
    eng::SceneObject* made = eng::instantiate(*tpl, canvas);
    if (auto* popup = made->getComponent<SavePopup>()) {
        eng::Ref<DataManager> self(this);
        popup->OnStart(std::move(*record), [self](const DataToSave& r) {
            if (DataManager* dm = self.get()) dm->SaveFromGP(r);
        });
    }
}

void DataManager::SaveFromGP(const DataToSave& record) {
    if (!saveInstance_) return;
    coins = record.coinsCount;
    saveInstance_->SetCoinsData(record.coinsCount);
    saveInstance_->SetAds(record.ads);
    for (const auto& r : record.levelsInfo)
        if (r) saveInstance_->SetDirectoryState(std::make_shared<LevelInfo>(*r));
    saveInstance_->Save(path);
    Reload();
}
