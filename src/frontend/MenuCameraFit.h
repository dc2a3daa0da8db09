#pragma once

#include <optional>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Vec.h"

class GameObject;

// Keeps the whole 11.36 x 6.4 design screen in view on any window shape: a narrower window
// shows more above and below, a wider one more at the sides. The felt background is stretched
// over everything the camera sees, and anchored objects keep their distance to a corner or an
// edge of the window. Runs on the camera's object after every other update.
//
// A window narrower than it is high shows a column instead: 6.4 units wide and as high as the
// scene asks (SetTallHalfHeight), so that its type is drawn larger. Objects given a tall place
// move there while the window is tall and back to where they were built when it is wide again.
class MenuCameraFit : public Behaviour {
  public:
    static constexpr float kDesignHalfHeight = 3.2f;
    static constexpr float kDesignHalfWidth = 5.68f;
    static constexpr float kTallHalfWidth = 3.2f;
    // Tall below this width / height.
    static constexpr float kTallBelow = 1.0f;

    // Where an object stands: `offset` from a point of the window's edge, `edge` being
    // (-1..1, -1..1), (-1, 1) the top-left corner, (1, 0) the middle of the right edge, (0, 0)
    // the centre. `size` also sets the drawn size (and a button's hit size), `width` a toggle's
    // hit width, `textSize` the label's size.
    struct Place {
        Vec2 edge;
        Vec2 offset;
        std::optional<Vec2> size = std::nullopt;
        std::optional<float> width = std::nullopt;
        std::optional<float> textSize = std::nullopt;
    };

    explicit MenuCameraFit(GameObject* background) : background_(background) {}

    static bool IsTall(Vec2i screen);

    // Keeps `object` at `offset` from a point of the window's edge, wide or tall.
    void Anchor(GameObject& object, Vec2 edge, Vec2 offset);
    // Where `object` stands on a tall window; on a wide one it keeps its anchor or where it
    // was built.
    void PlaceTall(GameObject& object, const Place& tall);
    // The same at a fixed point of the world, sizes as built.
    void PlaceTall(GameObject& object, Vec2 at) { PlaceTall(object, Place{{0.0f, 0.0f}, at}); }
    // Half the height of the column the scene shows on a tall window.
    void SetTallHalfHeight(float half) { tallHalfHeight_ = half; }
    bool Tall() const { return tall_; }
    // Orthographic half-height the camera takes on a screen of this size, wide or tall.
    float HalfHeightFor(Vec2i screen) const;

    void Start() override;
    void LateUpdate(float dt) override;

    // Orthographic half-height that shows the design screen on a screen of this shape.
    static float OrthographicSizeFor(Vec2i screen);

  private:
    void Fit();
    struct Placed;
    Placed& Entry(GameObject& object);
    void Put(const Placed& p) const;

    struct Placed {
        GameObject* object;
        Place wide;
        std::optional<Place> tall;
    };

    GameObject* background_;
    Vec2i fitted_;
    Vec2 halfView_{kDesignHalfWidth, kDesignHalfHeight};
    float tallHalfHeight_ = kDesignHalfWidth;
    bool tall_ = false;
    std::vector<Placed> placed_;
};
