#pragma once

#include <functional>
#include <utility>

#include "platform/Behaviour.h"
#include "platform/Vec.h"
#include "table/TableLayout.h"

class GameObject;

// Keeps the view of the table's layout whole in view and filling the window: a narrower window
// shows more above and below, a wider one more at the sides, and the felt is spread under
// everything the camera sees. The layout's shape comes from `shape` (by default the window's
// own). With `fitWide` off a wide layout keeps the camera and the felt as the scene built them.
// Runs on the camera's object after every other update.
class TableCameraFit : public Behaviour {
  public:
    using ShapeSource = std::function<TableLayout::Shape()>;

    explicit TableCameraFit(GameObject* felt, ShapeSource shape = {}, bool fitWide = true)
        : felt_(felt), shape_(std::move(shape)), fitWide_(fitWide) {}

    void Start() override;
    void LateUpdate(float dt) override;

    // Orthographic half-height that shows `layout`'s view whole on a screen of this shape.
    static float OrthographicSizeFor(const TableLayout& layout, Vec2i screen);

  private:
    TableLayout::Shape Shape() const;
    void Fit();

    GameObject* felt_;
    ShapeSource shape_;
    bool fitWide_;
    Vec2i fitted_;
    TableLayout::Shape fittedShape_ = TableLayout::Shape::Wide;
    float builtOrthographicSize_ = 0.0f;
    Vec3 builtCamera_;
    Vec3 builtFelt_;
    Vec2 builtFeltSize_;
};
