/*
 * Chooses the scene that follows a solved level and then decides whether a video is shown. The
 * decision itself takes plain values, so it depends on no global state.
 */
#include "game/board/LevelFlow.h"

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/services/Ads.h"
#include "game/data/GameData.h"
#include "game/save/Progress.h"
#include "game/common/Common.h"

namespace {
const bool kStaticsReset = eng::StaticState::add("RewardedVideoState", [] { RewardedVideoState::doubleCoins = false; });
}  // namespace

namespace Common {

bool ShowVideoAd() {
    if (!eng::Advertisement::isReady()) return false;
    eng::Advertisement::show();
    return true;
}

bool IsBetweenLevelsVideoDue(const BetweenLevelsVideo& s, int nextLevel) {
    // The first test also guards the remainder below against division by zero. With a video every
    // 3 levels, nextLevel 7 means level 6 was just solved, and 6 % 3 is 0, so it is due.
    return s.showAdAfterLevel >= 1 && s.adsAllowed && !s.doubleCoins && s.videoAds && !s.adMob &&
           (nextLevel - 1) % s.showAdAfterLevel == 0;
}

void OnLevelComplete(std::shared_ptr<LevelInfo> data) {
    GameData* dm = GameData::Instance;
    Progress* progress = Progress::Instance;
    if (!dm || !progress || !data) {
        eng::log::error("Cannot move on: there is no game data or no progress record");
        return;
    }
    BetweenLevelsVideo video;
    video.showAdAfterLevel = dm->adsSettings.showAdAfterLevel;
    video.videoAds = dm->adsSettings.videoAds;
    video.adMob = dm->adsSettings.adMob;
    video.adsAllowed = progress->IsAdsAllowed();
    // Read before the scene is loaded, since a reward button created there clears the flag.
    video.doubleCoins = RewardedVideoState::doubleCoins;

    const CurrentTask task = progress->GetData(data->directoryName);
    // The record is already advanced: in a category of 20 levels, 20 is still to be played and 21
    // means it is finished.
    if (data->currentLevel > task.dirLength) {
        dm->isCategoryCompleted = true;
        LoadScene(0);
    } else {
        LoadScene(1);
    }

    if (IsBetweenLevelsVideoDue(video, data->currentLevel)) ShowVideoAd();
}

}  // namespace Common
