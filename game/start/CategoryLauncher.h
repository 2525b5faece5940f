// CategoryLauncher — opens the game board on the category named by the command-line option
// `--category NAME` as soon as the game data is ready, once per run (a return to the start menu
// stays there). It sits beside DataManager in the start menu and declares the option itself. A name
// that is no category of the content is logged with the names the content has, and the application
// quits with exit code 2; a category already finished is logged and the start menu stays.
#pragma once
#include <string>

#include "engine/core/Component.h"

class CategoryLauncher : public eng::Component {
    ENG_COMPONENT(CategoryLauncher)
public:
    // Test access: allows another launch in the same process.
    static void resetStatics() { launched_ = false; }

protected:
    void start() override;

private:
    static eng::Task Launch(std::string name);
    static inline bool launched_ = false;
};
