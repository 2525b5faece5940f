/*
 * Turns a save record into the popup's label texts and ties its two buttons to closing or
 * accepting. OnStart does this in one pass, and the handler of `yes` becomes the holder of the
 * record.
 */
#include "game/save/SavePopup.h"

#include <memory>

#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"
#include "game/common/MenuSound.h"
#include "game/data/GameData.h"

ENG_REGISTER_COMPONENT(SavePopup);

void SavePopup::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("coins", coins);
    f.field("info", info);
    f.field("yes", yes);
    f.field("no", no);
}

namespace {
// The category as the player knows it: its name in the current language, or the record's own
// name for a category the content does not have (or has without a localized name).
std::string shownName(const std::string& directoryName) {
    if (const GameData* data = GameData::Instance)
        for (const TasksDictionary& c : data->levelsData)
            if (c.name == directoryName && !c.localizedName.empty()) return c.localizedName;
    return directoryName;
}
}  // namespace

void SavePopup::OnStart(DataToSave newData, std::function<void(const DataToSave&)> saveFromGP) {
    if (eng::Text* t = coins.get()) t->text = std::to_string(newData.coinsCount);
    // Lines are appended to the label's text, so a second call would list the categories twice.
    // Null records are skipped. A record at level 3 whose name shows as Birds adds "Birds 3" and a
    // line break.
    if (eng::Text* t = info.get())
        for (const auto& r : newData.levelsInfo)
            if (r) t->text += shownName(r->directoryName) + " " + std::to_string(r->currentLevel) + "\n";
    eng::Ref<SavePopup> self(this);
    if (eng::Button* b = no.get())
        connect(b->onClick, [self] {
            MenuSound::Play("blup");
            if (SavePopup* p = self.get()) p->close();
        });
    if (eng::Button* b = yes.get()) {
        // Moving newData empties it, so the labels must be filled before this. The shared pointer
        // keeps the record alive for a press long after OnStart has returned.
        auto record = std::make_shared<DataToSave>(std::move(newData));
        connect(b->onClick, [record, accept = std::move(saveFromGP)] {
            MenuSound::Play("blup");
            if (accept) accept(*record);
        });
    }
}

void SavePopup::close() { eng::World::get().destroy(object()); }
