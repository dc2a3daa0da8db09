/*
 * Creates the camera, the felt and the widgets from which menu screens are assembled, with shared
 * layers, sizes and colours. The Add helpers create a scene object, set it up and return a
 * reference that the caller can adjust further. AddCamera has to run before CameraFitOf can find
 * anything. CoverCameraView instead measures the current camera and window, so its result holds
 * only until either changes; HomePanel repeats the call each frame while its dialog is shown.
 */
#include "frontend/FrontendStyle.h"

#include <string>

#include "frontend/MenuCameraFit.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

// Plain images default to order 0, so texts and widgets draw above them within the UI layer.
constexpr int kWidgetOrder = 10;

}  // namespace

MenuCameraFit& FrontendStyle::AddCamera(Scene& scene) {
    // Menu screens are walked with the arrow keys as well as Tab.
    scene.SetArrowKeysMoveFocus(true);
    GameObject& felt = scene.CreateObject("background");
    felt.sprite = scene.LoadSprite("Images/Felt");
    // The felt reaches 0.05 units past each edge of the design screen.
    felt.size = {11.46f, 6.5f};
    felt.sortingLayer = SortingLayer::Background;

    // CameraFitOf looks the camera up by exactly this name.
    GameObject& cam = scene.CreateObject("MainCamera");
    Camera& camera = cam.GetCamera();
    camera.isMain = true;
    camera.clearColor = {0.05f, 0.20f, 0.11f, 1.0f};
    cam.position = {0.0f, 0.0f, -10.0f};
    return cam.AddBehaviour<MenuCameraFit>(&felt);
}

void FrontendStyle::CoverCameraView(Scene& scene, GameObject& veil) {
    // Exactly what the camera sees: a larger picture would only cost texture memory.
    const Vec2i screen = scene.ScreenSize();
    const Camera* camera = scene.MainCamera();
    const GameObject* cameraObject = scene.MainCameraObject();
    // Without a main camera the design screen stands in: half of 6.4 here, and a full viewport
    // below.
    const float half = camera != nullptr ? camera->orthographicSize : 3.2f;
    const Rect viewport = camera != nullptr ? camera->viewport : Rect{0.0f, 0.0f, 1.0f, 1.0f};
    const float pixelsHigh = static_cast<float>(screen.y) * viewport.height;
    // A window without height would divide by zero, so the design's own shape, 11.36 / 6.4 =
    // 1.775, is used.
    const float aspect =
        pixelsHigh > 0.0f ? static_cast<float>(screen.x) * viewport.width / pixelsHigh : 1.775f;
    // The extra 0.1 overlaps each edge of the view by 0.05: half 3.2 at aspect 1.775 gives 11.46 x
    // 6.5.
    const Vec2 size{2.0f * half * aspect + 0.1f, 2.0f * half + 0.1f};
    veil.size = size;
    // The hit area must grow with the picture, or clicks near the edges would pass to the widgets
    // beneath.
    veil.SetHitSize(size.x, size.y);
    if (cameraObject != nullptr) {
        // Only x and y follow the camera; taking its z too would put the veil at the camera's own
        // depth.
        veil.position = {cameraObject->position.x, cameraObject->position.y, 0.0f};
    }
}

MenuCameraFit* FrontendStyle::CameraFitOf(Scene& scene) {
    GameObject* cam = scene.Find("MainCamera");
    return cam != nullptr ? cam->GetBehaviour<MenuCameraFit>() : nullptr;
}

GameObject& FrontendStyle::AddText(Scene& scene, std::string_view name, std::string_view text,
                                   Vec3 position, float size, TextAlignment alignment,
                                   Color color) {
    GameObject& o = scene.CreateObject(name);
    o.position = position;
    o.sortingLayer = SortingLayer::UI;
    o.sortingOrder = kWidgetOrder;
    TextLabel& label = o.Label();
    label.text = std::string(text);
    label.size = size;
    label.alignment = alignment;
    label.color = color;
    return o;
}

GameObject& FrontendStyle::AddImage(Scene& scene, std::string_view name, std::string_view sprite,
                                    Vec3 position, Vec2 size, int sortingOrder) {
    GameObject& o = scene.CreateObject(name);
    o.sprite = scene.LoadSprite(sprite);
    o.position = position;
    o.size = size;
    o.sortingLayer = SortingLayer::UI;
    o.sortingOrder = sortingOrder;
    return o;
}

GameObject& FrontendStyle::AddButton(Scene& scene, std::string_view name, std::string_view caption,
                                     Vec3 position, Vec2 size, float textSize) {
    GameObject& o = AddImage(scene, name, "Images/Button", position, size, kWidgetOrder);
    o.SetHitSize(size.x, size.y);
    // The call alone makes the object a button; callers set its onClick afterwards.
    o.GetButton();
    TextLabel& label = o.Label();
    label.text = std::string(caption);
    label.size = textSize;
    label.color = kText;
    return o;
}

GameObject& FrontendStyle::AddToggle(Scene& scene, std::string_view name, std::string_view caption,
                                     Vec3 position, float width, ToggleGroup* group) {
    GameObject& o = scene.CreateObject(name);
    // The box is drawn at the left end of the hit rectangle; the caption starts after it.
    const float box = kToggleHeight;
    // The origin moves to where the caption starts, and the hit rectangle reaches back over the
    // box. With a box of 0.46 the origin lies 0.56 right of the given x, so a width of 3 is
    // clickable from x to x + 3. Changing one offset without the other would shift the clickable
    // area off the box.
    o.position = {position.x + box + 0.1f, position.y, position.z};
    o.SetHitRect({-(box + 0.1f), -box / 2.0f, width, box});
    o.sortingLayer = SortingLayer::UI;
    o.sortingOrder = kWidgetOrder;
    Toggle& toggle = o.GetToggle();
    if (group != nullptr) {
        toggle.SetGroup(group);
    }
    TextLabel& label = o.Label();
    label.text = std::string(caption);
    label.size = kBodySize;
    label.alignment = TextAlignment::Left;
    label.color = kText;
    return o;
}

GameObject& FrontendStyle::AddSlider(Scene& scene, std::string_view name, Vec3 position,
                                     float width, float minValue, float maxValue,
                                     bool wholeNumbers) {
    GameObject& o = scene.CreateObject(name);
    o.position = position;
    o.SetHitSize(width, 0.44f);
    o.sortingLayer = SortingLayer::UI;
    o.sortingOrder = kWidgetOrder;
    Slider& slider = o.GetSlider();
    // Only the range is set here; the starting value is left to the caller.
    slider.minValue = minValue;
    slider.maxValue = maxValue;
    slider.wholeNumbers = wholeNumbers;
    return o;
}
