// Easing functions: a progress t in 0..1 mapped to an eased progress, with ease(0) = 0 and
// ease(1) = 1 for every kind (the Back and Elastic kinds overshoot in between).
#pragma once
#include <optional>
#include <string_view>

namespace eng {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InSine, OutSine, InOutSine,
    InBack, OutBack, InOutBack,
    OutElastic,
    OutBounce,
    Smooth,  // smoothstep 3t² − 2t³
    Step,    // 0 until the end, then 1
};

// `t` is clamped to 0..1 first.
float ease(Ease kind, float t);

// Names as templates write them: "linear", "inQuad", "outQuad", "inOutQuad", ... ("smooth", "step").
// Case-insensitive. Unknown names give nothing.
std::optional<Ease> easeFromName(std::string_view name);
const char* easeName(Ease kind);

}  // namespace eng
