#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/InputState.h"
#include "platform/ObjectTemplate.h"
#include "platform/Tweener.h"
#include "platform/Vec.h"

class Behaviour;
class GameObject;
struct Camera;
struct Sprite;
struct SoundClip;

// The running scene as game code sees it: its objects and templates, the frame's input, tweens,
// sounds, cameras, screen and the engine's services. One scene runs at a time; LoadScene
// replaces it at the next frame boundary.
class Scene {
  public:
    virtual ~Scene() = default;

    virtual std::string_view Name() const = 0;

    // Objects. References stay valid for the life of the scene (or until Destroy takes effect).
    virtual GameObject& CreateObject(std::string_view name) = 0;
    virtual GameObject& Instantiate(const ObjectTemplate& tpl) = 0;
    virtual GameObject& Instantiate(const ObjectTemplate& tpl, Vec3 position) = 0;
    // Removes the object and its children at the end of the frame (their OnDestroy runs then).
    virtual void Destroy(GameObject& object) = 0;
    // The first object with this name, or nullptr. Linear: look objects up once, not per frame.
    virtual GameObject* Find(std::string_view name) const = 0;
    // Attaches a behaviour to an object of this scene (GameObject::AddBehaviour calls it).
    virtual Behaviour& AttachBehaviour(GameObject& object, std::unique_ptr<Behaviour> b) = 0;

    // Templates registered by the scene's builder.
    virtual void RegisterTemplate(ObjectTemplate tpl) = 0;
    virtual const ObjectTemplate* GetTemplate(std::string_view name) const = 0;

    // Assets, interned for the life of the program; loading the same path twice is cheap.
    virtual const Sprite* LoadSprite(std::string_view path) = 0;
    virtual const SoundClip* LoadSound(std::string_view path) = 0;
    // Plays a sound unless sound is off.
    virtual void PlaySound(const SoundClip* clip) = 0;
    virtual void PlaySound(std::string_view path) = 0;
    virtual void SetSoundOn(bool on) = 0;
    virtual bool SoundOn() const = 0;

    virtual Tweener& Tweens() = 0;

    virtual const InputState& Input() const = 0;
    // Screen pixels (origin bottom left) to world units through the main camera.
    virtual Vec2 ScreenToWorld(Vec2 screen) const = 0;
    virtual Vec2 WorldToScreen(Vec2 world) const = 0;
    // Screen size in pixels.
    virtual Vec2i ScreenSize() const = 0;
    // The main camera, or nullptr when the scene has none (then a default camera of size 3.2 at
    // the origin is used for drawing and conversion).
    virtual Camera* MainCamera() const = 0;
    virtual GameObject* MainCameraObject() const = 0;

    // Frame time of the current frame and time since the scene started, in seconds.
    virtual float DeltaTime() const = 0;
    virtual double TimeSinceStart() const = 0;
    virtual void SetTargetFrameRate(int fps) = 0;
    virtual int TargetFrameRate() const = 0;

    // Replaces this scene by the named one at the next frame boundary.
    virtual void LoadScene(std::string_view name) = 0;
    // Width and height in design pixels of a text drawn at `size` (font height, design pixels).
    virtual Vec2 MeasureText(std::string_view text, float size) const = 0;
    // Two-letter code of the system language ("es", "en", ...).
    virtual std::string SystemLanguage() const = 0;
    // Opens a web address in the browser (http and https only); false when refused or failed.
    virtual bool OpenURL(std::string_view url) = 0;
    // Asks the program to end after this frame.
    virtual void Quit() = 0;

    // Whether Down and Up move the keyboard focus between widgets as Tab does. Off unless the
    // scene asks, so that a scene reading the arrow keys itself keeps them.
    virtual void SetArrowKeysMoveFocus(bool on) = 0;
    virtual bool ArrowKeysMoveFocus() const = 0;

    // Labels are drawn at this many times their size (1 unless the scene asks for larger text);
    // a caption on a button or toggle still keeps within it. MeasureText measures at the drawn
    // size, so code that fits a text to its panel keeps doing so.
    virtual void SetTextScale(float scale) = 0;
    virtual float TextScale() const = 0;

    // Takes the keyboard focus off whichever widget holds it (a scene that moves a focus of its
    // own, say over cards, so that Enter and Space no longer reach that widget).
    virtual void ReleaseWidgetFocus() = 0;
};
