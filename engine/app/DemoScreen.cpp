// A small screen that exercises the engine's pieces together (panel, label, button with a click
// sound, a grid of images). Its scene lives in tests/fixtures/demo; `--assets tests/fixtures/demo`
// runs it.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace eng {

class DemoScreen : public Component {
    ENG_COMPONENT(DemoScreen)
public:
    CompRef<Button> button;
    CompRef<Text> label;
    std::string clickSound = "Sounds/blup";

    void reflect(FieldVisitor& f) override {
        Component::reflect(f);
        f.field("button", button);
        f.field("label", label);
        f.field("clickSound", clickSound);
    }

protected:
    void start() override {
        if (Button* b = button.get()) {
            Ref<DemoScreen> self(this);
            connect(b->onClick, [self] {
                if (DemoScreen* d = self.get()) d->clicked();
            });
        }
    }

private:
    void clicked() {
        ++taps_;
        if (Text* t = label.get()) t->text = "Tapped " + std::to_string(taps_) + (taps_ == 1 ? " time" : " times");
        AudioSource* src = getComponent<AudioSource>();
        if (!src) src = object()->addComponent<AudioSource>();
        src->playOneShot(AudioClip::load(clickSound), 1.f);
    }
    int taps_ = 0;
};
ENG_REGISTER_COMPONENT(DemoScreen);

}  // namespace eng
