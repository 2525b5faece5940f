// The level-complete popups' description button: the box with the picture's description, once per
// popup, on the full and the simplified popup.
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/common/Common.h"
#include "game/ui/DescriptionButton.h"
#include "tests/game/board/BoardFixture.h"

using boardtest::BoardScene;
using boardtest::category;

TEST(DescriptionButton, ShowsTheDescriptionOncePerPopup) {
    struct Case {
        const char* name;
        bool simplified;
        const char* button;  // where the popup puts its description button
        const char* popup;   // the button's grandparent, where the box goes
        float lift;          // the box's height over its authored place
    };
    const Case cases[] = {
        {"full popup", false, "Canvas/WinPopup/Buttons/Extras/DescriptionButton", "Canvas/WinPopup", 0},
        {"simplified popup", true, "Canvas/SimpleWinPopup/Panel/Extras/Description", "Canvas/SimpleWinPopup/Panel",
         DescriptionButton::kSimplifiedLift},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardScene s([&](DataManager& dm) {
            dm.simplifiedWinPopup = c.simplified;
            dm.imageDescriptionButton = true;
            if (auto clip = eng::AudioClip::load("Sounds/blup")) dm.getComponent<MusicManager>()->sounds.push_back(clip);
        });
        auto animals = category("Animals", {"cat", "dog"});
        animals.Levels[0].imageDescription = "Cat: animal, kitten, pet";
        s.play({animals});
        for (const char* l : {"C", "A", "T"}) ASSERT_TRUE(s.tapLetter(l));
        ASSERT_TRUE(s.h.waitFor(c.button, 3));
        s.h.step(20);
        s.h.takeSounds();

        const float authoredY = Common::LoadTemplate(DescriptionButton::kTemplate)->rect.anchoredPosition.y;
        ASSERT_TRUE(s.h.tap(c.button));
        eng::SceneObject* popup = s.h.find(c.popup);
        eng::SceneObject* box = popup->find(DescriptionButton::kTemplate);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->getComponentInChildren<eng::Text>()->text, "Cat: animal, kitten, pet");
        EXPECT_FLOAT_EQ(box->rect.anchoredPosition.y, authoredY + c.lift);
        EXPECT_EQ(s.h.takeSounds(), std::vector<std::string>{"blup"});
        EXPECT_FALSE(s.h.find(c.button)->getComponent<eng::Button>()->interactable);

        s.h.tap(c.button);
        int boxes = 0;
        for (const auto& child : popup->children()) boxes += child->name == DescriptionButton::kTemplate;
        EXPECT_EQ(boxes, 1) << "a second tap does nothing";

        // A tap on the box puts it away; the button stays spent.
        ASSERT_TRUE(s.h.tap(box->path()));
        s.h.step(1);
        EXPECT_FALSE(popup->find(DescriptionButton::kTemplate));
        s.h.tap(c.button);
        EXPECT_FALSE(popup->find(DescriptionButton::kTemplate));
    }
}
