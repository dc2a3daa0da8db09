#include "screen/AspectRatio.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"

void AspectRatio::Start() {
    GameObject* o = Object();
    if (!o || !o->camera) {
        return;
    }
    targetAspect = 1.775f;
    Vec2i screen = GetScene()->ScreenSize();
    W = screen.x;
    H = screen.y;
    // Read before the size check: a window that starts minimised refits from it once shown.
    ortSize = o->camera->orthographicSize;
    if (H <= 0 || W <= 0) {
        return;
    }
    windowAspect = static_cast<float>(W) / static_cast<float>(H);
    float s = windowAspect / targetAspect;
    if (s < 1.0f) {
        o->camera->orthographicSize = o->camera->orthographicSize / s;
    }
}

void AspectRatio::Update(float) {
    GameObject* o = Object();
    if (!o || !o->camera) {
        return;
    }
    Vec2i screen = GetScene()->ScreenSize();
    if (screen.y == H && screen.x == W) {
        return;
    }
    H = screen.y;
    W = screen.x;
    if (H <= 0 || W <= 0) {
        return;  // a minimised window: keep the last fit
    }
    windowAspect = static_cast<float>(W) / static_cast<float>(H);
    o->camera->orthographicSize = ortSize / (windowAspect / targetAspect);
}
