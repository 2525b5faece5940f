// The unlocking rules over categories' states, and the sample pack played through them.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "game/save/Progress.h"
#include "game/save/Unlocking.h"
#include "game/ui/DirectoryPopup.h"
#include "tests/game/ui/menus/MenuFixture.h"

namespace {

using Names = std::vector<std::string>;

// A view from a compact description: per category "name:groups:state", state o (open), f (open and
// finished), s (open from the start), x (open from the start and finished), - (locked).
std::vector<UnlockCategory> view(const Names& spec) {
    std::vector<UnlockCategory> out;
    for (const std::string& s : spec) {
        UnlockCategory c;
        // The parts are cut at the first and the last colon. In "A::x" these stand at 1 and 2, so
        // the group part has length 0 and the category belongs to no group.
        const size_t a = s.find(':'), b = s.rfind(':');
        c.name = s.substr(0, a);
        // Every digit is a group of its own: "01" puts the category in groups 0 and 1. Group
        // numbers above 9 can't be written this way.
        for (char g : s.substr(a + 1, b - a - 1)) c.groups.push_back(g - '0');
        const char state = s[b + 1];
        c.atStart = state == 's' || state == 'x';
        // Any letter but - means open, so o needs no test of its own: it leaves atStart and
        // finished false.
        c.open = state != '-';
        c.finished = state == 'f' || state == 'x';
        out.push_back(c);
    }
    return out;
}

TEST(Unlocking, WhatOpensNow) {
    struct Case {
        const char* what;
        UnlockRules rules;
        Names categories;
        Names opened;
    };
    // The first value is how many categories open at a time. The second chooses between waiting
    // for all open categories (false) and paying for each finished one (true).
    const UnlockRules first{1, false}, each{1, true};
    // In the row where nothing is paid twice, A is finished, but D of its group is already open
    // without having been so from the start. D counts as what A earned, B is unfinished and earns
    // nothing, so C stays locked.
    const Case cases[] = {
        {"first rule: an open category still unfinished holds every other back", first, {"A::x", "B::s", "C::-"}, {}},
        {"first rule: all open finished opens the next in order", first, {"A::x", "B::x", "C::-", "D::-"}, {"C"}},
        {"first rule: unlockStep 2 opens two", {2, false}, {"A::x", "C::-", "D::-", "E::-"}, {"C", "D"}},
        {"each: a finished category opens the next of its group, not the next in order", each,
         {"A:0:x", "B:1:s", "C:1:-", "D:0:-"}, {"D"}},
        {"each: the last of its group opens the next in order", each, {"A:0:x", "B:1:s", "C:1:-"}, {"C"}},
        {"each: what a finished category earned is not paid twice", each, {"A:0:x", "B:1:s", "D:0:o", "C:1:-"}, {}},
        {"each: every finished category earns its own", each, {"A:0:x", "B:1:x", "C:0:-", "D:1:-", "E:1:-"}, {"C", "D"}},
        {"each: a category in two groups pays both", each, {"A:0:x", "B:1:x", "C:01:o", "D:0:-", "E:1:-"}, {"D"}},
        {"each: without groups, in order", each, {"A::x", "B::s", "C::-", "D::-"}, {"C"}},
    };
    // The lists are compared element by element, so the order of the opened names is part of the
    // expectation.
    for (const Case& c : cases) EXPECT_EQ(UnlockNow(view(c.categories), c.rules), c.opened) << c.what;
}

TEST(Unlocking, WhatToFinishForALockedCategory) {
    struct Case {
        const char* what;
        UnlockRules rules;
        Names categories;
        const char* target;
        Names openers;
    };
    const UnlockRules first{1, false}, each{1, true};
    // The openers stand in the order of the categories, not of play. In the row for E, finishing A
    // opens B, B opens D of its own group, D opens C as the next in order, and C opens E. Play
    // runs A, B, D, C, while the expected list is A, B, C, D. Categories already finished, like B
    // in the first row, are left out.
    const Case cases[] = {
        {"first rule: every open category", first, {"A::s", "B::x", "C::s", "D::-"}, "D", {"A", "C"}},
        {"first rule: two rounds", first, {"A::s", "C::-", "D::-"}, "D", {"A", "C"}},
        {"each: the own group's chain", each, {"A:0:s", "B:1:s", "C:0:-", "D:1:-", "E:0:-"}, "E", {"A", "C"}},
        {"each: another group's category when the own group has none open", each, {"A:0:s", "C:1:-"}, "C", {"A"}},
        {"each: through the other groups in order until one of its own opens", each,
         {"A:0:s", "B:1:-", "C:2:-", "D:1:-", "E:2:-"}, "E", {"A", "B", "C", "D"}},
        {"an open category needs nothing", each, {"A:0:s"}, "A", {}},
        {"nothing opens it", {0, false}, {"A::s", "B::-"}, "B", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Openers(view(c.categories), c.rules, c.target), c.openers) << c.what;
        // Worked out for all locked categories together, the target's answer is the same.
        const auto all = AllOpeners(view(c.categories), c.rules);
        // A target missing from the map counts as an empty list, so an open category and one that
        // nothing opens fit whether the map omits them or holds nothing for them.
        EXPECT_EQ(all.count(c.target) ? all.at(c.target) : Names{}, c.openers) << c.what << " (all at once)";
        // The other entries of the map are checked against single queries as well, not just the
        // row's target.
        for (const auto& [name, openers] : all)
            EXPECT_EQ(Openers(view(c.categories), c.rules, name), openers) << c.what << ": " << name;
    }
}

TEST(Unlocking, NamesAreJoinedWithTheLanguagesWord) {
    EXPECT_EQ(DirectoryPopup::JoinNames({}, "and"), "");
    EXPECT_EQ(DirectoryPopup::JoinNames({"Tiere"}, "und"), "Tiere");
    EXPECT_EQ(DirectoryPopup::JoinNames({"Animals", "Fruit & Veg"}, "and"), "Animals and Fruit & Veg");
    // Only the last gap gets the word, with no comma before it.
    EXPECT_EQ(DirectoryPopup::JoinNames({"A", "B", "C"}, "y"), "A, B y C");
}

// The sample pack as a new player meets it: from the first start, whichever open category the
// player finishes next, another one opens, until every category is open.
TEST(Unlocking, EveryFinishInTheSampleOpensAnotherCategory) {
    menutest::StartMenu m;
    ASSERT_TRUE(m.dm->enableLevelLocking && m.dm->unlockForEachFinished);
    ASSERT_NE(Progress::Instance, nullptr);
    const std::vector<UnlockCategory> start = Progress::Instance->UnlockView();
    const UnlockRules rules = Progress::Instance->unlockRules();
    ASSERT_EQ(start.size(), 12u);

    // Holds the states already walked. Finishing A then B often leads to the same state as B then
    // A, and without this set the walk would repeat everything behind it for each order.
    std::set<std::vector<bool>> seen;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(std::vector<UnlockCategory>)> play = [&](std::vector<UnlockCategory> state) {
        std::vector<bool> key;
        // Two bits per category are enough for a key: the walk changes only finished and open,
        // while names, groups and atStart stay as they were at the start.
        for (auto& c : state) key.push_back(c.finished), key.push_back(c.open);
        if (!seen.insert(key).second) return;
        // Taken before the finish is tried. Once nothing is locked, a finish may open nothing and
        // that is no failure.
        const bool locked = std::any_of(state.begin(), state.end(), [](auto& c) { return !c.open; });
        for (size_t i = 0; i < state.size(); ++i) {
            if (!state[i].open || state[i].finished) continue;
            // Each choice works on its own copy, so the next category in the loop starts from the
            // same state as this one.
            std::vector<UnlockCategory> next = state;
            next[i].finished = true;
            const Names opened = UnlockNow(next, rules);
            if (locked) {
                // The assertion returns from this call of the lambda only; the callers carry on
                // with their other categories.
                ASSERT_FALSE(opened.empty()) << "finishing " << state[i].name << " opened nothing";
            }
            for (auto& c : next)
                if (std::find(opened.begin(), opened.end(), c.name) != opened.end()) c.open = true;
            play(next);
        }
    };
    play(start);
    // Guards against a walk that checked nothing: with no playable category it would end after one
    // state, while a single order of twelve finishes already passes through 13.
    EXPECT_GT(seen.size(), 12u);
}

}  // namespace
