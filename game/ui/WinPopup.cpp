/*
 * Builds the full win popup from the results in LevelManager and runs its timed effects as tasks.
 * The firework template is loaded in awake, ahead of start, which fills the popup and then chooses
 * between rain and fireworks. Extras and rain share one delayed-creation task. Scene objects
 * needed after a wait are held through eng::Ref and tested again, since they can be gone by then.
 * The text and continue helpers are static, so another popup can use them without an instance of
 * this one.
 */
#include "game/ui/WinPopup.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Unicode.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/ui/Canvas.h"
#include "game/board/LevelFlow.h"
#include "game/board/LevelManager.h"
#include "game/board/UIManager.h"
#include "game/board/Coins.h"
#include "game/rewards/MultiplyCoinsButton.h"
#include "game/start/DataManager.h"
#include "game/common/Common.h"
#include "game/common/MenuSound.h"
#include "game/common/MusicManager.h"
#include "game/modes/FourImagesManager.h"

ENG_REGISTER_COMPONENT(WinPopup);

namespace Common {
// The parameters are taken by value because the task outlives the call: a reference to a temporary
// path would dangle after the wait. The parent is tested after the wait, as it may be destroyed
// meanwhile. The sound does not depend on the template or the parent and plays without them.
eng::Task SpawnResourcesObject(std::string path, float delay, std::string sound, eng::Ref<eng::SceneObject> parent) {
    std::unique_ptr<eng::SceneObject> tpl = eng::resources::loadTree(path);
    co_await eng::WaitSeconds(delay);
    if (!sound.empty()) MenuSound::Play(sound, 0.6f);
    if (tpl && parent) eng::instantiate(*tpl, parent.get());
}
}  // namespace Common

void WinPopup::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("image", image);
    f.field("loseman", loseman);
    f.field("scaledCanvas", scaledCanvas);
    f.field("continueButton", continueButton);
    f.field("answer", answer);
    f.field("cost", cost);
    f.field("mainTransform", mainTransform);
    f.field("wincanvas", wincanvas);
    f.field("fireworksCanvas", fireworksCanvas);
}

std::string WinPopup::CostText(int coins) { return (coins > 0 ? "+" : "") + std::to_string(coins); }

std::string WinPopup::AnswerText(const std::string& a) { return eng::unicode::displayUpper(a); }

bool WinPopup::IsWithoutPicture(GameType type) {
    const DataManager* dm = DataManager::Instance;
    if (!dm) return false;
    // Each setting counts for its own mode: an ImageText level with just withoutImage on still has
    // its picture.
    return (type == GameType::ChoseAnAnswer && dm->withoutImage) || (type == GameType::ImageText && dm->onlyText);
}

// A null button skips the guard, so a caller that passes null must itself make sure to call once.
void WinPopup::Continue(eng::Button* button) {
    // A second tap before the scene changes would move on twice (two loads, a second video).
    if (button) {
        if (!button->interactable) return;
        button->interactable = false;
    }
    if (MusicManager::instance) MusicManager::instance->StopAllSounds();
    Common::OnLevelComplete(LevelManager::GetCurrentState());
}

void WinPopup::awake() { firework = Common::LoadTemplate("Firework"); }

void WinPopup::start() {
    Initialize();
    const DataManager* dm = DataManager::Instance;
    // The popup is already filled here, so this setting drops the effects alone, the rain as well
    // as the fireworks.
    if (dm && dm->disableFireworks) return;
    if (LevelManager::completeLvlCoins <= 0)
        startTask(Common::SpawnResourcesObject("~PREFABS/RainDrop", 1, "rain", mainTransform), "Rain");
    else
        startTask(SpawnFireWorks(1, 0.3f), "SpawnFireWorks");
}

// Meant for one call per popup: it connects handlers and starts tasks without checking for an
// earlier call.
void WinPopup::Initialize() {
    const DataManager* dm = DataManager::Instance;
    const int coins = LevelManager::completeLvlCoins;

    // 1. The character.
    eng::SceneObject* man = object()->find("WinMan");
    // Switching characters off wins over the losing sprite. A missing "WinMan" is logged in this
    // case alone; otherwise the step is skipped silently.
    if (dm && dm->disableCharacters) {
        if (man)
            man->setActive(false);
        else
            eng::log::warning(kNoCharacter);
    } else if (coins <= 0 && man) {
        if (auto* img = man->getComponent<eng::Image>()) img->sprite = loseman;
    }

    // 2, 3. The extras, beside the continue button: in its row "Extras" where the popup has one
    // (both extras under the button do not fit a 16:9 screen), otherwise under it.
    eng::SceneObject* buttons = continueButton ? continueButton->object()->parent() : nullptr;
    eng::SceneObject* row = buttons ? buttons->find("Extras") : nullptr;
    // A weak handle is needed because the extras are created 1 and 1.7 seconds later. Without a
    // continue button it is empty, and the tasks then create nothing.
    eng::Ref<eng::SceneObject> extras(row ? row : buttons);
    if (dm && dm->multipleCoinsAdReward && coins > 0)
        startTask(Common::SpawnResourcesObject("~PREFABS/MultiplyCoins", 1.7f, "", extras), "MultiplyCoins");
    if (dm && dm->imageDescriptionButton && !LevelManager::imageDescription.empty())
        startTask(Common::SpawnResourcesObject("~PREFABS/DescriptionButton", 1, "", extras), "DescriptionButton");

    // 4. The animation.
    auto* animator = getComponent<eng::Animator>();
    if (IsWithoutPicture(LevelManager::initialType)) {
        if (wincanvas) wincanvas->sprite = scaledCanvas;
        if (animator) animator->setBool("winPopup2", true);
    } else if (animator) {
        animator->setBool("winPopup1", true);
    }

    // 5. The picture: the four of a four-picture level, otherwise the one the board showed.
    if (image && LevelManager::initialType == GameType::FourImages) {
        ShowFourPictures();
    } else if (image) {
        // The board's task picture; the board controller's own reference when nothing carries the tag.
        eng::Image* source = nullptr;
        if (eng::SceneObject* tagged = eng::World::get().findWithTag("winImage"))
            source = tagged->getComponent<eng::Image>();
        // This also covers a tagged object that has no Image. If the board gives no source either,
        // the authored sprite stays.
        if (!source)
            if (auto* board = eng::World::get().findObjectOfType<UIManager>()) source = board->taskImage.get();
        if (source) image->sprite = source->sprite;
    }

    // 6. The level's colour.
    if (auto* own = getComponent<eng::Image>()) own->color = UIManager::levelColor;

    // 7. The texts.
    if (answer) answer->text = AnswerText(LevelManager::rightAnswer);
    if (cost) cost->text = CostText(coins);
    connect(MultiplyCoinsButton::OnRewardMultiplied, [label = cost](int total) {
        if (eng::Text* t = label.get()) t->text = CostText(total);
        Common::ShowCoinsText();
    });

    // 8. Continue.
    if (eng::Button* b = continueButton.get()) {
        eng::CompRef<eng::Button> ref = continueButton;
        connect(b->onClick, [ref] { Continue(ref.get()); });
    }

    // 9. The coin counter stays over the popup, and counts up to the balance with the reward.
    if (eng::SceneObject* label = eng::World::get().findWithTag("coinText"))
        if (auto* canvas = label->getComponentInParent<eng::Canvas>()) {
            canvas->sortingOrder = 1;
            if (!canvas->isRootCanvas()) canvas->overrideSorting = true;
        }
    Common::ShowCoinsText();

    // 10.
    MenuSound::Play("finish");
}

void WinPopup::ShowFourPictures() {
    std::shared_ptr<LevelInfo> record = LevelManager::GetCurrentState();
    std::unique_ptr<eng::SceneObject> tpl = Common::LoadTemplate("FourPicsWinpopup");
    // The copy is placed under the picture, and the template itself is freed on return. Without a
    // template or a level record nothing is created.
    FourImagesManager* four = tpl && record ? eng::instantiate(*tpl, image->object())->getComponent<FourImagesManager>() : nullptr;
    if (!four) return;
    // The record has already moved on to the next level: the solved one is the level before it.
    try {
        // With currentLevel at 6, the pictures of level 5 are shown. A throw is caught here so
        // that Initialize still goes on to the texts and the continue button.
        four->OnStart(record->directoryName, record->currentLevel - 1);
    } catch (const std::exception& e) {
        eng::log::error(std::string("The win popup's four pictures could not be shown: ") + e.what());
    }
}

namespace {
// A free function that takes a Ref, because a member coroutine would keep a raw this across the
// waits and use it after the popup is destroyed.
eng::Task spawnFireWorks(eng::Ref<WinPopup> self, float delay, float shortDelay) {
    // The pause is tested at the end, so one round runs in any case. With delays of 1 and 0.3 and
    // three places, fireworks go off at 1.0, 1.3 and 1.6 seconds, and the next round starts firing
    // at 2.9.
    do {
        co_await eng::WaitSeconds(delay);
        WinPopup* popup = self.get();
        eng::SceneObject* places = popup ? popup->fireworksCanvas.get() : nullptr;
        for (size_t i = 0; places && i < places->childCount(); ++i) {
            popup->Fire(places->child(i));
            co_await eng::WaitSeconds(shortDelay);
            // Both pointers are fetched again after each wait, as either object may have gone. A
            // null canvas ends the loop before its child count is read.
            popup = self.get();
            places = popup ? popup->fireworksCanvas.get() : nullptr;
        }
        // Without a popup the task ends here. A popup that has no canvas keeps waiting round after
        // round until the pause is over.
        if (!popup) co_return;
    } while (LevelManager::isPaused);
}
}  // namespace

eng::Task WinPopup::SpawnFireWorks(float delay, float shortDelay) {
    return spawnFireWorks(eng::Ref<WinPopup>(this), delay, shortDelay);
}

void WinPopup::Fire(eng::SceneObject* parent) {
    // Without the template there is neither a firework nor its sound.
    if (!firework || !parent) return;
    eng::SceneObject* fw = eng::instantiate(*firework, parent);
    fw->rect.localScale = {0.5f, 0.5f};
    // Drawn one by one: red, then green, then blue.
    const float r = eng::Random::range(0.f, 1.f);
    const float g = eng::Random::range(0.f, 1.f);
    const float b = eng::Random::range(0.f, 1.f);
    // C++ leaves the order of argument evaluation open, so drawing inside this call could swap the
    // channels for the same seed.
    const eng::Color colour(r, g, b, 1);
    for (auto* ps : fw->getComponentsInChildren<eng::ParticleSystem>(true)) ps->setStartColor(colour);
    MenuSound::Play("firework");
    // Each firework lasts longer than the 0.3 second gap, so up to seven can overlap when there
    // are enough places.
    eng::World::get().destroy(fw, 2);
}
