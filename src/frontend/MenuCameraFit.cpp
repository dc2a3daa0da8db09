/*
 * Sizes the orthographic camera to the window and moves registered objects to match. Anchor and
 * PlaceTall record a wide and an optional tall place for an object; Fit works out the view from
 * the screen size, and Put applies whichever place counts. LateUpdate calls Fit again only when
 * the screen size has changed. Objects are held by plain pointer, so they must stay alive as long
 * as the fit runs.
 */
#include "frontend/MenuCameraFit.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

// A height of 0 or less gives the design aspect, 5.68 / 3.2 = 1.775, instead of a division by
// zero.
float AspectOf(Vec2i screen) {
    return screen.y > 0 ? static_cast<float>(screen.x) / static_cast<float>(screen.y) : 1.775f;
}

// Where `object` stands now, with the sizes a place may change.
MenuCameraFit::Place AsBuilt(const GameObject& object) {
    MenuCameraFit::Place p{
        {0.0f, 0.0f}, object.position.xy(), object.size, std::nullopt, std::nullopt};
    if (object.hasHitRect) {
        p.width = object.hitRect.width;
    }
    if (object.label) {
        p.textSize = object.label->size;
    }
    return p;
}

}  // namespace

bool MenuCameraFit::IsTall(Vec2i screen) {
    return screen.x > 0 && screen.y > 0 && AspectOf(screen) < kTallBelow;
}

float MenuCameraFit::OrthographicSizeFor(Vec2i screen) {
    if (screen.x <= 0 || screen.y <= 0) {
        return kDesignHalfHeight;
    }
    // At 4:3 the width decides: 5.68 / 1.333 is about 4.26. At 2:1 it would need only 2.84, so the
    // design height of 3.2 holds.
    return std::max(kDesignHalfHeight, kDesignHalfWidth / AspectOf(screen));
}

// With a tall half-height of 5.2, a 1:2 window gets 3.2 / 0.5 = 6.4 so that the width fits, and a
// 3:4 window keeps 5.2.
float MenuCameraFit::HalfHeightFor(Vec2i screen) const {
    return IsTall(screen) ? std::max(tallHalfHeight_, kTallHalfWidth / AspectOf(screen))
                          : OrthographicSizeFor(screen);
}

// The built state is captured on the first call only, and Put reapplies it, so style an object
// fully before registering it. The returned reference holds until the next new entry, as the
// vector may move.
MenuCameraFit::Placed& MenuCameraFit::Entry(GameObject& object) {
    for (Placed& p : placed_) {
        if (p.object == &object) {
            return p;
        }
    }
    placed_.push_back({&object, AsBuilt(object), std::nullopt});
    return placed_.back();
}

void MenuCameraFit::Anchor(GameObject& object, Vec2 edge, Vec2 offset) {
    Placed& p = Entry(object);
    p.wide.edge = edge;
    p.wide.offset = offset;
    // Applied at once with the current view, which is the design view until the first Fit.
    Put(p);
}

void MenuCameraFit::PlaceTall(GameObject& object, const Place& tall) {
    Placed& p = Entry(object);
    p.tall = tall;
    Put(p);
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

void MenuCameraFit::Put(const Placed& p) const {
    // Without a tall place an object uses its wide one on a tall window too, anchored to the new
    // edges.
    const Place& at = tall_ && p.tall ? *p.tall : p.wide;
    GameObject& o = *p.object;
    o.position.x = at.edge.x * halfView_.x + at.offset.x;
    o.position.y = at.edge.y * halfView_.y + at.offset.y;
    // What a tall place leaves out is as built.
    const std::optional<Vec2> size = at.size ? at.size : p.wide.size;
    // A new size sets a button's hit rectangle, which the built width then must not undo.
    const std::optional<float> width = at.width ? at.width : at.size ? std::nullopt : p.wide.width;
    const std::optional<float> textSize = at.textSize ? at.textSize : p.wide.textSize;
    if (size) {
        o.size = *size;
        if (o.button && o.hasHitRect) {
            o.SetHitSize(size->x, size->y);
        }
    }
    if (width && o.hasHitRect) {
        // A rectangle centred on the position (a slider's) stays centred.
        const bool centred = std::fabs(o.hitRect.x + o.hitRect.width / 2.0f) < 1e-4f;
        o.hitRect.width = *width;
        // Tested on the old width, then x is moved: a new width of 6 puts the left edge at -3.
        // Other rectangles keep their left edge and grow to the right.
        if (centred) {
            o.hitRect.x = -*width / 2.0f;
        }
    }
    if (textSize && o.label) {
        o.label->size = *textSize;
    }
}

void MenuCameraFit::Fit() {
    fitted_ = GetScene()->ScreenSize();
    const float aspect = AspectOf(fitted_);
    tall_ = IsTall(fitted_);
    const float half = HalfHeightFor(fitted_);
    Object()->GetCamera().orthographicSize = half;
    // Put reads halfView_ and tall_, so both are set before the loop below.
    halfView_ = {half * aspect, half};
    if (background_ != nullptr) {
        // A little beyond the edges so rounding never shows the clear colour.
        background_->size = {2.0f * halfView_.x + 0.1f, 2.0f * halfView_.y + 0.1f};
    }
    for (const Placed& p : placed_) {
        Put(p);
    }
}
