#pragma once

#include "platform/Behaviour.h"

// Widens the view of its object's orthographic camera on screens narrower than the design
// (1136 x 640, 1.775), so the table's full width stays visible; refits when the screen changes.
class AspectRatio : public Behaviour {
  public:
    float targetAspect = 1.775f;
    float windowAspect = 0.0f;
    int W = 0;
    int H = 0;
    float ortSize = 0.0f;

    void Start() override;
    void Update(float dt) override;
};
