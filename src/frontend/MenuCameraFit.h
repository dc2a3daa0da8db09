#pragma once

#include "platform/Behaviour.h"
#include "platform/Vec.h"

class GameObject;

// Keeps the whole 11.36 x 6.4 design screen in view on any window shape: a narrower window
// shows more above and below, a wider one more at the sides. The felt background is stretched
// over everything the camera sees. Runs on the camera's object after every other update.
class MenuCameraFit : public Behaviour {
  public:
    static constexpr float kDesignHalfHeight = 3.2f;
    static constexpr float kDesignHalfWidth = 5.68f;

    explicit MenuCameraFit(GameObject* background) : background_(background) {}

    void Start() override;
    void LateUpdate(float dt) override;

    // Orthographic half-height that shows the design screen on a screen of this shape.
    static float OrthographicSizeFor(Vec2i screen);

  private:
    void Fit();

    GameObject* background_;
    Vec2i fitted_;
};
