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
    if (background_ != nullptr && fitted_.y > 0) {
        const float aspect = static_cast<float>(fitted_.x) / static_cast<float>(fitted_.y);
        // A little beyond the edges so rounding never shows the clear colour.
        background_->size = {2.0f * half * aspect + 0.1f, 2.0f * half + 0.1f};
    }
}
