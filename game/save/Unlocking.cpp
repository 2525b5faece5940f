#include "game/save/Unlocking.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace {

bool waiting(const UnlockCategory& c) { return c.open && c.playable && !c.finished; }
bool earning(const UnlockCategory& c) { return c.open && c.playable && c.finished; }

// Opens what the rule opens, again and again, until nothing more does. Bounded: every round opens
// at least one of the finitely many locked categories.
void unlockAll(std::vector<UnlockCategory>& categories, const UnlockRules& rules) {
    for (;;) {
        const std::vector<std::string> opened = UnlockNow(categories, rules);
        if (opened.empty()) return;
        const std::unordered_set<std::string> now(opened.begin(), opened.end());
        for (auto& c : categories)
            if (now.count(c.name)) c.open = true;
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
    int groupCount = 0;
    for (const auto& c : categories)
        for (int g : c.groups) groupCount = std::max(groupCount, g + 1);
    std::vector<long long> debt(static_cast<size_t>(groupCount), 0);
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

namespace {

// Plays as the player is taken to play for a locked category of `groups`: what the rule waits for,
// under the first rule every open category, under the second one category at a time, of those
// groups while they have one open. Each of `targets` gets the names played up to the round in
// which it opened; one that never opens gets nothing.
bool sharesAGroup(const UnlockCategory& c, const std::vector<int>& groups) {
    return std::any_of(c.groups.begin(), c.groups.end(),
                       [&](int g) { return std::find(groups.begin(), groups.end(), g) != groups.end(); });
}

void playThrough(std::vector<UnlockCategory> play, const UnlockRules& rules, const std::vector<int>& groups,
                 std::vector<size_t> targets, std::vector<std::string> names,
                 std::map<std::string, std::vector<std::string>>& out) {
    auto sharesGroup = [&](const UnlockCategory& c) { return sharesAGroup(c, groups); };
    for (size_t round = 0; round <= play.size() && !targets.empty(); ++round) {
        std::vector<size_t> picks;
        for (size_t i = 0; i < play.size(); ++i)
            if (waiting(play[i]) && (!rules.forEachFinished || sharesGroup(play[i]))) picks.push_back(i);
        if (rules.forEachFinished) {
            if (picks.empty())
                for (size_t i = 0; i < play.size() && picks.empty(); ++i)
                    if (waiting(play[i])) picks.push_back(i);
            if (picks.size() > 1) picks.resize(1);
        }
        if (picks.empty()) return;
        for (size_t i : picks) {
            play[i].finished = true;
            names.push_back(play[i].name);
        }
        unlockAll(play, rules);
        std::erase_if(targets, [&](size_t t) {
            if (!play[t].open) return false;
            out.emplace(play[t].name, names);
            return true;
        });
    }
}

}  // namespace

std::map<std::string, std::vector<std::string>> AllOpeners(const std::vector<UnlockCategory>& categories,
                                                          const UnlockRules& rules) {
    // What the player is taken to play depends only on the target's groups (under the first rule
    // not even on those): one play-through serves every locked category of the same groups.
    std::map<std::vector<int>, std::vector<size_t>> targetsByGroups;
    for (size_t i = 0; i < categories.size(); ++i)
        if (!categories[i].open)
            targetsByGroups[rules.forEachFinished ? categories[i].groups : std::vector<int>{}].push_back(i);
    std::map<std::string, std::vector<std::string>> out;
    if (!rules.forEachFinished) {
        for (const auto& [groups, targets] : targetsByGroups) playThrough(categories, rules, groups, targets, {}, out);
        return out;
    }
    // Under the second rule, a locked category whose groups have nothing waiting is reached through
    // the categories in order, the same play for every such set of groups until one of its own
    // waits: that play is made once, and a set of groups goes its own way from the round its
    // groups have a category waiting. (One play per set of groups costs the square of the list
    // per card.)
    std::vector<UnlockCategory> play = categories;
    std::vector<std::string> names;
    std::map<std::vector<int>, std::vector<size_t>> pending = targetsByGroups;
    auto resolveAndFork = [&] {
        for (auto it = pending.begin(); it != pending.end();) {
            const std::vector<int>& groups = it->first;
            std::vector<size_t>& targets = it->second;
            std::erase_if(targets, [&](size_t t) {
                if (!play[t].open) return false;
                out.emplace(play[t].name, names);
                return true;
            });
            const bool ownWaits = std::any_of(play.begin(), play.end(),
                                              [&](const UnlockCategory& c) { return waiting(c) && sharesAGroup(c, groups); });
            if (!targets.empty() && ownWaits) playThrough(play, rules, groups, targets, names, out);
            if (targets.empty() || ownWaits) it = pending.erase(it);
            else ++it;
        }
    };
    resolveAndFork();
    for (size_t round = 0; round <= play.size() && !pending.empty(); ++round) {
        auto next = std::find_if(play.begin(), play.end(), waiting);
        if (next == play.end()) break;
        next->finished = true;
        names.push_back(next->name);
        unlockAll(play, rules);
        resolveAndFork();
    }
    return out;
}

std::vector<std::string> Openers(const std::vector<UnlockCategory>& categories, const UnlockRules& rules,
                                 const std::string& target) {
    auto at = std::find_if(categories.begin(), categories.end(), [&](const UnlockCategory& c) { return c.name == target; });
    if (at == categories.end() || at->open) return {};
    std::map<std::string, std::vector<std::string>> out;
    playThrough(categories, rules, at->groups, {static_cast<size_t>(at - categories.begin())}, {}, out);
    return out.empty() ? std::vector<std::string>{} : out.begin()->second;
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
