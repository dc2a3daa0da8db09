#pragma once

#include <vector>

#include "platform/Camera.h"
#include "platform/Vec.h"

class GameObject;

// What a backend draws in one frame: camera passes in increasing depth, each with the objects it
// sees sorted by sorting layer, sorting order and creation order (first drawn first). An object
// draws its sprite, then its widget, then its label.
struct DrawList {
    struct Pass {
        Camera camera;  // a copy, so a backend never sees a half-changed camera
        Vec3 position;  // the camera object's position
        int first = 0;  // range in `objects`
        int count = 0;
    };

    Vec2i screen;
    float textScale = 1.0f;  // the scene's (Scene::TextScale)
    std::vector<Pass> passes;
    std::vector<const GameObject*> objects;

    void Clear() {
        passes.clear();
        objects.clear();
    }
};
