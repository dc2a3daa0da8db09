#pragma once

#include <optional>

#include "platform/Behaviour.h"
#include "platform/Vec.h"

class GameObject;
class PreferenceStore;
struct Camera;
class Scene;

// Fits the camera's viewport to a wanted aspect ratio and paints the bars black with a
// background camera, when the setting "aspectRatio" is on (or changeAR switches it on).
class Letterboxer : public Behaviour {
  public:
    explicit Letterboxer(PreferenceStore* store = nullptr) : store_(store) {}

    static inline float _wantedAspectRatio = 1.775f;
    float wantedAspectRatio = 1.775f;
    static inline Camera* cam = nullptr;
    // The object of the background camera, while it exists.
    static inline GameObject* backgroundCam = nullptr;
    Rect origRect;
    int aspectR = 0;

    void Start() override;
    // Also refits when the window is resized while letterboxing is on.
    void LateUpdate(float dt) override;
    void OnDestroy() override;

    static void SetCamera(Scene& scene);
    // The viewport that fits `wanted` into the screen with bars, or none when the screen's
    // ratio equals the wanted one to two decimals (the full viewport, no bars).
    static std::optional<Rect> BarsViewport(Vec2i screen, float wanted);
    void SetOrigRect();
    void changeAR(int value);

  private:
    PreferenceStore* store_;
    Vec2i fittedScreen_{0, 0};
};
