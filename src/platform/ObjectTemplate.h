#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/SortingLayer.h"
#include "platform/TextLabel.h"
#include "platform/Vec.h"

class GameObject;

enum class WidgetKind { None = 0, Button = 1, Slider = 2, Toggle = 3, InputField = 4 };

// The description of an object, or of a group when it has children, that a scene instantiates.
// Scenes are built in code: a builder registers templates by name and creates objects from them.
struct ObjectTemplate {
    std::string name;
    Vec3 position;
    Vec3 scale{1.0f, 1.0f, 1.0f};
    float rotation = 0.0f;  // degrees about z, counter-clockwise
    bool visible = true;

    std::string sprite;  // asset path; empty = no image
    Vec2 size;           // drawn size in world units before scale; (0, 0) = the image's own size
    Color color = Color::White();
    SortingLayer sortingLayer = SortingLayer::Cards;
    int sortingOrder = 0;
    int layer = 0;  // culling layer, 0..31

    std::optional<Rect> hitRect;  // relative to the position, before scale
    std::optional<TextLabel> label;
    WidgetKind widget = WidgetKind::None;
    std::optional<Camera> camera;

    // Runs on the new object after the fields above: add behaviours, sounds, widget settings.
    std::function<void(GameObject&)> setup;
    // Members of a group: created after this object, parented to it, positions relative to it.
    std::vector<ObjectTemplate> children;
};
