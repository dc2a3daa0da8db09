/*
 * Fits the camera on its own object to the table layout, at Start and again in LateUpdate when the
 * screen size differs from the fitted one. Fit takes view, centre and felt size from the layout,
 * then asks Letterboxer for bars: without them the viewport fills the screen and the background
 * camera is destroyed, with them that camera is made once and reused.
 */
#include "match/TableLetterbox.h"

#include <climits>
#include <optional>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "screen/Letterboxer.h"
#include "table/TableLayout.h"

void TableLetterbox::Start() {
    Fit();
}

void TableLetterbox::LateUpdate(float) {
    if (GetScene()->ScreenSize() != fitted_) {
        Fit();
    }
}

void TableLetterbox::OnDestroy() {
    backgroundCam_ = nullptr;
}

void TableLetterbox::Fit() {
    Scene& scene = *GetScene();
    // Recorded before the size check, so a window without area keeps its last fit and isn't
    // retried each frame.
    fitted_ = scene.ScreenSize();
    if (fitted_.x <= 0 || fitted_.y <= 0) {
        return;
    }
    Camera& cam = Object()->GetCamera();
    const TableLayout layout(TableLayout::ShapeFor(fitted_));
    const Vec2 view = layout.ViewSize();
    cam.orthographicSize = view.y / 2;
    Object()->position.x = layout.ViewCentre().x;
    Object()->position.y = layout.ViewCentre().y;
    if (felt_ != nullptr) {
        felt_->size = view;
        felt_->position.x = layout.ViewCentre().x;
        felt_->position.y = layout.ViewCentre().y;
    }
    const float wanted = layout.Tall() ? view.x / view.y : kWantedAspectRatio;
    std::optional<Rect> bars = Letterboxer::BarsViewport(fitted_, wanted);
    if (!bars) {
        cam.viewport = Rect{0.0f, 0.0f, 1.0f, 1.0f};
        if (backgroundCam_ != nullptr) {
            scene.Destroy(*backgroundCam_);
            backgroundCam_ = nullptr;
        }
        return;
    }
    cam.viewport = *bars;
    if (backgroundCam_ == nullptr) {
        GameObject& bg = scene.CreateObject("BackgroundCam");
        Camera& c = bg.GetCamera();
        c.depth = INT_MIN;
        c.clearFlags = CameraClear::SolidColor;
        c.clearColor = Color{0.0f, 0.0f, 0.0f, 1.0f};
        // It draws no objects, only clears to black, and its lowest depth puts it behind the
        // table's camera.
        c.cullingMask = 0;
        backgroundCam_ = &bg;
    }
}
