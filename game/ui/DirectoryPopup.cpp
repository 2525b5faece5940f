/*
 * Builds the category list and runs what happens on its cards. Once the game data is ready,
 * BuildDirectories updates the unlocked categories, creates a card per category and, with
 * subcategories on, a card per group. Cards are filed in pools by level, and SwitchCategories
 * hides one pool and shows another while HandleButton keeps the container's height in step.
 * `currentInfo`, `openedDirs` and `newlyOpened` carry state between the steps, so the opened list
 * must be settled before any card is filled. Taps lead to the board, the gallery, a group or a
 * toast explaining the lock.
 */
#include "game/ui/DirectoryPopup.h"

#include <algorithm>
#include <exception>

#include "engine/anim/Tween.h"
#include "engine/core/StaticState.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Unicode.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "game/start/DataManager.h"
#include "game/common/Common.h"
#include "game/common/MenuSound.h"
#include "game/save/Progress.h"
#include "game/ui/Gallery.h"

ENG_REGISTER_COMPONENT(DirectoryPopup);

namespace {
// `currentState` is static and outlives a popup; the registered function puts it back to the top
// level.
const bool kStaticsReset = eng::StaticState::add("DirectoryPopup", [] { DirectoryPopup::currentState = DirectoryPopup::kMain; });
}  // namespace

namespace {

// The separator of picture paths ("Animals/3").
constexpr char kSeparator = '/';
constexpr float kToastSeconds = 2.6f;

// A missing object, child or text component is passed over, so a template may leave out a line
// without breaking the card.
void setText(eng::SceneObject* go, const char* path, const std::string& value) {
    eng::SceneObject* o = go ? go->find(path) : nullptr;
    if (auto* t = o ? o->getComponent<eng::Text>() : nullptr) t->text = value;
}

void setPicture(eng::SceneObject* go, std::shared_ptr<eng::Sprite> sprite) {
    eng::SceneObject* o = go ? go->find("Image") : nullptr;
    if (auto* img = o ? o->getComponent<eng::Image>() : nullptr) img->sprite = std::move(sprite);
}

// Wires the tap of a card fresh from its template, for as long as the list lives.
template <class F>
void onTap(eng::Component& list, eng::SceneObject* go, F handler) {
    if (auto* b = go ? go->getComponent<eng::Button>() : nullptr) list.connect(b->onClick, std::move(handler));
}

}  // namespace

void DirectoryPopup::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("back", back);
    f.field("mainTransform", mainTransform);
    f.field("defaultPicture", defaultPicture);
}

// The templates must be here before start launches the build, which gives up when there is no card
// template.
void DirectoryPopup::awake() {
    directoryButtonTemplate = Common::LoadTemplate("DirectoryButton");
    galleryTemplate = Common::LoadTemplate("Gallery");
    lockedToastTemplate = Common::LoadTemplate("LockedToast");
    currentState = kMain;
    CheckResolution();
}

void DirectoryPopup::start() { startTask(SpawnDirectories(), "SpawnDirectories"); }

// A back button hidden while the list was in use does not stay hidden after it.
void DirectoryPopup::onDisable() {
    if (eng::Button* b = back.get()) b->object()->setActive(true);
}

namespace {
// A free function holding a reference rather than a member using `this`: the list may be destroyed
// while the task waits, and the test after the wait then skips the build.
eng::Task spawnDirectories(eng::Ref<DirectoryPopup> self) {
    co_await eng::WaitUntil([] { return DataManager::Instance && DataManager::Instance->isDataReady(); });
    if (DirectoryPopup* list = self.get()) list->BuildDirectories();
}
}  // namespace

eng::Task DirectoryPopup::SpawnDirectories() { return spawnDirectories(eng::Ref<DirectoryPopup>(this)); }

std::vector<TasksDictionary> DirectoryPopup::SortedByOrder(std::vector<TasksDictionary> categories) {
    // Stable, so categories with equal order numbers keep the order of the content: A(2), B(1),
    // C(1) becomes B, C, A.
    std::stable_sort(categories.begin(), categories.end(),
                     [](const TasksDictionary& a, const TasksDictionary& b) { return a.orderNumber < b.orderNumber; });
    return categories;
}

// An empty category counts as 0, not as finished, and the division by zero is avoided.
float DirectoryPopup::Fraction(int solved, int total) {
    return total > 0 ? static_cast<float>(solved) / static_cast<float>(total) : 0.f;
}

void DirectoryPopup::BuildDirectories() {
    if (built_) return;
    // Set before the checks, so a build that fails is not tried again by this popup.
    built_ = true;
    DataManager* dm = DataManager::Instance;
    if (!dm || dm->levelsData.empty() || !directoryButtonTemplate) {
        eng::log::error(kNoTasksData);
        return;
    }
    // An exception ends the build where it happened; cards created before it stay in the list.
    try {
        // Copied: filling the cards asks the game data for tasks, which must not depend on the list.
        const std::vector<TasksDictionary> sorted = SortedByOrder(dm->levelsData);

        newlyOpened.clear();
        if (dm->enableLevelLocking) {
            openedDirs = dm->GetUnlockedDirs();
            // The state before unlocking is copied, because comparing it with the list afterwards
            // is what tells which categories have just opened.
            const std::vector<std::string> before = *openedDirs;
            // Two unlocking rules exclude each other: either progress grants what each finished
            // category has earned, or the next categories open once all the opened ones are
            // finished. Both fetch the list again afterwards, since the cards are judged by
            // `openedDirs`.
            if (dm->unlockForEachFinished) {
                if (Progress* progress = Progress::Instance) progress->UnlockEarned();
                openedDirs = dm->GetUnlockedDirs();
            } else if (CheckIsCompleted()) {
                dm->UnlockNextLevels(*openedDirs, sorted);
                openedDirs = dm->GetUnlockedDirs();
            }
            // Opened before {A, B} and now {A, B, C} leaves C as new. Going through the sorted
            // categories keeps their order and ignores saved names that the content lacks.
            for (const auto& category : sorted)
                if (std::find(before.begin(), before.end(), category.name) == before.end() &&
                    std::find(openedDirs->begin(), openedDirs->end(), category.name) != openedDirs->end() &&
                    std::find(newlyOpened.begin(), newlyOpened.end(), category.name) == newlyOpened.end())
                    newlyOpened.push_back(category.name);
        }

        subDirs.clear();
        if (dm->enableSubcategories) {
            // The top level is entered first, so a group whose title equals its key is turned away
            // by the duplicate test below.
            subDirs.emplace_back(kMain, SubData(""));
            for (const auto& group : dm->subCategories) {
                if (subDir(group.localizedTitle)) {
                    eng::log::error("Two groups share the title \"" + group.localizedTitle + "\": the second is left out");
                    continue;
                }
                subDirs.emplace_back(group.localizedTitle, SubData(group.iconName));
            }
        }

        // Worked out for every locked card at once: one by one the cost grows with the square of the list.
        openers_.reset();
        if (dm->enableLevelLocking)
            if (const Progress* progress = Progress::Instance) openers_ = progress->AllOpeners();
        // Category cards come before group cards, because a group card shows the size of its pool
        // and its finished count, which AddToSubcategory fills here.
        for (const auto& category : sorted) {
            eng::SceneObject* button = eng::instantiate(*directoryButtonTemplate, object());
            SetDirectoryData(button, category.name);
        }
        // Dropped after use, so a later UnlockHint asks for the current state instead of reading
        // an old table.
        openers_.reset();

        if (dm->enableSubcategories) {
            // Keys are copied: filling a group card files it into the "main" pool.
            std::vector<std::string> keys;
            for (const auto& [key, data] : subDirs)
                if (key != kMain) keys.push_back(key);
            for (const auto& key : keys) {
                eng::SceneObject* button = eng::instantiate(*directoryButtonTemplate, object());
                SetMainCategoryData(button, key);
            }
        }
    } catch (const std::exception& e) {
        eng::log::error(std::string(kNoTasksData) + " (" + e.what() + ")");
    }
}

// Tells whether the category's game type is played without pictures under the current settings.
// Such a category uses its icon on the card and has no gallery to open when finished.
bool DirectoryPopup::WithoutPictures(GameType type) {
    const DataManager* dm = DataManager::Instance;
    if (!dm) return false;
    return (type == GameType::ChoseAnAnswer && dm->withoutImage) || (type == GameType::ImageText && dm->onlyText);
}

// Fills one category card and decides what its tap does. The cases are tested in order: locked,
// without levels, unfinished, finished without pictures, finished with a gallery. Progress comes
// from the saved level, which is the next one to play.
void DirectoryPopup::SetDirectoryData(eng::SceneObject* go, const std::string& dirName) {
    DataManager* dm = DataManager::Instance;
    if (!dm || !go) return;
    CurrentTask task = dm->GetData(dirName);
    currentTask = task;
    // Must be set before CreateSprite below, which takes the level from this member rather than
    // from an argument.
    currentInfo = task.savedData;
    const int level = currentInfo ? currentInfo->currentLevel : 1;
    // Levels count from 1, so currentLevel 4 means 3 solved; with 12 levels the card reads "3/12"
    // and the fraction is 0.25.
    const int solved = level - 1;
    const int total = task.dirLength;
    const float fraction = Fraction(solved, total);
    const bool finished = fraction >= 1.f;

    // At level 1 nothing is solved yet, so there is no solved picture to show and the default one
    // stands in.
    setPicture(go, level == 1 ? defaultPicture : CreateSprite(dirName));
    setText(go, "Text1", eng::unicode::toUpper(task.localizedDir));

    const bool locked = CheckIsLocked(dirName);
    if (locked) {
        setText(go, "Text2", eng::unicode::toUpper(dm->GetLocalizedValue(ElementType::locked_text)));
        const std::string hint = UnlockHint(dirName);
        eng::SceneObject* hintLine = go->find("Hint");
        if (hintLine && !hint.empty()) {
            setText(go, "Hint", hint);
            hintLine->setActive(true);
            // The line takes the place of the bar, which has nothing to show yet.
            if (eng::SceneObject* bar = go->find("Bar")) bar->setActive(false);
        }
        eng::Ref<DirectoryPopup> self(this);
        // The texts are captured by value because the tap comes long after this call. Without a
        // hint the tap only plays the sound.
        onTap(*this, go, [self, hint, title = task.localizedDir] {
            MenuSound::Play("wrong");
            if (DirectoryPopup* list = self.get(); list && !hint.empty()) list->ShowLockedToast(title, hint);
        });
        // Fades the background relative to its authored alpha, for example from 1.0 to 0.6.
        if (auto* bg = go->getComponent<eng::Image>()) bg->color.a -= 0.4f;
    } else {
        setText(go, "Text2", std::to_string(solved) + "/" + std::to_string(total));
        MoveBar(go, fraction);
        // Tested before `finished`: an empty category has fraction 0 and would otherwise be taken
        // for an unfinished one and open the board.
        if (total == 0) {
            // Nothing to play: the board would show another category's level.
            eng::log::error("The category \"" + dirName + "\" has no levels; its card does not open the board");
            onTap(*this, go, [] { MenuSound::Play("wrong"); });
        } else if (!finished) {
            onTap(*this, go, [dirName] {
                // The category is chosen before the scene loads, so the board starts with the
                // right one.
                if (DataManager* d = DataManager::Instance) d->currentDir = dirName;
                Common::LoadScene(1);
            });
        } else if (WithoutPictures(task.gameType)) {
            onTap(*this, go, [] { MenuSound::Play("wrong"); });
        } else {
            eng::Ref<DirectoryPopup> self(this);
            onTap(*this, go, [self, dirName] {
                if (DirectoryPopup* list = self.get()) list->SpawnGallery(dirName);
            });
        }
    }
    ShowBadges(go, locked, !locked && finished);

    // Adds the card's height to the container. With subcategories on, the call with false below
    // undoes this and hides the card until its group is opened.
    HandleButton(go, true);
    if (dm->enableSubcategories) {
        HandleButton(go, false);
        AddToSubcategory(go, dirName, finished);
        // The card is hidden at this point, so its celebration waits until SwitchCategories first
        // shows it.
        if (!locked && IsNew(dirName)) toCelebrate_.emplace_back(go);
    } else if (!locked && IsNew(dirName)) {
        Celebrate(go);
    }
}

// Fills a group's card from the pool its categories were filed in, and files the card itself in
// the top-level pool, where SwitchCategories finds it when returning from a group.
void DirectoryPopup::SetMainCategoryData(eng::SceneObject* go, const std::string& key) {
    SubData* main = subDir(kMain);
    SubData* group = subDir(key);
    if (!go || !main || !group) return;
    main->pool.emplace_back(go);
    const int size = static_cast<int>(group->pool.size());
    const int done = group->completeDirs;

    std::shared_ptr<eng::Sprite> icon = CreateIcon(group->iconName);
    // A group whose icon cannot be loaded falls back to the default picture.
    setPicture(go, icon ? icon : defaultPicture);
    setText(go, "Text1", eng::unicode::toUpper(key));
    // Counts finished categories, not levels: a group of 5 with 2 finished shows "2/5" and a bar
    // at 0.4.
    setText(go, "Text2", std::to_string(done) + "/" + std::to_string(size));
    // A group without categories keeps its bar where it was authored (0 / 0 is no fraction).
    if (size > 0) MoveBar(go, static_cast<float>(done) / static_cast<float>(size));
    ShowBadges(go, false, size > 0 && done >= size);
    DataManager* dm = DataManager::Instance;
    // Membership is looked up in the game data by title, as the pool holds cards and not names.
    // One new category is enough, and the break keeps the celebration to one.
    for (const SubCategories& g : dm ? dm->subCategories : std::vector<SubCategories>{})
        if (g.localizedTitle == key &&
            std::any_of(g.subcategories.begin(), g.subcategories.end(), [this](const std::string& n) { return IsNew(n); })) {
            Celebrate(go);
            break;
        }

    eng::Ref<DirectoryPopup> self(this);
    onTap(*this, go, [self, key] {
        MenuSound::Play("blup");
        if (DirectoryPopup* list = self.get()) list->SwitchCategories(key);
    });
    HandleButton(go, true);
}

void DirectoryPopup::MoveBar(eng::SceneObject* go, float fraction) {
    eng::SceneObject* bar = go ? go->find("Bar/ProgressBar") : nullptr;
    if (!bar) return;
    // The shift is relative to the authored position: a bar 300 wide at fraction 0.25 moves 75 to
    // the right. A second call on the same card would add to the first, so it is made once per
    // fresh card.
    bar->rect.anchoredPosition.x += fraction * eng::ui::localRect(*bar).w;
}

void DirectoryPopup::ShowBadges(eng::SceneObject* go, bool locked, bool done) {
    if (eng::SceneObject* lock = go->find("Lock")) lock->setActive(locked);
    if (eng::SceneObject* badge = go->find("Done")) badge->setActive(done);
}

float DirectoryPopup::templateHeight() const {
    return directoryButtonTemplate ? directoryButtonTemplate->rect.sizeDelta.y : 0.f;
}

// Shows or hides a card and adjusts the container. Showing adds one template height, so three
// cards of height 200 add 600. Hiding does not subtract one height but resets the whole size to
// zero, so a pool must be hidden completely before cards of another are shown.
void DirectoryPopup::HandleButton(eng::SceneObject* button, bool enabled) {
    eng::RectTransform& container = object()->rect;
    if (enabled)
        container.sizeDelta = {container.sizeDelta.x, container.sizeDelta.y + templateHeight()};
    else
        container.sizeDelta = {0, 0};
    if (button) button->setActive(enabled);
}

// Returns a pointer into the `subDirs` vector; it must not be kept across an insertion there,
// which can move the elements.
SubData* DirectoryPopup::subDir(const std::string& key) {
    for (auto& [k, data] : subDirs)
        if (k == key) return &data;
    return nullptr;
}

// Moves the list between the top level and a group. An unknown key is refused before anything is
// hidden, so the present level stays on screen.
void DirectoryPopup::SwitchCategories(const std::string& key) {
    SubData* next = subDir(key);
    if (!next) {
        eng::log::error("The category list has no level \"" + key + "\"");
        return;
    }
    if (SubData* current = subDir(currentState))
        for (auto& b : current->pool)
            if (eng::SceneObject* o = b.get()) HandleButton(o, false);
    currentState = key;
    // The pool is re-read: showing never changes it.
    for (auto& b : subDir(key)->pool)
        if (eng::SceneObject* o = b.get()) {
            HandleButton(o, true);
            auto waiting = std::find(toCelebrate_.begin(), toCelebrate_.end(), b);
            if (waiting == toCelebrate_.end()) continue;
            // Removed once found, so returning to the group later does not celebrate the card
            // again.
            toCelebrate_.erase(waiting);
            Celebrate(o);
        }
}

// Tells whether all opened categories that can still be played are finished. With no data, no list
// or nothing playable the answer is true, which lets the next categories open.
bool DirectoryPopup::CheckIsCompleted() {
    DataManager* dm = DataManager::Instance;
    if (!dm || !openedDirs) return true;
    auto playable = [dm](const std::string& name) {
        for (const auto& c : dm->levelsData)
            if (c.name == name) return !c.Levels.empty();
        return false;
    };
    // A copy is walked, so the loop holds even if the opened list changes during it.
    for (const std::string& name : std::vector<std::string>(*openedDirs)) {
        // A saved category the content no longer has, or one without levels, has nothing left to
        // play: it must not hold the next categories back for ever.
        if (!playable(name)) continue;
        CurrentTask task = dm->GetData(name);
        const int level = task.savedData ? task.savedData->currentLevel : 1;
        // With 10 levels, a saved level of 10 gives 9/10 and is unfinished; only 11 gives 10/10.
        if (Fraction(level - 1, task.dirLength) < 1.f) return false;
    }
    return true;
}

bool DirectoryPopup::CheckIsLocked(const std::string& dirName) const {
    // No opened list means that nothing is locked.
    if (!openedDirs) return false;
    return std::find(openedDirs->begin(), openedDirs->end(), dirName) == openedDirs->end();
}

// Files a category's card under each group that lists it. The same card can sit in several pools,
// and a finished category then counts in each of those groups.
void DirectoryPopup::AddToSubcategory(eng::SceneObject* go, const std::string& dirName, bool isCompleted) {
    DataManager* dm = DataManager::Instance;
    if (!dm) return;
    for (const auto& group : dm->subCategories) {
        if (std::find(group.subcategories.begin(), group.subcategories.end(), dirName) == group.subcategories.end())
            continue;
        SubData* data = subDir(group.localizedTitle);
        if (!data) continue;
        // A group listing the same category twice still shows it once.
        if (std::find(data->pool.begin(), data->pool.end(), go) != data->pool.end()) continue;
        data->pool.emplace_back(go);
        // Counted together with the filing, after the duplicate test, so the finished count cannot
        // outgrow the pool.
        if (isCompleted) ++data->completeDirs;
    }
}

// Picks the picture for a category card. It relies on `currentInfo` having been set for the same
// category by the caller; a failure is logged and gives null, so one bad picture does not stop the
// build.
std::shared_ptr<eng::Sprite> DirectoryPopup::CreateSprite(const std::string& dirName) {
    DataManager* dm = DataManager::Instance;
    if (!dm) return nullptr;
    try {
        CurrentTask task = dm->GetData(dirName);
        if (WithoutPictures(task.gameType)) return dm->getTaskPictureSprite(dirName + kSeparator + "icon");
        const int level = currentInfo ? currentInfo->currentLevel : 1;
        // Names the last solved level's picture: currentLevel 4 in "Animals" gives "Animals/3".
        return dm->getTaskPictureSprite(dirName + kSeparator + std::to_string(level - 1));
    } catch (const std::exception& e) {
        eng::log::error(e.what());
        return nullptr;
    }
}

std::shared_ptr<eng::Sprite> DirectoryPopup::CreateIcon(const std::string& name) {
    DataManager* dm = DataManager::Instance;
    if (!dm) return nullptr;
    try {
        // The lookup may throw, for example from a storage without icons; catching it here lets
        // the caller fall back to the default picture.
        return dm->getSubCategoryIcon(name);
    } catch (const std::exception&) {
        eng::log::error("No sprite (" + name + ") founded in Resources");
        return nullptr;
    }
}

// The gallery is created under the root rather than in this list, so it does not become one of the
// cards.
void DirectoryPopup::SpawnGallery(const std::string& dirName) {
    eng::SceneObject* root = Common::getRootTransform();
    if (!galleryTemplate || !root) {
        eng::log::warning("The gallery of \"" + dirName + "\" cannot open: there is no \"Gallery\" template");
        return;
    }
    if (auto* gallery = eng::instantiate(*galleryTemplate, root)->getComponent<Gallery>()) gallery->OnStart(dirName);
}

// Makes room on tall screens by raising the canvas's reference height and widening the list's
// third ancestor. Both changes add to the present values, so it must run once per popup, as awake
// does.
void DirectoryPopup::CheckResolution() {
    if (!IsTallRatio(Common::CheckScreenRatio())) return;
    if (eng::SceneObject* canvas = mainTransform.get())
        if (auto* scaler = canvas->getComponent<eng::CanvasScaler>()) scaler->referenceResolution.y += 120;
    eng::SceneObject* p = object()->parent();
    p = p ? p->parent() : nullptr;
    p = p ? p->parent() : nullptr;
    // A shallower tree ends the climb at null or at the world root, and then nothing is widened.
    if (p && !p->isWorldRoot()) p->rect.sizeDelta.x += 100;
}

bool DirectoryPopup::IsNew(const std::string& dirName) const {
    return std::find(newlyOpened.begin(), newlyOpened.end(), dirName) != newlyOpened.end();
}

std::string DirectoryPopup::JoinNames(const std::vector<std::string>& names, const std::string& andWord) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // The last name is joined with the word and the earlier ones with commas: A, B, C gives
        // "A, B and C", and two names give "A and B".
        if (i > 0) out += i + 1 == names.size() ? " " + andWord + " " : ", ";
        out += names[i];
    }
    return out;
}

// Builds the line telling which categories must be finished to open this one. It is empty when the
// data, the progress, the hint text or all opener titles are missing, and the card then keeps its
// bar and shows no toast.
std::string DirectoryPopup::UnlockHint(const std::string& dirName) const {
    const DataManager* dm = DataManager::Instance;
    const Progress* progress = Progress::Instance;
    if (!dm || !progress || !dm->localizedText.count(ElementType::unlock_hint)) return {};
    std::vector<std::string> titles;
    // During the build the prepared table answers, and a category absent from it has no openers.
    // At other times progress is asked for this one category.
    const std::vector<std::string> openers = openers_ ? (openers_->count(dirName) ? openers_->at(dirName)
                                                                              : std::vector<std::string>{})
                                                      : progress->OpenersOf(dirName);
    // Names are turned into localized titles; an opener that the content lacks is dropped from the
    // hint.
    for (const std::string& name : openers)
        for (const TasksDictionary& c : dm->levelsData)
            if (c.name == name) {
                titles.push_back(c.localizedName);
                break;
            }
    if (titles.empty()) return {};
    std::string text = dm->GetLocalizedValue(ElementType::unlock_hint);
    const std::string names = JoinNames(titles, dm->GetLocalizedValue(ElementType::and_word));
    const size_t at = text.find("{0}");
    // "Finish {0} first" with Animals and Food becomes "Finish Animals and Food first"; 3 is the
    // length of the placeholder. A text without one gets the names appended after a space.
    return at == std::string::npos ? text + " " + names : text.replace(at, 3, names);
}

void DirectoryPopup::ShowLockedToast(const std::string& title, const std::string& message) {
    eng::SceneObject* root = Common::getRootTransform();
    if (!root || !lockedToastTemplate) return;
    // Quick taps on locked cards replace the toast instead of stacking several.
    if (eng::SceneObject* old = toast_.get()) eng::World::get().destroy(old);
    eng::SceneObject* toast = eng::instantiate(*lockedToastTemplate, root);
    setText(toast, "Title", eng::unicode::toUpper(title));
    setText(toast, "Text", message);
    toast_ = eng::Ref<eng::SceneObject>(toast);
    // The toast removes itself after the delay; `toast_` is tested before use because it may have
    // gone by the next tap.
    eng::World::get().destroy(toast, kToastSeconds);
}

// Plays the burst for a newly opened card: the card pops, the halo flashes, and stars fly out from
// the picture. Halo and overlay are optional parts of the template. Completion handlers hold
// references, since the card can be destroyed while the animation runs.
void DirectoryPopup::Celebrate(eng::SceneObject* card) {
    if (!card) return;
    // Several cards may celebrate in the same frame, and this lets the sound play once for all of
    // them.
    if (celebratedFrame_ != eng::Time::frameCount) {
        celebratedFrame_ = eng::Time::frameCount;
        MenuSound::Play("trill");
    }
    // The pop starts and ends at the authored scale, so a card celebrated twice never drifts.
    const eng::Vec2 scale = directoryButtonTemplate ? directoryButtonTemplate->rect.localScale : card->rect.localScale;
    // Earlier tweens are stopped before the scale is reset, or they would go on writing to it.
    eng::tween::kill(card);
    card->rect.localScale = scale;
    eng::Ref<eng::SceneObject> self(card);
    eng::tween::localScale(card, scale * 1.08f, 0.16f).ease(eng::Ease::OutQuad).onComplete([self, scale] {
        if (eng::SceneObject* c = self.get()) eng::tween::localScale(c, scale, 0.4f).ease(eng::Ease::OutBack);
    });

    if (eng::SceneObject* halo = card->find("Halo")) {
        halo->setActive(true);
        // The authored size is kept and restored when the fade ends. Otherwise the halo would stay
        // at 1.15 of it and the next burst would grow from there.
        const eng::Vec2 size = halo->rect.localScale;
        eng::tween::localScale(halo, size * 0.6f, size * 1.15f, 0.5f).ease(eng::Ease::OutQuad);
        if (auto* img = halo->getComponent<eng::Image>()) {
            eng::Ref<eng::SceneObject> h(halo);
            eng::tween::alpha(img, 0.f, 1.f, 0.2f);
            // Starts at 0.6 and lasts 0.7, so the halo is hidden at 1.3, well after its growth has
            // ended at 0.5.
            eng::tween::alpha(img, 0.f, 0.7f).delay(0.6f).onComplete([h, size] {
                if (eng::SceneObject* o = h.get()) {
                    o->rect.localScale = size;
                    o->setActive(false);
                }
            });
        }
    }

    eng::SceneObject* overlay = card->find("Celebration");
    if (!overlay) return;
    overlay->setActive(true);
    if (eng::SceneObject* rim = overlay->find("Rim"))
        if (auto* img = rim->getComponent<eng::Image>()) {
            eng::tween::alpha(img, 0.f, 1.f, 0.15f);
            // The rim is fully faded at 1.3, before the overlay is switched off at 1.5.
            eng::tween::alpha(img, 0.f, 0.6f).delay(0.7f);
        }
    const eng::SceneObject* picture = card->find("Image");
    int k = 0;
    for (auto& child : overlay->children()) {
        eng::SceneObject* star = child.get();
        if (star->name != "Star") continue;
        // Stars keep their authored end in their anchored position between bursts.
        const eng::Vec2 end = star->rect.anchoredPosition;
        const eng::Vec2 from = picture ? picture->rect.anchoredPosition : end;
        // Only stars advance the counter, so other children leave no gap in the rhythm: the third
        // star starts at 0.10.
        const float delay = 0.05f * static_cast<float>(k++);
        // Zero scale keeps a star unseen until its own delay has passed.
        star->rect.localScale = {0, 0};
        star->rect.rotation = 0;
        eng::tween::anchoredPosition(star, from, end, 0.55f).delay(delay).ease(eng::Ease::OutCubic);
        eng::tween::localScale(star, {0, 0}, {1, 1}, 0.3f).delay(delay).ease(eng::Ease::OutBack);
        eng::tween::rotation(star, 160.f, 1.1f).delay(delay);
        eng::Ref<eng::SceneObject> st(star);
        // Each star shrinks 0.75 after its start and is gone at its delay plus 1.10. With eight
        // stars the last one ends at 0.35 + 1.10 = 1.45, just before the overlay is hidden; many
        // more stars would need a longer overlay time.
        eng::tween::localScale(star, {0, 0}, 0.35f).delay(delay + 0.75f).ease(eng::Ease::InQuad).onComplete([st, end] {
            if (eng::SceneObject* o = st.get()) o->rect.anchoredPosition = end;
        });
    }
    eng::Ref<eng::SceneObject> o(overlay);
    // A tween whose setter does nothing serves as a timer: its completion hides the overlay after
    // 1.5.
    eng::tween::value(overlay, nullptr, 0.f, 1.f, 1.5f, [](float) {}).onComplete([o] {
        if (eng::SceneObject* x = o.get()) x->setActive(false);
    });
}
