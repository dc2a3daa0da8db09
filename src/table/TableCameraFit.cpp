/*
 * Fits an orthographic camera and the felt under it to the table's layout. Start saves the scene's
 * own camera and felt values, then Fit either puts those back or computes new ones. LateUpdate
 * calls Fit again only when the screen size or the shape differs from the last fit.
 */
#include "table/TableCameraFit.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/Scene.h"

float TableCameraFit::OrthographicSizeFor(const TableLayout& layout, Vec2i screen) {
    const Vec2 half = layout.ViewSize() * 0.5f;
    if (screen.x <= 0 || screen.y <= 0) {
        return half.y;
    }
    const float aspect = static_cast<float>(screen.x) / static_cast<float>(screen.y);
    // The larger need wins: the tall view, 6.47 by 11.5, needs 5.75 on a 9:16 screen but 6.47 on a
    // 1:2 one, where the width decides.
    return std::max(half.y, half.x / aspect);
}

TableLayout::Shape TableCameraFit::Shape() const {
    return shape_ ? shape_() : TableLayout::ShapeFor(GetScene()->ScreenSize());
}

void TableCameraFit::Start() {
    Camera& cam = Object()->GetCamera();
    // Saved before the first Fit, which may overwrite these values.
    builtOrthographicSize_ = cam.orthographicSize;
    builtCamera_ = Object()->position;
    if (felt_ != nullptr) {
        builtFelt_ = felt_->position;
        builtFeltSize_ = felt_->size;
    }
    Fit();
}

void TableCameraFit::LateUpdate(float) {
    // The shape is compared as well, because a supplied source can change it while the screen size
    // stays the same.
    if (GetScene()->ScreenSize() != fitted_ || Shape() != fittedShape_) {
        Fit();
    }
}

void TableCameraFit::Fit() {
    fitted_ = GetScene()->ScreenSize();
    fittedShape_ = Shape();
    const TableLayout layout(fittedShape_);
    Camera& cam = Object()->GetCamera();
    if (!layout.Tall() && !fitWide_) {
        cam.orthographicSize = builtOrthographicSize_;
        Object()->position = builtCamera_;
        if (felt_ != nullptr) {
            felt_->position = builtFelt_;
            felt_->size = builtFeltSize_;
        }
        return;
    }
    const float half = OrthographicSizeFor(layout, fitted_);
    cam.orthographicSize = half;
    const Vec2 centre = layout.ViewCentre();
    Object()->position.x = centre.x;
    Object()->position.y = centre.y;
    if (felt_ != nullptr) {
        const float aspect =
            fitted_.y > 0 ? static_cast<float>(fitted_.x) / static_cast<float>(fitted_.y) : 1.775f;
        // A little beyond the edges so rounding never shows the clear colour.
        felt_->size = {2.0f * half * aspect + 0.1f, 2.0f * half + 0.1f};
        felt_->position.x = centre.x;
        felt_->position.y = centre.y;
    }
}
