#include "frontend/MenuCameraFit.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/Scene.h"

float MenuCameraFit::OrthographicSizeFor(Vec2i screen) {
    if (screen.x <= 0 || screen.y <= 0) {
        return kDesignHalfHeight;
    }
    const float aspect = static_cast<float>(screen.x) / static_cast<float>(screen.y);
    return std::max(kDesignHalfHeight, kDesignHalfWidth / aspect);
}

void MenuCameraFit::Anchor(GameObject& object, Vec2 edge, Vec2 offset) {
    anchored_.push_back({&object, edge, offset});
    object.position.x = edge.x * halfView_.x + offset.x;
    object.position.y = edge.y * halfView_.y + offset.y;
}

void MenuCameraFit::Start() {
    Fit();
}

void MenuCameraFit::LateUpdate(float dt) {
    (void)dt;
    if (GetScene()->ScreenSize() != fitted_) {
        Fit();
    }
}

void MenuCameraFit::Fit() {
    fitted_ = GetScene()->ScreenSize();
    const float half = OrthographicSizeFor(fitted_);
    Object()->GetCamera().orthographicSize = half;
    const float aspect =
        fitted_.y > 0 ? static_cast<float>(fitted_.x) / static_cast<float>(fitted_.y) : 1.775f;
    halfView_ = {half * aspect, half};
    if (background_ != nullptr) {
        // A little beyond the edges so rounding never shows the clear colour.
        background_->size = {2.0f * halfView_.x + 0.1f, 2.0f * halfView_.y + 0.1f};
    }
    for (const Anchored& a : anchored_) {
        a.object->position.x = a.edge.x * halfView_.x + a.offset.x;
        a.object->position.y = a.edge.y * halfView_.y + a.offset.y;
    }
}
