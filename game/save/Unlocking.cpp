#include "game/save/Unlocking.h"

#include <algorithm>
#include <map>

namespace {

bool waiting(const UnlockCategory& c) { return c.open && c.playable && !c.finished; }
bool earning(const UnlockCategory& c) { return c.open && c.playable && c.finished; }

// Opens what the rule opens, again and again, until nothing more does. Bounded: every round opens
// at least one of the finitely many locked categories.
void unlockAll(std::vector<UnlockCategory>& categories, const UnlockRules& rules) {
    for (;;) {
        std::vector<std::string> opened = UnlockNow(categories, rules);
        if (opened.empty()) return;
        for (auto& c : categories)
            if (std::find(opened.begin(), opened.end(), c.name) != opened.end()) c.open = true;
    }
}

}  // namespace

std::vector<UnlockCategory> UnlockViewOf(const std::vector<TasksDictionary>& content, const std::vector<SubCategories>& groups,
                                         bool groupsOrder, int unlockedAtStart) {
    std::vector<const TasksDictionary*> sorted;
    for (const auto& c : content) sorted.push_back(&c);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TasksDictionary* a, const TasksDictionary* b) { return a->orderNumber < b->orderNumber; });
    std::vector<UnlockCategory> out;
    for (const TasksDictionary* c : sorted) {
        UnlockCategory u;
        u.name = c->name;
        u.atStart = u.open = c->orderNumber <= unlockedAtStart;
        u.playable = !c->Levels.empty();
        if (groupsOrder)
            for (size_t g = 0; g < groups.size(); ++g)
                if (std::find(groups[g].subcategories.begin(), groups[g].subcategories.end(), c->name) != groups[g].subcategories.end())
                    u.groups.push_back(static_cast<int>(g));
        out.push_back(std::move(u));
    }
    return out;
}

std::vector<std::string> UnlockNow(const std::vector<UnlockCategory>& categories, const UnlockRules& rules) {
    std::vector<std::string> out;
    if (rules.unlockStep <= 0) return out;
    const size_t step = static_cast<size_t>(rules.unlockStep);

    if (!rules.forEachFinished) {
        if (std::any_of(categories.begin(), categories.end(), waiting)) return out;
        for (const auto& c : categories)
            if (!c.open && out.size() < step) out.push_back(c.name);
        return out;
    }

    // The openings still owed, in all and per group. A group's debt sends its finished categories'
    // openings to its own locked categories; what no group can take goes to the next in order.
    long long owed = 0;
    std::map<int, long long> debt;
    for (const auto& c : categories) {
        const long long earned = earning(c) ? static_cast<long long>(step) : 0;
        const long long spent = c.open && !c.atStart ? 1 : 0;
        owed += earned - spent;
        for (int g : c.groups) debt[g] += earned - spent;
    }
    std::vector<bool> taken(categories.size(), false);
    auto take = [&](size_t i) {
        taken[i] = true;
        out.push_back(categories[i].name);
        --owed;
        for (int g : categories[i].groups) --debt[g];
    };
    for (size_t i = 0; i < categories.size() && owed > 0; ++i) {
        const auto& c = categories[i];
        if (!c.open && std::any_of(c.groups.begin(), c.groups.end(), [&](int g) { return debt[g] > 0; })) take(i);
    }
    for (size_t i = 0; i < categories.size() && owed > 0; ++i)
        if (!categories[i].open && !taken[i]) take(i);

    // Reported in order number, as the first rule reports them.
    std::vector<std::string> sorted;
    for (size_t i = 0; i < categories.size(); ++i)
        if (taken[i]) sorted.push_back(categories[i].name);
    return sorted;
}

std::vector<std::string> Openers(std::vector<UnlockCategory> categories, const UnlockRules& rules,
                                 const std::string& target) {
    auto at = std::find_if(categories.begin(), categories.end(), [&](const UnlockCategory& c) { return c.name == target; });
    if (at == categories.end() || at->open) return {};
    const size_t t = static_cast<size_t>(at - categories.begin());
    const std::vector<int> groups = at->groups;
    auto sharesGroup = [&](const UnlockCategory& c) {
        return std::any_of(c.groups.begin(), c.groups.end(),
                           [&](int g) { return std::find(groups.begin(), groups.end(), g) != groups.end(); });
    };

    // The player is taken to play what the rule waits for: under the first rule every open
    // category, under the second one category at a time, of the target's own groups while they
    // have one open.
    std::vector<std::string> names;
    for (size_t round = 0; round <= categories.size(); ++round) {
        std::vector<size_t> picks;
        for (size_t i = 0; i < categories.size(); ++i)
            if (waiting(categories[i]) && (!rules.forEachFinished || sharesGroup(categories[i]))) picks.push_back(i);
        if (rules.forEachFinished) {
            if (picks.empty())
                for (size_t i = 0; i < categories.size() && picks.empty(); ++i)
                    if (waiting(categories[i])) picks.push_back(i);
            if (picks.size() > 1) picks.resize(1);
        }
        if (picks.empty()) return {};
        for (size_t i : picks) {
            categories[i].finished = true;
            names.push_back(categories[i].name);
        }
        unlockAll(categories, rules);
        if (categories[t].open) return names;
    }
    return {};
}

std::vector<std::string> NeverOpened(std::vector<UnlockCategory> categories, const UnlockRules& rules) {
    unlockAll(categories, rules);
    for (;;) {
        bool played = false;
        for (auto& c : categories)
            if (waiting(c)) c.finished = played = true;
        if (!played) break;
        unlockAll(categories, rules);
    }
    std::vector<std::string> out;
    for (const auto& c : categories)
        if (!c.open) out.push_back(c.name);
    return out;
}
