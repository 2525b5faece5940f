// Text on the level colour: the letter tiles, a letter placed by a hint and the level-complete popup
// stay readable on every level colour of the shipped palette; without levelTextColors every text
// keeps its authored colour.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Contrast.h"
#include "engine/resources/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/LevelColors.h"
#include "tests/game/board/BoardFixture.h"

using boardtest::BoardScene;
using boardtest::category;

namespace {

struct Palette {
    std::vector<eng::Color> colors, texts;
};

// The DataManager settings of the shipped start scene.
Palette shippedPalette() {
    std::ifstream in(std::string(LEXIPIC_SOURCE_DIR) + "/assets/Scenes/scene0.json");
    const nlohmann::json scene = nlohmann::json::parse(in);
    Palette p;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "DataManager")
                for (auto [field, out] : {std::pair{"colors", &p.colors}, std::pair{"levelTextColors", &p.texts}})
                    for (const auto& j : c.value(field, nlohmann::json::array())) {
                        eng::Color col;
                        if (eng::parseColor(j, col)) out->push_back(col);
                    }
        for (const auto& child : o.value("children", nlohmann::json::array())) walk(child);
    };
    for (const auto& o : scene["objects"]) walk(o);
    return p;
}

eng::Color textColor(BoardScene& s, const std::string& path) {
    auto* o = s.h.find(path, true);
    return o ? o->getComponent<eng::Text>()->color : eng::Color::clear();
}

// What a field's picture shows at its centre: the paper under its letter.
eng::Color paperOf(LetterField* f) {
    auto* img = f->getComponent<eng::Image>();
    const eng::Vec2 c = img->sprite->rect().center();
    return img->color * img->sprite->texture()->getPixel(static_cast<int>(c.x), static_cast<int>(c.y));
}

// Reveals the first letter, then completes the level; returns once the popup is up.
void revealAndComplete(BoardScene& s) {
    DataManager::coins = 500;
    s.board()->UseHint(0);
    s.h.step(2);
    ASSERT_TRUE(s.fields()[0]->isLocked);
    LevelManager::completeLvlCoins = 10;
    s.board()->startTask(s.board()->LevelCompleted(0));
    for (int i = 0; i < 10 && !s.h.find("Canvas/WinPopup", true); ++i) s.h.step(1);
    ASSERT_TRUE(s.h.find("Canvas/WinPopup", true));
    s.h.step(2);
}

}  // namespace

TEST(LevelColorContrast, EveryTextOnEveryShippedLevelColourReachesAA) {
    const Palette p = shippedPalette();
    ASSERT_GE(p.colors.size(), 2u);
    ASSERT_FALSE(p.texts.empty());
    for (size_t i = 0; i + 1 < p.colors.size(); ++i) {  // the last colour is never drawn
        const eng::Color level = p.colors[i];
        SCOPED_TRACE(eng::colorToHex(level));
        BoardScene s([&](DataManager& dm) {
            dm.colors = {level};
            dm.levelTextColors = p.texts;
        });
        s.play({category("Animals", {"dog", "cat"})});
        ASSERT_EQ(UIManager::levelColor, level);
        s.h.step(1);
        ASSERT_FALSE(s.letters().empty());
        for (Letter* l : s.letters()) EXPECT_GE(eng::contrastRatio(l->textField->color, level), LevelColors::kMinimumContrast);

        revealAndComplete(s);
        LetterField* hinted = s.fields()[0];
        EXPECT_GE(eng::contrastRatio(hinted->text->color, paperOf(hinted)), LevelColors::kMinimumContrast);
        for (const char* path : {"Canvas/WinPopup/Header/Face", "Canvas/WinPopup/Reward/Text"})
            EXPECT_GE(eng::contrastRatio(textColor(s, path), level), LevelColors::kMinimumContrast) << path;
        // The shadow, the rays and the reward's panel lie between the colour and its text: they only
        // add contrast.
        const eng::Color header = textColor(s, "Canvas/WinPopup/Header/Face");
        for (const char* path : {"Canvas/WinPopup/Rays", "Canvas/WinPopup/Reward"}) {
            const eng::Color shade = s.h.find(path, true)->getComponent<eng::Image>()->color;
            EXPECT_GE(eng::contrastRatio(header, eng::composite(shade, level)), eng::contrastRatio(header, level)) << path;
        }
    }
}

TEST(LevelColorContrast, WithoutLevelTextColorsEveryTextKeepsItsAuthoredColour) {
    const eng::Color yellow = eng::Color::rgba(0xF2B705FF);
    BoardScene s([&](DataManager& dm) {
        dm.colors = {yellow};
        dm.levelTextColors.clear();
    });
    s.play({category("Animals", {"dog", "cat"})});
    s.h.step(1);
    for (Letter* l : s.letters()) EXPECT_EQ(l->textField->color, eng::Color::white());
    revealAndComplete(s);
    EXPECT_EQ(s.fields()[0]->text->color, yellow);
    EXPECT_EQ(textColor(s, "Canvas/WinPopup/Header/Face"), eng::Color::white());
    EXPECT_EQ(s.h.find("Canvas/WinPopup/Rays", true)->getComponent<eng::Image>()->color, eng::Color::rgba(0xFFFFFF99));
}
