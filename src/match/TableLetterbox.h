#pragma once

#include "platform/Behaviour.h"
#include "platform/Vec.h"

class GameObject;

// Letterboxing of the match's table, for the setting "aspectRatio": fits its camera's viewport
// to the table's ratio in the middle of the screen, with the bars painted black by a background
// camera, and refits when the window changes size. The table's ratio and view are those of the
// layout the window's shape chooses (the felt, when given, covers the view). It follows
// Letterboxer's rule but keeps its cameras per scene, not per class, so several engines (the
// simulator's threads) may each run a table at once.
class TableLetterbox : public Behaviour {
  public:
    static constexpr float kWantedAspectRatio = 1.775f;

    explicit TableLetterbox(GameObject* felt = nullptr) : felt_(felt) {}

    void Start() override;
    void LateUpdate(float dt) override;
    void OnDestroy() override;

    // The black background camera's object while bars show, else none.
    GameObject* BackgroundCamera() const { return backgroundCam_; }

  private:
    void Fit();

    GameObject* felt_;
    Vec2i fitted_{0, 0};
    GameObject* backgroundCam_ = nullptr;
};
