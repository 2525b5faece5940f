#include "game/save/SavePopup.h"

#include <memory>

#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"
#include "game/common/MenuSound.h"

ENG_REGISTER_COMPONENT(SavePopup);

void SavePopup::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("coins", coins);
    f.field("info", info);
    f.field("yes", yes);
    f.field("no", no);
}

void SavePopup::OnStart(DataToSave newData, std::function<void(const DataToSave&)> saveFromGP) {
    if (eng::Text* t = coins.get()) t->text = std::to_string(newData.coinsCount);
    if (eng::Text* t = info.get())
        for (const auto& r : newData.levelsInfo)
            if (r) t->text += r->directoryName + " " + std::to_string(r->currentLevel) + "\n";
    eng::Ref<SavePopup> self(this);
    if (eng::Button* b = no.get())
        connect(b->onClick, [self] {
            MenuSound::Play("blup");
            if (SavePopup* p = self.get()) p->close();
        });
    if (eng::Button* b = yes.get()) {
        auto record = std::make_shared<DataToSave>(std::move(newData));
        connect(b->onClick, [record, accept = std::move(saveFromGP)] {
            MenuSound::Play("blup");
            if (accept) accept(*record);
        });
    }
}

void SavePopup::close() { eng::World::get().destroy(object()); }
