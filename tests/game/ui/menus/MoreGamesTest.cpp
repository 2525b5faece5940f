// The more-games list: the start menu's button, the entries and the scroll content they fill, links
// that open and links that do not, and an empty list.
#include <gtest/gtest.h>

#include "engine/io/Prefs.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "game/common/Common.h"
#include "game/ui/MoreGames.h"
#include "tests/game/rewards/RewardsFixture.h"
#include "tests/game/ui/menus/MenuFixture.h"

using menutest::StartMenu;

namespace {

constexpr const char* kButton = "Canvas/Buttons/MoreGamesMenuButton";
constexpr const char* kPopup = "Canvas/MoreGamesPopup";
constexpr const char* kContent = "Canvas/MoreGamesPopup/Scroll View/Viewport/Content";

// The description is built from the name, so \"One\" reads \"One in a few words\". Every entry
// gets the same sprite, which lets the test below compare all pictures with that of the first
// game.
AnotherPublisherGame game(const std::string& name, const std::string& link) {
    AnotherPublisherGame g;
    g.gameName = name;
    g.gameLink = link;
    g.gameDescription = name + " in a few words";
    g.gamePicture = eng::resources::sprite("UI/game_quiz");
    return g;
}

std::string text(eng::SceneObject* entry, const char* child) { return entry->find(child)->getComponent<eng::Text>()->text; }

}  // namespace

TEST(MoreGames, ContentGrowsOnlyWhenTheEntriesDoNotFit) {
    // Three entries of 200, each with a gap of 40, need 720; less the 500 in view, that leaves 220
    // to grow by.
    EXPECT_EQ(MoreGamesPopup::ContentSizeDelta(0, 200, 500, 3), 220);
    EXPECT_EQ(MoreGamesPopup::ContentSizeDelta(0, 200, 500, 2), 0) << "400 fits in 500";
    // With no entries the size passed in comes back unchanged, here 7.
    EXPECT_EQ(MoreGamesPopup::ContentSizeDelta(7, 200, 500, 0), 7);
}

TEST(MoreGames, TheMenuButtonListsTheGamesAndAnEntryOpensItsLink) {
    // Declared before the menu, so it is destroyed after it and can record links for as long as
    // the menu lives.
    rewardstest::OpenedLinks opened;
    StartMenu m;
    // Seven games go in and six entries come out, as \"Bad\" has neither an http nor an https
    // link. The scene is not reloaded: the popup reads the list when it opens.
    m.dm->moreGamesItems = {game("One", "https://a.example.org/1"), game("Two", "http://a.example.org/2"),
                            game("Bad", "javascript:alert(1)"), game("Three", "https://a.example.org/3"),
                            game("Four", "https://a.example.org/4"), game("Five", "https://a.example.org/5"),
                            game("Six", "https://a.example.org/6")};
    ASSERT_TRUE(m.h.find(kButton, true));
    m.h.takeSounds();
    ASSERT_TRUE(m.h.tap(kButton));
    m.h.step(2);
    EXPECT_EQ(m.h.takeSounds(), std::vector<std::string>{"blup"});
    eng::SceneObject* content = m.h.find(kContent, true);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->childCount(), 6u) << "the game whose link cannot open is left out";
    EXPECT_TRUE(m.h.logged("\"Bad\" is left out"));
    const char* names[] = {"One", "Two", "Three", "Four", "Five", "Six"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(text(content->child(i), "Text1"), names[i]);
        EXPECT_EQ(text(content->child(i), "Text2"), std::string(names[i]) + " in a few words");
        EXPECT_EQ(content->child(i)->find("Image")->getComponent<eng::Image>()->sprite, m.dm->moreGamesItems[0].gamePicture);
    }
    // Six 200-high entries do not fit the list: the content holds them 40 apart.
    const float h = content->child(0)->rect.sizeDelta.y;
    // With 200-high entries this is (200 + 40) * 6 = 1440. The laid-out rectangle is measured
    // here, not the size delta, which holds only the growth beyond the view.
    EXPECT_EQ(eng::ui::localRect(*content).h, (h + MoreGamesPopup::kSpacing) * 6);

    // Child 1 is \"Two\", the one plain http link, so the recorded address also shows that the tap
    // reached the right entry.
    ASSERT_TRUE(m.h.tap(content->child(1)->path()));
    m.h.step(1);
    EXPECT_EQ(opened.links, std::vector<std::string>{"http://a.example.org/2"});
    EXPECT_FALSE(m.h.find(kPopup)) << "the popup closes after opening the link";

    // Opened twice more, once for each other way to close it: the Close button, then the escape
    // key. Neither adds a new link to open.
    ASSERT_TRUE(m.h.tap(kButton));
    m.h.step(2);
    ASSERT_TRUE(m.h.tap(std::string(kPopup) + "/Close"));
    m.h.step(1);
    EXPECT_FALSE(m.h.find(kPopup));
    ASSERT_TRUE(m.h.tap(kButton));
    m.h.step(2);
    m.h.key("escape");
    m.h.step(1);
    EXPECT_FALSE(m.h.find(kPopup));
}

TEST(MoreGames, DescriptionsInTheCurrentLanguageWhenGiven) {
    StartMenu m;
    AnotherPublisherGame g = game("One", "https://a.example.org/1");
    // Covers three situations: German has a text, French has an empty one and English has none.
    // The last two fall back to the plain description.
    g.localizedDescriptions = {{"german", "Auf Deutsch"}, {"french", ""}};
    m.dm->moreGamesItems = {g, game("Two", "https://a.example.org/2")};
    for (auto [language, shown] : {std::pair{"german", "Auf Deutsch"}, {"french", "One in a few words"}, {"english", "One in a few words"}}) {
        // Changed while the menu is up. The popup takes its texts when it opens, so each pass
        // opens a new one and closes it at the end.
        eng::Prefs::setString("language", language);
        ASSERT_TRUE(m.h.tap(kButton));
        m.h.step(2);
        EXPECT_EQ(text(m.h.find(kContent)->child(0), "Text2"), shown) << language;
        EXPECT_EQ(text(m.h.find(kContent)->child(1), "Text2"), "Two in a few words") << language;
        m.h.key("escape");
        m.h.step(1);
    }
}

TEST(MoreGames, AnEmptyListGivesNoMenuButtonAndAnEmptyPopup) {
    StartMenu m;
    m.dm->moreGamesItems.clear();
    // The button's presence is settled when the menu loads, so clearing the list needs a reload to
    // show.
    m.load();
    EXPECT_FALSE(m.h.find(kButton)) << "nothing to list: not offered";
    auto tpl = Common::LoadTemplate("MoreGamesPopup");
    ASSERT_TRUE(tpl);
    // With no button to tap, the popup is created straight from its template to see how it copes
    // with an empty list.
    eng::instantiate(*tpl, Common::getRootTransform());
    m.h.step(2);
    ASSERT_TRUE(m.h.find(kContent, true));
    EXPECT_EQ(m.h.find(kContent)->childCount(), 0u);
    // No entries, so the content keeps its size delta of 0, by the same rule as the 7 in the first
    // test.
    EXPECT_EQ(m.h.find(kContent)->rect.sizeDelta.y, 0);
}
