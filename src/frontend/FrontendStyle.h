#pragma once

#include <string_view>

#include "platform/TextLabel.h"
#include "platform/Vec.h"

class GameObject;
class MenuCameraFit;
class Scene;
class ToggleGroup;

// The look shared by the menu screens: the felt table behind everything, cream texts, gold
// headings, the game's button, slider and toggle art. Positions are world units on the
// 11.36 x 6.4 design screen centred on the origin.
class FrontendStyle {
  public:
    static constexpr Color kText{0.97f, 0.94f, 0.84f, 1.0f};
    static constexpr Color kHeading{0.96f, 0.78f, 0.30f, 1.0f};
    static constexpr Color kDim{0.80f, 0.86f, 0.78f, 1.0f};
    static constexpr float kBodySize = 26.0f;
    static constexpr float kToggleHeight = 0.46f;

    // The main camera that keeps the whole design screen visible, and the felt under it; also
    // lets the arrow keys move the focus.
    static MenuCameraFit& AddCamera(Scene& scene);
    // The camera fit of a scene built with AddCamera, or nullptr.
    static MenuCameraFit* CameraFitOf(Scene& scene);

    static GameObject& AddText(Scene& scene, std::string_view name, std::string_view text,
                               Vec3 position, float size,
                               TextAlignment alignment = TextAlignment::Center,
                               Color color = kText);
    static GameObject& AddImage(Scene& scene, std::string_view name, std::string_view sprite,
                                Vec3 position, Vec2 size, int sortingOrder = 0);
    static GameObject& AddButton(Scene& scene, std::string_view name, std::string_view caption,
                                 Vec3 position, Vec2 size, float textSize = 30.0f);
    // A toggle box at `position` with its caption to the right; the caption is clickable too.
    static GameObject& AddToggle(Scene& scene, std::string_view name, std::string_view caption,
                                 Vec3 position, float width, ToggleGroup* group = nullptr);
    // Sizes and places `veil` (an image of the design screen's size) to exactly what the main
    // camera sees, whatever the window's shape: a modal veil that leaves nothing uncovered.
    static void CoverCameraView(Scene& scene, GameObject& veil);
    // A horizontal slider centred on `position`.
    static GameObject& AddSlider(Scene& scene, std::string_view name, Vec3 position, float width,
                                 float minValue, float maxValue, bool wholeNumbers = false);
};
