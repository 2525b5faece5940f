// LevelColorContrast — marks a text or image drawn on the level colour (UIManager::levelColor), so
// that it stays readable on every colour of the maker's palette.
//
// A text takes the readable colour that GameSettings::levelTextColors gives for the level colour
// (LevelColors::TextOn). With `shade` set the graphic sits between the level colour and such a text
// (a shadow, rays, a panel) and takes black or white, away from the text (LevelColors::ShadeBehind).
// Either way only red, green and blue change: the alpha stays as authored or animated. The colour
// follows the level colour from the graphic's start on; without levelTextColors the graphic keeps
// its authored colour.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class LevelColorContrast : public eng::Component {
    ENG_COMPONENT(LevelColorContrast)
public:
    bool shade = false;

    void reflect(eng::FieldVisitor& f) override;

protected:
    void start() override;
    void update() override;

private:
    void apply();
    eng::Color authored_;
    eng::Color shownFor_;
    bool applied_ = false;
};
