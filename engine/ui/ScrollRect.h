// A scroll list: drags its `content` inside its `viewport` with the pointer.
//
// `content` is a child of the viewport (usually with a layout group and a ContentSizeFitter);
// `viewport` defaults to the scroll list's own object and is given a RectMask when it has none
// (before the list's first frame), so items outside it are neither drawn nor hit. Dragging moves
// content.anchoredPosition along the enabled axes. Movement types:
//  - Unrestricted: no bounds;
//  - Elastic: the content may be pulled past its edges with growing resistance and springs back
//    (`elasticity`: seconds to settle, roughly) after the release;
//  - Clamped: the content never leaves its bounds.
// Bounds: the content's edges may not come inside the viewport's edges; content smaller than the
// viewport stays put where its pivot holds it (the top for a top-pivoted list).
// With `inertia` the content keeps moving after a release, slowing by `decelerationRate` per second
// (the speed left after one second). A press stops the movement. All times are real time.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Pointer.h"

namespace eng {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
    ENG_COMPONENT(ScrollRect)
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    Ref<SceneObject> content;
    Ref<SceneObject> viewport;
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;

    // Raised with normalizedPosition whenever the content moved.
    Event<Vec2> onValueChanged;

    void reflect(FieldVisitor& f) override;

    // Content velocity, own units of the viewport per second.
    Vec2 velocity() const { return velocity_; }
    void stopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }
    // 0..1 per axis: (0, 0) shows the content's bottom-left end, (0, 1) the top of a vertical list.
    // Content no larger than the viewport on an axis reads 0 there (1 when pushed past its start).
    // Setting it moves the content at once and stops any movement.
    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 p);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setVerticalNormalizedPosition(float y);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void setHorizontalNormalizedPosition(float x);

    SceneObject* viewObject() const;

    void onInitializePotentialDrag(PointerEventData& e) override;
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;

protected:
    void start() override;
    void update() override;

private:
    struct Bounds {
        Vec2 min, max;
        Vec2 size() const { return max - min; }
    };
    bool bounds(Bounds& view, Bounds& contentBounds) const;
    // How far the content must move to be back in bounds after moving by `delta`.
    Vec2 calculateOffset(Vec2 delta) const;
    void setContentPosition(Vec2 p);

    bool dragging_ = false;
    Vec2 velocity_;
    Vec2 pointerStartLocal_;
    Vec2 contentStart_;
    Vec2 prevPosition_;
    bool hasPrev_ = false;
};

}  // namespace eng
