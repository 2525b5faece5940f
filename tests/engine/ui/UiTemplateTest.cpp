/*
 * Parses one popup tree from JSON, builds live objects from it and checks the component fields,
 * then dumps and instantiates that same tree. The dump and the copy both start from the built
 * root, so the field checks come first and establish what the later steps should preserve. The
 * image found in the first part is kept as the yardstick for the button's target and for the
 * copy's material.
 */
#include "engine/resources/Template.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace eng;
using nlohmann::json;
using uitest::UiFixture;

using UiTemplate = UiFixture;

// The UI components read their authored fields from templates, dump them back the same way, and
// survive instancing with references and materials of their own.
TEST_F(UiTemplate, FieldsReadDumpAndCopy) {
    // Enums are authored as numbers, while links to other objects and the material are authored as
    // names: the button points at "Picture" and the list at "Grid", both siblings.
    const json tree = json::parse(R"({
      "name": "Popup",
      "components": [
        {"type": "Canvas", "sortingOrder": 3, "overrideSorting": true},
        {"type": "CanvasGroup", "alpha": 0.5, "blocksRaycasts": false}
      ],
      "children": [
        {"name": "Picture", "components": [
          {"type": "Image", "color": "#FF000080", "material": "PixelCells", "imageType": 0, "preserveAspect": true,
           "raycastTarget": false}]},
        {"name": "Label", "components": [
          {"type": "Text", "text": "Grüße", "fontSize": 48, "alignment": 4, "bestFit": true, "minSize": 12,
           "maxSize": 60, "wrap": false, "lineSpacing": 1.5}]},
        {"name": "Grid", "components": [
          {"type": "GridLayoutGroup", "padding": [1, 2, 3, 4], "cellSize": [90, 60], "startCorner": 1,
           "constraint": 2, "constraintCount": 2, "childAlignment": 4}]},
        {"name": "Ok", "components": [
          {"type": "Button", "targetGraphic": "Picture", "transition": 0, "interactable": false}]},
        {"name": "List", "components": [
          {"type": "ScrollRect", "content": "Grid", "movementType": 2, "horizontal": true}]}
      ]
    })");
    auto root = buildTree(tree, "test");
    auto* canvas = root->getComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder, 3);
    EXPECT_TRUE(canvas->overrideSorting);
    EXPECT_FALSE(root->getComponent<CanvasGroup>()->blocksRaycasts);
    auto* img = root->find("Picture")->getComponent<Image>();
    // An assertion rather than an expectation, because the next line dereferences the material.
    ASSERT_TRUE(img->material);
    EXPECT_EQ(img->material->kind(), MaterialKind::PixelCells);
    EXPECT_EQ(img->imageType, Image::Type::Simple);
    EXPECT_TRUE(img->preserveAspect);
    EXPECT_FALSE(img->raycastTarget);
    // The last two hex digits of #FF000080 are the alpha: 0x80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(img->color.a, 128 / 255.f, 1e-6f);
    auto* text = root->find("Label")->getComponent<Text>();
    EXPECT_EQ(text->text, "Grüße");
    EXPECT_EQ(text->alignment, TextAnchor::MiddleCenter);
    EXPECT_TRUE(text->bestFit);
    EXPECT_EQ(text->maxSize, 60);
    EXPECT_FALSE(text->wrap);
    auto* grid = root->find("Grid")->getComponent<GridLayoutGroup>();
    // The four padding values all differ, so reading them in another order would show here; bottom
    // is the last one.
    EXPECT_EQ(grid->padding.bottom, 4);
    EXPECT_EQ(grid->constraint, GridLayoutGroup::Constraint::FixedRowCount);
    EXPECT_EQ(grid->startCorner, GridLayoutGroup::Corner::UpperRight);
    auto* ok = root->find("Ok")->getComponent<Button>();
    // The authored name resolves to the Image component on that object, so pointers are compared.
    EXPECT_EQ(ok->target(), img);
    EXPECT_EQ(ok->transition, Button::Transition::None);
    auto* scroll = root->find("List")->getComponent<ScrollRect>();
    EXPECT_EQ(scroll->content.get(), root->find("Grid"));
    EXPECT_EQ(scroll->movementType, ScrollRect::MovementType::Clamped);

    // Dumped as authored.
    json dumped = dumpTree(*root);
    // Children and components keep their authored order in the dump, so index 0, 0 is the Image on
    // "Picture".
    EXPECT_EQ(dumped["children"][0]["components"][0]["material"], "PixelCells");
    EXPECT_EQ(dumped["children"][2]["components"][0]["padding"], json::parse("[1, 2, 3, 4]"));
    EXPECT_EQ(dumped["children"][3]["components"][0]["targetGraphic"], "Picture");

    // A copy refers to its own objects and has a material of its own.
    SceneObject* copy = instantiate(*root, nullptr);
    auto* copyImg = copy->find("Picture")->getComponent<Image>();
    // A reference still pointing into the source tree would give `img` here instead.
    EXPECT_EQ(copy->find("Ok")->getComponent<Button>()->target(), copyImg);
    ASSERT_TRUE(copyImg->material);
    // Compares identity, not content: the kind must match, but the two images must not share one
    // material.
    EXPECT_NE(copyImg->material, img->material);
    EXPECT_EQ(copyImg->material->kind(), MaterialKind::PixelCells);
    EXPECT_EQ(copy->find("List")->getComponent<ScrollRect>()->content.get(), copy->find("Grid"));
}
