/*
 * Narrows the camera's viewport to the wanted ratio and has a second camera clear the rest to
 * black. Start reads the setting and makes the first fit, LateUpdate repeats it when the screen
 * size changes, and changeAR switches it at run time. The camera, background object and ratio in
 * force are static, so instances share them, and SetCamera does nothing until Start has found a
 * camera.
 */
#include "screen/Letterboxer.h"

#include <climits>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"

namespace {

// Cuts instead of rounding: 1.775 and 16:9 (1.7778) both become 1.77, so a 16:9 screen gets no
// bars.
float CutToHundredths(float v) {
    return std::trunc(v * 100.0f) / 100.0f;
}

}  // namespace

void Letterboxer::Start() {
    GameObject* o = Object();
    cam = (o && o->camera) ? o->camera.get() : GetScene()->MainCamera();
    aspectR = store_ ? store_->GetInt("aspectRatio", 0) : 0;
    if (cam) {
        // Saved before the first fit, so that SetOrigRect can bring it back.
        origRect = cam->viewport;
    }
    _wantedAspectRatio = wantedAspectRatio;
    if (aspectR != 0) {
        SetCamera(*GetScene());
        fittedScreen_ = GetScene()->ScreenSize();
    }
}

void Letterboxer::LateUpdate(float) {
    Vec2i screen = GetScene()->ScreenSize();
    if (aspectR == 0 || screen == fittedScreen_) {
        return;
    }
    fittedScreen_ = screen;
    SetCamera(*GetScene());
}

void Letterboxer::OnDestroy() {
    // The class-wide references point into this scene, which is going away.
    cam = nullptr;
    backgroundCam = nullptr;
}

void Letterboxer::SetCamera(Scene& scene) {
    Vec2i screen = scene.ScreenSize();
    if (!cam || screen.x <= 0 || screen.y <= 0) {
        return;
    }
    std::optional<Rect> bars = BarsViewport(screen, _wantedAspectRatio);
    if (!bars) {
        cam->viewport = Rect{0.0f, 0.0f, 1.0f, 1.0f};
        if (backgroundCam) {
            scene.Destroy(*backgroundCam);
            backgroundCam = nullptr;
        }
        return;
    }
    cam->viewport = *bars;
    if (!backgroundCam) {
        GameObject& bg = scene.CreateObject("BackgroundCam");
        Camera& c = bg.GetCamera();
        // The lowest int puts this camera below the others in depth, and a mask without bits
        // selects no layer, which leaves just the clearing.
        c.depth = INT_MIN;
        c.clearFlags = CameraClear::SolidColor;
        c.clearColor = Color{0.0f, 0.0f, 0.0f, 1.0f};
        c.cullingMask = 0;
        backgroundCam = &bg;
    }
}

std::optional<Rect> Letterboxer::BarsViewport(Vec2i screen, float wanted) {
    float a = static_cast<float>(screen.x) / static_cast<float>(screen.y);
    float w = wanted;
    if (CutToHundredths(a) == CutToHundredths(w)) {
        return std::nullopt;
    }
    // A screen of ratio 2.0 with 1.775 wanted gives w / a = 0.8875: bars of 0.05625 at each side
    // and a viewport 0.8875 wide.
    if (a > w) {
        return Rect{(1.0f - w / a) * 0.5f, 0.0f, 1.0f - (1.0f - w / a), 1.0f};
    }
    return Rect{0.0f, (1.0f - a / w) * 0.5f, 1.0f, 1.0f - (1.0f - a / w)};
}

void Letterboxer::SetOrigRect() {
    if (cam) {
        cam->viewport = origRect;
    }
}

void Letterboxer::changeAR(int value) {
    aspectR = value;
    if (aspectR != 0) {
        SetCamera(*GetScene());
        fittedScreen_ = GetScene()->ScreenSize();
    } else {
        SetOrigRect();
    }
}
