/*
 * Holds the objects, behaviours, tweens and templates of one scene and runs them in the steps the
 * engine calls each frame. Objects and behaviours are owned here through pointers, so references
 * to them survive the growth of the lists. Destroying only marks an object and its children; the
 * loops then skip them, and FlushDestroyed removes them at the end of the frame. Requests for
 * sound, input, assets or another scene are passed on to the host.
 */
#include "engine/SceneWorld.h"

#include <algorithm>

#include "engine/SceneHost.h"

namespace {

// Stands in for the coordinate conversions when the scene has no visible camera.
const Camera kDefaultCamera{};

// Pixel rectangle of a camera's viewport.
Rect PixelViewport(const Camera& cam, Vec2i screen) {
    // The viewport is given in fractions of the screen: a width of 0.5 on 1280 pixels is 640.
    auto w = static_cast<float>(screen.x);
    auto h = static_cast<float>(screen.y);
    return {cam.viewport.x * w, cam.viewport.y * h, cam.viewport.width * w,
            cam.viewport.height * h};
}

}  // namespace

SceneWorld::SceneWorld(SceneHost& engine, std::string name)
    : engine_(engine), name_(std::move(name)) {}

SceneWorld::~SceneWorld() {
    Teardown();
}

GameObject& SceneWorld::CreateObject(std::string_view name) {
    // The index only grows and is not reused after a removal, so it gives a lasting creation
    // order.
    objects_.push_back(
        std::make_unique<GameObject>(*this, std::string(name), nextCreationIndex_++));
    return *objects_.back();
}

GameObject& SceneWorld::Instantiate(const ObjectTemplate& tpl) {
    return Build(tpl, tpl.position, nullptr);
}

GameObject& SceneWorld::Instantiate(const ObjectTemplate& tpl, Vec3 position) {
    return Build(tpl, position, nullptr);
}

// Creates the object, then its children depth first. A child's template position is an offset from
// its parent: a parent at (2, 1) and a child at (1, 0) give (3, 1). The parent's scale and
// rotation do not enter into it.
GameObject& SceneWorld::Build(const ObjectTemplate& tpl, Vec3 position, GameObject* parent) {
    GameObject& o = CreateObject(tpl.name);
    o.parent = parent;
    o.position = position;
    o.scale = tpl.scale;
    o.rotation = tpl.rotation;
    o.visible = tpl.visible;
    o.sprite = tpl.sprite.empty() ? nullptr : LoadSprite(tpl.sprite);
    o.size = tpl.size;
    o.color = tpl.color;
    o.sortingLayer = tpl.sortingLayer;
    o.sortingOrder = tpl.sortingOrder;
    // The layer becomes a shift count for the camera's culling mask, and shifting a 32-bit value
    // by 32 or more is undefined.
    o.layer = std::clamp(tpl.layer, 0, 31);
    if (tpl.hitRect) {
        o.SetHitRect(*tpl.hitRect);
    }
    if (tpl.label) {
        o.label = std::make_unique<TextLabel>(*tpl.label);
    }
    if (tpl.camera) {
        o.camera = std::make_unique<Camera>(*tpl.camera);
    }
    switch (tpl.widget) {
        case WidgetKind::None:
            break;
        case WidgetKind::Button:
            o.GetButton();
            break;
        case WidgetKind::Slider:
            o.GetSlider();
            break;
        case WidgetKind::Toggle:
            o.GetToggle();
            break;
        case WidgetKind::InputField:
            o.GetInputField();
            break;
    }
    // Runs once the object has its components but before its children are built, so it cannot find
    // them yet.
    if (tpl.setup) {
        tpl.setup(o);
    }
    for (const ObjectTemplate& child : tpl.children) {
        Build(child, position + child.position, &o);
    }
    return o;
}

void SceneWorld::MarkDestroyed(GameObject& object) {
    if (object.destroyed_) {
        return;
    }
    // Set before the children are visited, so an object reached twice ends the recursion at the
    // check above.
    object.destroyed_ = true;
    anyDestroyed_ = true;
    for (auto& other : objects_) {
        if (other->parent == &object) {
            MarkDestroyed(*other);
        }
    }
}

void SceneWorld::Destroy(GameObject& object) {
    // An object of another scene is left alone, since this scene's flush would not find it.
    if (&object.GetScene() != this) {
        return;
    }
    MarkDestroyed(object);
}

// Searches in creation order, so among objects of the same name the oldest live one is found, even
// if it is invisible.
GameObject* SceneWorld::Find(std::string_view name) const {
    for (const auto& o : objects_) {
        if (!o->destroyed_ && o->name == name) {
            return o.get();
        }
    }
    return nullptr;
}

Behaviour& SceneWorld::AttachBehaviour(GameObject& object, std::unique_ptr<Behaviour> b) {
    Behaviour& ref = *b;
    // Both links are set before Awake, which may use them. Being listed first also puts this
    // behaviour ahead of those its Awake attaches, and the updates follow that order. Start waits
    // for the next RunStarts.
    ref.object_ = &object;
    ref.scene_ = this;
    object.behaviours_.push_back(&ref);
    behaviours_.push_back(std::move(b));
    ref.Awake();
    return ref;
}

// Registering a name again overwrites the earlier template in place, so names stay unique.
void SceneWorld::RegisterTemplate(ObjectTemplate tpl) {
    for (ObjectTemplate& t : templates_) {
        if (t.name == tpl.name) {
            t = std::move(tpl);
            return;
        }
    }
    templates_.push_back(std::move(tpl));
}

const ObjectTemplate* SceneWorld::GetTemplate(std::string_view name) const {
    for (const ObjectTemplate& t : templates_) {
        if (t.name == name) {
            return &t;
        }
    }
    return nullptr;
}

const Sprite* SceneWorld::LoadSprite(std::string_view path) {
    return engine_.Assets().GetSprite(path);
}

const SoundClip* SceneWorld::LoadSound(std::string_view path) {
    return engine_.Assets().GetSound(path);
}

void SceneWorld::PlaySound(const SoundClip* clip) {
    engine_.PlaySound(clip);
}

void SceneWorld::PlaySound(std::string_view path) {
    // With the sound off the clip is not even entered in the asset table.
    if (engine_.SoundOn()) {
        engine_.PlaySound(LoadSound(path));
    }
}

void SceneWorld::SetSoundOn(bool on) {
    engine_.SetSoundOn(on);
}
bool SceneWorld::SoundOn() const {
    return engine_.SoundOn();
}

const InputState& SceneWorld::Input() const {
    return engine_.Input();
}

Vec2i SceneWorld::ScreenSize() const {
    return engine_.ScreenSize();
}

// A visible camera marked as main wins wherever it stands in the list; failing that, the first
// visible one serves, and null means there is none.
GameObject* SceneWorld::MainCameraObject() const {
    GameObject* first = nullptr;
    for (const auto& o : objects_) {
        if (!o->camera || o->destroyed_ || !o->IsVisibleInHierarchy()) {
            continue;
        }
        if (o->camera->isMain) {
            return o.get();
        }
        if (!first) {
            first = o.get();
        }
    }
    return first;
}

Camera* SceneWorld::MainCamera() const {
    GameObject* o = MainCameraObject();
    return o ? o->camera.get() : nullptr;
}

// Turns a pixel into a position from -1 to 1 across the viewport and scales it by half the visible
// world size. On an 800 by 600 screen with a full viewport, an orthographic size of 3 and the
// camera at the origin, halfW is 4, so pixel (600, 300) gives nx 0.5 and ny 0, which is world (2,
// 0).
Vec2 SceneWorld::ScreenToWorld(Vec2 screen) const {
    GameObject* camObject = MainCameraObject();
    const Camera& cam = camObject ? *camObject->camera : kDefaultCamera;
    Vec2 camPos = camObject ? camObject->position.xy() : Vec2{};
    Rect px = PixelViewport(cam, engine_.ScreenSize());
    // An empty viewport, as with a window of zero size, would divide by zero; the camera's
    // position is returned instead.
    if (px.width <= 0.0f || px.height <= 0.0f) {
        return camPos;
    }
    float halfH = cam.orthographicSize;
    float halfW = halfH * px.width / px.height;
    float nx = (screen.x - px.x) / px.width * 2.0f - 1.0f;
    float ny = (screen.y - px.y) / px.height * 2.0f - 1.0f;
    return {camPos.x + nx * halfW, camPos.y + ny * halfH};
}

// The inverse of ScreenToWorld: with the same numbers, world (2, 0) leads back to pixel (600,
// 300).
Vec2 SceneWorld::WorldToScreen(Vec2 world) const {
    GameObject* camObject = MainCameraObject();
    const Camera& cam = camObject ? *camObject->camera : kDefaultCamera;
    Vec2 camPos = camObject ? camObject->position.xy() : Vec2{};
    Rect px = PixelViewport(cam, engine_.ScreenSize());
    float halfH = cam.orthographicSize;
    // Here the half sizes are divisors, so an orthographic size of zero has to be caught too.
    if (px.width <= 0.0f || px.height <= 0.0f || halfH == 0.0f) {
        return {px.x, px.y};
    }
    float halfW = halfH * px.width / px.height;
    float nx = (world.x - camPos.x) / halfW;
    float ny = (world.y - camPos.y) / halfH;
    return {px.x + (nx + 1.0f) * 0.5f * px.width, px.y + (ny + 1.0f) * 0.5f * px.height};
}

void SceneWorld::SetTargetFrameRate(int fps) {
    engine_.SetTargetFrameRate(fps);
}
int SceneWorld::TargetFrameRate() const {
    return engine_.TargetFrameRate();
}
void SceneWorld::LoadScene(std::string_view name) {
    engine_.LoadScene(name);
}
void SceneWorld::ReleaseWidgetFocus() {
    engine_.ReleaseWidgetFocus();
}

Vec2 SceneWorld::MeasureText(std::string_view text, float size) const {
    // The size is scaled first, so the result fits the text as enlarged by the scene's text scale.
    return engine_.GetBackend().MeasureText(text, size * textScale_);
}

std::string SceneWorld::SystemLanguage() const {
    return engine_.GetBackend().SystemLanguage();
}
bool SceneWorld::OpenURL(std::string_view url) {
    return engine_.OpenURL(url);
}
void SceneWorld::Quit() {
    engine_.Quit();
}

void SceneWorld::BeginFrame(float dt) {
    dt_ = dt;
    time_ += dt;
}

void SceneWorld::RunStarts() {
    // Index loop: a Start may attach further behaviours, which start in the same pass.
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        // A plain pointer to the behaviour, because an attach during Start may move the list's own
        // entries.
        Behaviour* b = behaviours_[i].get();
        if (!b->started_ && !b->object_->destroyed_) {
            // Set before the call so that Start runs once. The enabled flag is not asked, so a
            // disabled behaviour is started too.
            b->started_ = true;
            b->Start();
        }
    }
}

void SceneWorld::RunUpdates(float dt) {
    // Behaviours attached during this loop start next frame.
    std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i].get();
        // Tested at each behaviour's turn, so one that is disabled or destroyed earlier in the
        // same pass is already skipped.
        if (b->started_ && b->enabled && !b->object_->destroyed_) {
            b->Update(dt);
        }
    }
}

void SceneWorld::AdvanceTweens(float dt) {
    tweens_.Advance(dt);
    for (const auto& o : objects_) {
        if (o->animation && o->animation->IsPlaying() && !o->destroyed_) {
            // The sprite changes only when the animation hands back a frame; on null the old
            // picture stays.
            if (const Sprite* frame = o->animation->Advance(dt)) {
                o->sprite = frame;
            }
        }
    }
}

void SceneWorld::RunLateUpdates(float dt) {
    std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i].get();
        if (b->started_ && b->enabled && !b->object_->destroyed_) {
            b->LateUpdate(dt);
        }
    }
}

void SceneWorld::FlushDestroyed() {
    if (!anyDestroyed_) {
        return;
    }
    anyDestroyed_ = false;
    // Index loop: an OnDestroy may attach behaviours or create objects.
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        // A behaviour destroyed before it was started still gets its OnDestroy.
        if (behaviours_[i]->object_->destroyed_) {
            behaviours_[i]->OnDestroy();
        }
    }
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        if (objects_[i]->destroyed_) {
            // Tweens are dropped while their objects still exist, so none is left to move a
            // removed one.
            tweens_.Kill(*objects_[i]);
        }
    }
    // Behaviours go before objects, because this test reads the object through the behaviour's
    // pointer.
    std::erase_if(behaviours_, [](const auto& b) { return b->object_->destroyed_; });
    // Children of a destroyed parent were destroyed with it, so no live object points at a
    // removed one.
    std::erase_if(objects_, [](const auto& o) { return o->destroyed_; });
}

void SceneWorld::Teardown() {
    // Engine::Shutdown tears the scene down and then deletes it, which comes here again through
    // the destructor; the flag keeps OnDestroy from running twice.
    if (tornDown_) {
        return;
    }
    tornDown_ = true;
    // All handlers run before anything is freed, so each can still reach the other objects of the
    // scene.
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        behaviours_[i]->OnDestroy();
    }
    tweens_.KillAll();
    behaviours_.clear();
    objects_.clear();
    templates_.clear();
}
