#pragma once

#include <string_view>

#include "engine/AssetTable.h"
#include "engine/Backend.h"
#include "platform/InputState.h"
#include "platform/SoundClip.h"
#include "platform/Vec.h"

// What a running scene needs from the engine that hosts it: assets, sound, input, the screen,
// and the requests that reach past the scene (load another, frame rate, browser, quit).
class SceneHost {
  public:
    virtual AssetTable& Assets() = 0;
    virtual Backend& GetBackend() = 0;
    virtual const InputState& Input() const = 0;
    virtual Vec2i ScreenSize() const = 0;

    virtual void SetSoundOn(bool on) = 0;
    virtual bool SoundOn() const = 0;
    virtual void PlaySound(const SoundClip* clip) = 0;

    virtual void LoadScene(std::string_view name) = 0;
    virtual void SetTargetFrameRate(int fps) = 0;
    virtual int TargetFrameRate() const = 0;
    virtual bool OpenURL(std::string_view url) = 0;
    virtual void Quit() = 0;
    virtual void ReleaseWidgetFocus() = 0;

  protected:
    ~SceneHost() = default;
};
