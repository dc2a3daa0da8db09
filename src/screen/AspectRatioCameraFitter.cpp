/*
 * Compares the screen size and ratio index with the pair handled last, and recomputes the viewport
 * when either differs.
 */
#include "screen/AspectRatioCameraFitter.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"

void AspectRatioCameraFitter::Start() {
    currentAspectRatioIndex = 0;
    GameObject* o = Object();
    _cam = o ? o->camera.get() : nullptr;
}

void AspectRatioCameraFitter::LateUpdate(float) {
    Vec2i screen = GetScene()->ScreenSize();
    if (_cachedScreenResolution == screen && _oldAspectRatioIndex == currentAspectRatioIndex) {
        return;
    }
    // Stored even when no fit is possible, so a minimised window is skipped until its size changes
    // again.
    _cachedScreenResolution = screen;
    _oldAspectRatioIndex = currentAspectRatioIndex;
    CalculateCameraRect();
}

void AspectRatioCameraFitter::CalculateCameraRect() {
    auto n = static_cast<int>(targetAspectRatios.size());
    if (!_cam || currentAspectRatioIndex < 0 || currentAspectRatioIndex >= n ||
        _cachedScreenResolution.x <= 0 || _cachedScreenResolution.y <= 0) {
        return;
    }
    Vec2 target = targetAspectRatios[static_cast<std::size_t>(currentAspectRatioIndex)];
    float a = target.x / static_cast<float>(_cachedScreenResolution.x);
    float b = target.y / static_cast<float>(_cachedScreenResolution.y);
    // The larger quotient marks the side that fills the screen. For 16:9 on 1920 x 1200, a is
    // 0.00833 and b 0.0075, giving w = 1, h = 0.9 and y = 0.05.
    float m = a > b ? a : b;
    float w = a / m;
    float h = b / m;
    _cam->viewport = Rect{rectCenter.x - w * 0.5f, rectCenter.y - h * 0.5f, w, h};
}
