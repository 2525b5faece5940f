// DirectoryPopup — the category list of the start menu: one card per category of the current
// language, in the content's order numbers, with its picture, title, progress count and bar.
//
// Placed on the list's container (the content of a scroll list inside the main menu's
// `directories` panel). The container is sized by the list itself: every card shown adds the card
// template's height, every card hidden resets the container to (0, 0) first, so with groups on the
// container ends exactly as tall as the cards on screen.
//
// With level locking on (DataManager::enableLevelLocking) a locked category shows the localized
// "locked" text, is dimmed (alpha − 0.4) and only plays "wrong" when tapped; when every open
// category is finished the next ones are unlocked before the list is built. With groups on
// (DataManager::enableSubcategories) the top level "main" shows one card per group with its
// finished count, and a tap on a group shows that group's categories instead (`SwitchCategories`).
//
// A tap on an unlocked, unfinished category makes it the current one and loads the game board; a
// finished one opens its gallery, unless its mode has no pictures to show ("wrong").
//
// A locked card also says what opens it, in the player's language ("Finish Animals and Fruit &
// Veg", the localized `unlock_hint`), on its "Hint" line in place of its bar, and a tap shows the
// same in a toast ("~PREFABS/LockedToast") beside the "wrong" sound. A category that opened while
// this list was built is celebrated once (`Celebrate`): at once on its card, or with groups on, on
// its groups' cards and on its own card the first time its group is shown.
//
// Lifetime: built once, by the first start of the component (the first time the panel is shown),
// as soon as the game data is ready; it is not rebuilt while the menu lives (a language change or
// a reset reloads the start menu, which builds a fresh list).
//
// Besides the named children of the card template ("Image", "Text1", "Text2", "Bar/ProgressBar"),
// a card may carry the optional badges "Lock" (shown on locked categories) and "Done" (shown on
// finished categories and on groups whose categories are all finished), the text "Hint" (what opens
// a locked category), and the celebration pieces "Halo" (an image behind the picture) and
// "Celebration" (an overlay: the image "Rim" and any number of images "Star", each authored where
// its burst ends), all inactive in the template.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/ui/Button.h"
#include "game/data/CurrentTask.h"
#include "game/ui/SubData.h"

namespace eng {
class Sprite;
}

class DirectoryPopup : public eng::Component {
    ENG_COMPONENT(DirectoryPopup)
public:
    static constexpr const char* kMain = "main";
    static constexpr const char* kNoTasksData = "You should set up Tasks Data in Data Manager";
    // Screens whose longer side over the shorter is at least this are tall.
    static constexpr double kTallRatio = 1.9;

    // Loaded when the component is created: "~PREFABS/DirectoryButton" and "~PREFABS/Gallery".
    std::unique_ptr<eng::SceneObject> directoryButtonTemplate;
    std::unique_ptr<eng::SceneObject> galleryTemplate;
    // "~PREFABS/LockedToast": the toast a tap on a locked card shows (optional; its "Text" is filled).
    std::unique_ptr<eng::SceneObject> lockedToastTemplate;
    // Names of the open categories; no list at all while level locking is off.
    std::optional<std::vector<std::string>> openedDirs;
    // The record and the task of the category filled in last.
    std::shared_ptr<LevelInfo> currentInfo;
    CurrentTask currentTask;
    // The categories this build of the list opened, in order number (empty while locking is off).
    std::vector<std::string> newlyOpened;
    // One entry per list level, in insertion order: "main" first, then one per group title. Empty
    // while groups are off.
    std::vector<std::pair<std::string, SubData>> subDirs;

    // Authored.
    eng::CompRef<eng::Button> back;         // the list's back button, shown again when the list closes
    eng::Ref<eng::SceneObject> mainTransform;  // the main canvas, whose scaler grows on tall screens
    std::shared_ptr<eng::Sprite> defaultPicture;  // a category with nothing solved; a group without icon

    // The list level on screen: "main" or a group title. "main" whenever a list is created.
    static inline std::string currentState = kMain;

    void reflect(eng::FieldVisitor& f) override;

    // The waiting task that builds the whole list once the game data is ready.
    eng::Task SpawnDirectories();
    // The building itself (the task's body after the wait; also called by tests).
    void BuildDirectories();
    // Fills one category card and wires its tap.
    void SetDirectoryData(eng::SceneObject* go, const std::string& dirName);
    // Fills one group card and wires its tap.
    void SetMainCategoryData(eng::SceneObject* go, const std::string& key);
    // Hides the cards of the level on screen and shows those of `key`, in pool order. An unknown key
    // changes nothing (logged).
    void SwitchCategories(const std::string& key);
    // Shows or hides one card and resizes the container (showing adds one template height, hiding
    // sets the container to (0, 0)).
    void HandleButton(eng::SceneObject* button, bool enabled);
    // True when every open category is finished (also when none is open).
    bool CheckIsCompleted();
    // True when level locking is on and `dirName` is not among the open categories.
    bool CheckIsLocked(const std::string& dirName) const;
    // Files a category card under every group that lists it.
    void AddToSubcategory(eng::SceneObject* go, const std::string& dirName, bool isCompleted);
    // The category's picture: its "icon" for modes shown without pictures, else the last solved
    // level's. Empty (logged) when the picture cannot be had.
    std::shared_ptr<eng::Sprite> CreateSprite(const std::string& dirName);
    // A group's icon; empty (logged "No sprite (name) founded in Resources") when it cannot be had.
    std::shared_ptr<eng::Sprite> CreateIcon(const std::string& name);
    // Opens the gallery of a finished category under the scene's main canvas.
    void SpawnGallery(const std::string& dirName);
    // The tall-screen adjustment: on a tall screen the main canvas's reference height grows by 120
    // and the list's great-grandparent by 100 in width.
    void CheckResolution();

    // What opens the locked category `dirName`: the localized `unlock_hint` with the titles of the
    // categories to finish joined in ("Finish Animals and Fruit & Veg"). Empty when the category is
    // open, when finishing nothing opens it, or when the content has no `unlock_hint` text.
    std::string UnlockHint(const std::string& dirName) const;
    // "A", "A and B", "A, B and C", with `andWord` between the last two.
    static std::string JoinNames(const std::vector<std::string>& names, const std::string& andWord);
    // A card whose category has just opened: it pops, its rim and halo glow a moment, its stars burst
    // from the picture, and the "trill" sound plays (once for the cards celebrated in one frame).
    void Celebrate(eng::SceneObject* card);
    // The toast of a locked card's tap (the category's title over what opens it), replacing one
    // still shown.
    void ShowLockedToast(const std::string& title, const std::string& message);

    SubData* subDir(const std::string& key);
    // Height one card adds to the container: the card template's height (0 without a template).
    float templateHeight() const;

    // True for a screen ratio (longer side over shorter, single precision) of a tall screen. The
    // comparison is in double precision, so exactly 19:10 (just below 1.9 as a float) is not tall.
    static bool IsTallRatio(float ratio) { return static_cast<double>(ratio) >= kTallRatio; }
    // The progress of a category: solved ÷ total in floating point (0 for a category without levels).
    static float Fraction(int solved, int total);
    // Categories in ascending order number, equal numbers keeping their content order.
    static std::vector<TasksDictionary> SortedByOrder(std::vector<TasksDictionary> categories);

protected:
    void awake() override;
    void start() override;
    void onDisable() override;

private:
    // Moves the card's bar right by `fraction` of its own width.
    static void MoveBar(eng::SceneObject* go, float fraction);
    static void ShowBadges(eng::SceneObject* go, bool locked, bool done);
    bool IsNew(const std::string& dirName) const;
    // True for a category whose mode shows no pictures with the current settings.
    static bool WithoutPictures(GameType type);

    bool built_ = false;
    // While the cards are built: what opens each locked category (see `Progress::AllOpeners`).
    std::optional<std::map<std::string, std::vector<std::string>>> openers_;
    // Cards of newly opened categories inside groups, celebrated when their group is first shown.
    std::vector<eng::Ref<eng::SceneObject>> toCelebrate_;
    eng::Ref<eng::SceneObject> toast_;
    long long celebratedFrame_ = -1;
};
