// CoinCounter — a coin balance on a label that counts to each new value instead of jumping: the
// shown number runs from what the label shows now to the new value in `kSeconds` (eased out, game
// time of the frames), while the balance itself has changed at once. The first value a counter is
// given (a label just created, a scene just loaded) is shown at once.
#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

class CoinCounter : public eng::Component {
    ENG_COMPONENT(CoinCounter)
public:
    static constexpr float kSeconds = 0.5f;

    // Counts `label` to `value` (adds a counter to the label's object when it has none).
    static void Show(eng::Text* label, int value);

    void countTo(int value);
    int target() const { return to_; }
    // The number on the label now.
    int shown() const { return shown_; }

protected:
    void update() override;

private:
    void write(int value);
    bool known_ = false;
    int from_ = 0, to_ = 0, shown_ = 0;
    float elapsed_ = 0;
};
