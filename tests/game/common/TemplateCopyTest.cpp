// Instancing copies a template field by field; the copy must be what a copy through the template's
// JSON gives, for every template and scene object the game ships, and for edits made at run time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/World.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "tests/support/Harness.h"

namespace fs = std::filesystem;

TEST(TemplateCopy, EveryShippedTemplateAndSceneObjectCopiesToTheSameTree) {
    test::Harness h;  // the bundled assets, their sprites and components
    std::vector<std::pair<std::string, std::unique_ptr<eng::SceneObject>>> trees;
    for (const auto& e : fs::directory_iterator(fs::path(test::bundledAssets()) / "Resources" / "~PREFABS")) {
        const std::string name = "~PREFABS/" + e.path().stem().string();
        auto tree = eng::resources::loadTree(name);
        ASSERT_TRUE(tree) << name;
        trees.emplace_back(name, std::move(tree));
    }
    for (int scene : {0, 1}) {
        std::ifstream in(fs::path(test::bundledAssets()) / "Scenes" / ("scene" + std::to_string(scene) + ".json"));
        const nlohmann::json j = nlohmann::json::parse(in);
        for (const auto& object : j["objects"]) trees.emplace_back("scene object", eng::buildTree(object, "scene"));
    }
    ASSERT_GT(trees.size(), 10u);
    for (const auto& [name, tree] : trees) {
        SCOPED_TRACE(name + " " + tree->name);
        auto copy = eng::cloneDetached(*tree);
        EXPECT_EQ(eng::dumpTree(*copy), eng::dumpTree(*tree));
    }
}

TEST(TemplateCopy, RunTimeEditsReferencesAndSpritesCopyAsThroughJson) {
    test::Harness h;
    eng::SceneObject* outside = eng::World::get().create("Outside");
    auto root = std::make_unique<eng::SceneObject>("Card");
    eng::SceneObject* label = root->addChild("Label");
    label->rect.anchoredPosition = {12.25f, -3.5f};
    label->setActiveSilently(false);
    auto* text = label->addComponent<eng::Text>();
    text->text = "Grüße";
    text->color = eng::Color(0.5f, 0.25f, 0.1f, 0.333f);  // not on the 8-bit grid
    auto* image = root->addComponent<eng::Image>();
    image->sprite = eng::resources::sprite("UI/panel");
    auto picture = eng::Sprite::whole(eng::Texture::create(4, 4, "made at run time"));
    auto* second = root->addChild("Picture")->addComponent<eng::Image>();
    second->sprite = picture;

    // References: into the tree (also to its root, and through a component reference), and out of it.
    auto* scroll = root->addComponent<eng::ScrollRect>();
    scroll->content = label;
    scroll->viewport = outside;
    auto* button = root->find("Picture")->addComponent<eng::Button>();
    button->targetGraphic.set(text);

    auto copy = eng::cloneDetached(*root);
    auto* copiedScroll = copy->getComponent<eng::ScrollRect>();
    ASSERT_TRUE(copiedScroll);
    EXPECT_EQ(copiedScroll->content.get(), copy->find("Label"));
    EXPECT_EQ(copiedScroll->viewport.get(), outside);
    EXPECT_EQ(copy->find("Picture")->getComponent<eng::Button>()->targetGraphic.get(),
              copy->find("Label")->getComponent<eng::Text>());
    auto* copiedText = copy->find("Label")->getComponent<eng::Text>();
    ASSERT_TRUE(copiedText);
    EXPECT_EQ(copiedText->text, "Grüße");
    EXPECT_FALSE(copy->find("Label")->activeSelf());
    EXPECT_EQ(copy->find("Label")->rect.anchoredPosition, (eng::Vec2{12.25f, -3.5f}));
    // Colours come out as a template file holds them: 8 bits a channel.
    EXPECT_EQ(copiedText->color, eng::Color::bytes(128, 64, 26, 85));
    // Sprites are the same sprites, also one no file names.
    EXPECT_EQ(copy->getComponent<eng::Image>()->sprite, image->sprite);
    EXPECT_EQ(copy->find("Picture")->getComponent<eng::Image>()->sprite, picture);
    // The copy is a tree of its own: new components, no lifecycle yet.
    EXPECT_NE(copiedText, text);
    EXPECT_FALSE(copiedText->isAwake());
}
