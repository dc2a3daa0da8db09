#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Vec.h"

class GameObject;

// Keeps the whole 11.36 x 6.4 design screen in view on any window shape: a narrower window
// shows more above and below, a wider one more at the sides. The felt background is stretched
// over everything the camera sees, and anchored objects keep their distance to a corner or an
// edge of the window. Runs on the camera's object after every other update.
class MenuCameraFit : public Behaviour {
  public:
    static constexpr float kDesignHalfHeight = 3.2f;
    static constexpr float kDesignHalfWidth = 5.68f;

    explicit MenuCameraFit(GameObject* background) : background_(background) {}

    // Keeps `object` at `offset` from a point of the window's edge: `edge` is (-1..1, -1..1),
    // (-1, 1) the top-left corner, (1, 0) the middle of the right edge.
    void Anchor(GameObject& object, Vec2 edge, Vec2 offset);

    void Start() override;
    void LateUpdate(float dt) override;

    // Orthographic half-height that shows the design screen on a screen of this shape.
    static float OrthographicSizeFor(Vec2i screen);

  private:
    void Fit();

    struct Anchored {
        GameObject* object;
        Vec2 edge;
        Vec2 offset;
    };

    GameObject* background_;
    Vec2i fitted_;
    Vec2 halfView_{kDesignHalfWidth, kDesignHalfHeight};
    std::vector<Anchored> anchored_;
};
