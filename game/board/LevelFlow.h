// Moving on after a solved level.
#pragma once
#include <memory>

#include "game/data/DataToSave.h"

namespace Common {

// `data` is the category's record already advanced to the next level. Loads the board again for
// that level, or, when the solved level was the category's last, marks the category completed
// and returns to the start menu (which then opens on the category list). Then shows the
// between-levels video when one is due.
void OnLevelComplete(std::shared_ptr<LevelInfo> data);

struct BetweenLevelsVideo {
    int showAdAfterLevel = 0;  // a video every this many levels; 0 = never
    bool adsAllowed = true;    // the save's ads flag
    bool doubleCoins = false;  // a doubled reward was just watched for
    bool videoAds = false;     // the ads SDK's videos are used
    bool adMob = false;        // another network is configured instead
};
// True when the video is due after solving level `nextLevel` − 1.
bool IsBetweenLevelsVideoDue(const BetweenLevelsVideo& s, int nextLevel);
// Shows the ads service's default placement when it is ready; false (and nothing shown) otherwise.
bool ShowVideoAd();

}  // namespace Common

// What the level flow knows of the rewarded videos offered beside it (game/rewards).
struct RewardedVideoState {
    // The multiply button asked for the current video. Set when it is tapped, cleared when a reward
    // button is created; while it is set the between-levels video is not requested, so a player who
    // just watched one for double coins is not shown another at once.
    static inline bool doubleCoins = false;
};
