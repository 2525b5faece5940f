/*
 * Loads a category's levels, waits for their pictures to be prepared and then pages through them
 * one at a time. OnStart copies the levels and starts the preparation, and its callback runs Show,
 * which wires the buttons and draws the first page. From then on the arrows move `counter` and
 * call SetValues, which refreshes the page from `levelsData`, `failedLevels` and `pool`.
 * CreateSprite runs when the pool has no entry for a level, and the pictures it looks up are
 * numbered from 1 while `counter` starts at 0.
 */
#include "game/ui/Gallery.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Unicode.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/resources/Registry.h"
#include "game/common/MenuSound.h"
#include "game/modes/FourImagesManager.h"
#include "game/start/DataManager.h"

ENG_REGISTER_COMPONENT(Gallery);

void Gallery::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("back", back);
    f.field("arrowRight", arrowRight);
    f.field("arrowLeft", arrowLeft);
    f.field("image", image);
    f.field("textArea", textArea);
    f.field("directory", directory);
    f.field("task", task);
    f.field("reward", reward);
    f.field("number", number);
}

void Gallery::awake() { object()->setActive(false); }

// Takes a copy of the category's levels, so paging does not depend on the content list staying as
// it is. An unknown name leaves the list empty, which Show handles.
void Gallery::OnStart(const std::string& name) {
    DataManager* dm = DataManager::Instance;
    if (!dm) return;
    levelsData.clear();
    category_ = nullptr;
    for (const TasksDictionary& c : dm->levelsData)
        if (c.name == name) {
            levelsData = c.Levels;
            break;
        }
    // The preparation can finish after the gallery has been removed, so the callback holds a Ref
    // and does nothing when it no longer resolves. The name is captured by value because the
    // parameter is a reference that may be gone by then.
    eng::Ref<Gallery> self(this);
    std::string dir = name;
    dm->startTask(dm->prepareCategoryResources(name, levelsData,
                                               [self, dir] {
                                                   if (Gallery* g = self.get()) {
                                                       g->dirName = dir;
                                                       g->Show();
                                                   }
                                               }),
                  "Gallery.prepareCategoryResources");
}

void Gallery::Show() {
    DataManager* dm = DataManager::Instance;
    if (!dm) return;
    pool.clear();
    // The content may have been replaced while the pictures were prepared; the category is looked up
    // again for its modes.
    for (const TasksDictionary& c : dm->levelsData)
        if (c.name == dirName) category_ = &c;
    // The saved record is optional; without one no level counts as failed and each page shows its
    // normal reward.
    tasks = dm->GetData(dirName);
    if (eng::Text* t = directory.get()) t->text = eng::unicode::toUpper(tasks.localizedDir);
    failedLevels = tasks.savedData ? tasks.savedData->failedLevels : std::vector<FailedLevel>{};
    eng::Ref<Gallery> self(this);
    if (eng::Button* b = arrowRight.get())
        connect(b->onClick, [self] {
            if (Gallery* g = self.get()) g->OnArrowRight();
        });
    if (eng::Button* b = arrowLeft.get())
        connect(b->onClick, [self] {
            if (Gallery* g = self.get()) g->OnArrowLeft();
        });
    object()->setActive(true);
    // The authored frame colour must be read before the first SetValues, which may tint the frame
    // for a failed level. Read later, the tint would be taken for the default and stay on the
    // following pages.
    if (eng::Image* f = frame()) defaultBorderColor = f->color;
    if (eng::Button* b = back.get())
        connect(b->onClick, [self] {
            MenuSound::Play("blup");
            if (Gallery* g = self.get()) eng::World::get().destroy(g->object());
        });
    // Checked after the buttons are wired and the gallery is shown, so an empty category can still
    // be left with `back`.
    if (levelsData.empty()) {
        eng::log::error("The gallery of \"" + dirName + "\" has no levels to show");
        return;
    }
    SetValues(counter);
}

// Climbs from the parent of the answer text and stops at the first object with an Image. Gives
// null when the text is not set or when the world root is reached, so callers check the result.
eng::Image* Gallery::frame() const {
    eng::Text* t = task.get();
    for (eng::SceneObject* o = t ? t->object()->parent() : nullptr; o && !o->isWorldRoot(); o = o->parent())
        if (auto* img = o->getComponent<eng::Image>()) return img;
    return nullptr;
}

// The category found by Show decides the mode; without one the level's own `gameType` is used. The
// position is not checked here, as SetValues has already done so.
GameType Gallery::modeOf(int position) const {
    if (category_) return category_->levelMode(static_cast<size_t>(position));
    return levelsData[static_cast<size_t>(position)].gameType;
}

// Draws the page of `counter`; `taskNumber` serves only as the key into the picture pool.
// CreateSprite stores under `counter`, so callers pass that same value.
void Gallery::SetValues(int taskNumber) {
    if (counter < 0 || counter >= static_cast<int>(levelsData.size())) return;
    const TaskExample& level = levelsData[static_cast<size_t>(counter)];
    if (eng::Text* t = task.get()) t->text = eng::unicode::toUpper(level.rightAnswer);
    // An arrow with no page beyond it would do nothing: it is not shown.
    if (eng::Button* b = arrowLeft.get()) b->object()->setActive(counter > 0);
    if (eng::Button* b = arrowRight.get()) b->object()->setActive(counter + 1 < static_cast<int>(levelsData.size()));

    const FailedLevel* failed = nullptr;
    // Saved order numbers start at 1: the page with `counter` 2 matches a failed level with
    // `orderNumber` 3.
    for (const FailedLevel& f : failedLevels)
        if (f.orderNumber == counter + 1) {
            failed = &f;
            break;
        }
    eng::Image* border = frame();
    if (failed) {
        if (eng::Text* t = reward.get()) t->text = std::to_string(failed->coins);
        if (border) border->color = kFailedColor;
    } else {
        // The frame is shared by the pages, so the default colour has to be put back after a
        // failed level.
        if (border) border->color = defaultBorderColor;
        const DataManager* dm = DataManager::Instance;
        const int coins = level.cost != 0 ? level.cost : (dm ? dm->defaultWinReward : 0);
        if (eng::Text* t = reward.get()) t->text = "+" + std::to_string(coins);
    }
    if (eng::Text* t = number.get()) t->text = std::to_string(level.number);

    const GameType mode = modeOf(counter);
    if (eng::Image* img = image.get()) {
        // A stored empty picture counts as found, so a level whose picture could not be had is not
        // tried again on each visit.
        auto it = pool.find(taskNumber);
        img->sprite = it != pool.end() ? it->second : CreateSprite(mode, tasks.currentDir);
    }
    // A level with three wrong answers is a choice among answers whatever its declared mode.
    const bool choice = mode == GameType::ChoseAnAnswer || level.wrongAnswers.size() == 3;
    const bool clue = (mode == GameType::ImageText || choice) && !level.imageText.empty();
    if (eng::Image* area = textArea.get()) {
        if (clue)
            if (eng::SceneObject* child = area->object()->find("Text"))
                if (auto* t = child->getComponent<eng::Text>()) t->text = level.imageText;
        // Set on each page, on or off, since the same text area serves levels with and without a
        // clue.
        area->object()->setActive(clue);
    }
}

// Tries the combined picture first for a four-picture level. If one of the four cannot be loaded
// or the combining throws, the error is logged and the single picture is tried, as for other
// modes.
std::shared_ptr<eng::Sprite> Gallery::CreateSprite(GameType type, const std::string& currentDir) {
    std::shared_ptr<eng::Sprite> picture;
    if (type == GameType::FourImages) {
        try {
            std::vector<std::shared_ptr<eng::Sprite>> four;
            for (int n = 1; n <= 4; ++n) four.push_back(FourImagesManager::CreateSprite(currentDir, counter + 1, n));
            picture = CombineFourPictures(four);
        } catch (const std::exception&) {
            eng::log::error(FourImagesManager::kNamingError);
        }
    }
    if (!picture) {
        try {
            if (ContentPictures* pictures = ContentPictures::Instance)
                picture = pictures->getTaskPictureSprite(dirName + "/" + std::to_string(counter + 1));
        } catch (const std::exception& e) {
            // The pictures piece has shown its error popup; the level is shown without a picture.
            eng::log::error(std::string("The gallery has no picture for level ") + std::to_string(counter + 1) + " of \"" +
                            dirName + "\": " + e.what());
        }
    }
    // Stored even when empty, which keeps a failed lookup from being repeated and logged again.
    pool[counter] = picture;
    return picture;
}

namespace {

// The sprite's own pixels (the whole texture when it covers all of it).
std::shared_ptr<eng::Texture> pixelsOf(const eng::Sprite& sprite) {
    std::shared_ptr<eng::Texture> tex = sprite.texture();
    if (!tex) return nullptr;
    const eng::Rect r = sprite.rect();
    const eng::PixelRect region{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h)};
    // A sprite covering its whole texture hands back that same shared texture without a copy; a
    // part of an atlas is copied out, so that its pixels start at (0, 0).
    if (region.x == 0 && region.y == 0 && region.w == tex->width() && region.h == tex->height()) return tex;
    return tex->copyRegion(region);
}

}  // namespace

// Throws unless there are four entries and the first is set, because the first is also the
// fallback result. A missing or unreadable picture among the others gives a warning and picture 1
// alone.
std::shared_ptr<eng::Sprite> Gallery::CombineFourPictures(const std::vector<std::shared_ptr<eng::Sprite>>& pictures) {
    if (pictures.size() != 4 || !pictures[0]) throw std::runtime_error("four pictures are needed");
    std::shared_ptr<eng::Texture> quarters[4];
    for (int i = 0; i < 4; ++i) {
        std::shared_ptr<eng::Texture> tex = pictures[static_cast<size_t>(i)] ? pixelsOf(*pictures[static_cast<size_t>(i)]) : nullptr;
        if (!tex || tex->empty() || tex->byteSize() == 0) {
            eng::log::warning(kUnreadableWarning);
            return pictures[0];
        }
        if (tex->width() != kQuarter && tex->height() != kQuarter)
            tex = tex->scaledCopy(kQuarter, kQuarter, eng::ScaleFilter::Nearest);
        quarters[i] = std::move(tex);
    }
    auto combined = eng::Texture::create(2 * kQuarter, 2 * kQuarter, "gallery-four-pictures");
    for (int y = 0; y < 2 * kQuarter; ++y)
        for (int x = 0; x < 2 * kQuarter; ++x) {
            // The column half adds 0 or 1 and the row half 0 or 2. Pixel (200, 50) gives quarter 1
            // and is read there at (20, 50); pixel (10, 300) gives quarter 2, read at (10, 120).
            const int q = (x < kQuarter ? 0 : 1) + (y < kQuarter ? 0 : 2);
            combined->setPixel32(x, y, quarters[q]->getPixel32(x % kQuarter, y % kQuarter));
        }
    combined->apply();
    return eng::Sprite::whole(combined);
}

void Gallery::OnArrowRight() {
    // The size is cast to int before 1 is subtracted: for an empty list this gives -1 and the
    // method returns, where unsigned arithmetic would wrap to a huge number. With 5 levels, paging
    // stops at `counter` 4.
    if (counter >= static_cast<int>(levelsData.size()) - 1) return;
    ++counter;
    SetValues(counter);
    MenuSound::Play("blup");
}

void Gallery::OnArrowLeft() {
    if (counter <= 0) return;
    --counter;
    SetValues(counter);
    MenuSound::Play("blup");
}
