#pragma once

#include <array>

#include "platform/Behaviour.h"
#include "platform/Vec.h"

struct Camera;

// Fits its object's camera viewport to the largest centred rectangle of a fixed aspect ratio,
// refitting after every other update whenever the screen size or the chosen ratio changes.
class AspectRatioCameraFitter : public Behaviour {
  public:
    int currentAspectRatioIndex = 0;
    std::array<Vec2, 3> targetAspectRatios{Vec2{16, 9}, Vec2{21, 9}, Vec2{9, 21}};
    Vec2 rectCenter{0.5f, 0.5f};
    Camera* _cam = nullptr;
    Vec2i _cachedScreenResolution{0, 0};
    int _oldAspectRatioIndex = 0;

    void Start() override;
    void LateUpdate(float dt) override;
    void CalculateCameraRect();
};
