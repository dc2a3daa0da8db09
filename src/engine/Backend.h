#pragma once

#include <string>
#include <string_view>

#include "engine/DrawList.h"
#include "platform/InputState.h"
#include "platform/SoundClip.h"
#include "platform/Vec.h"

// What a window backend (SDL, headless) provides to the engine's frame loop.
class Backend {
  public:
    virtual ~Backend() = default;

    // Screen (drawable) size in pixels.
    virtual Vec2i ScreenSize() const = 0;
    // Moves the pending events into the frame's input (the engine has already called
    // input.BeginFrame()). Returns false when the user asked to close the program.
    virtual bool PumpEvents(InputState& input) = 0;
    // Draws the frame and presents it: for each pass, clear its viewport by its clear flags, then
    // draw its objects in list order.
    virtual void Draw(const DrawList& frame) = 0;
    virtual void PlaySound(const SoundClip& clip) = 0;
    // Width and height in design pixels of a text drawn at `size`; backends without fonts may
    // keep this estimate.
    virtual Vec2 MeasureText(std::string_view text, float size) const;
    // Two-letter code of the system language, lower case ("es", "en").
    virtual std::string SystemLanguage() const = 0;
    // Opens an http(s) address in the browser (SDL_OpenURL or the like, never through a shell);
    // the engine has already checked the address.
    virtual bool OpenURL(std::string_view url) = 0;
    // Monotonic clock in seconds, and a wait until that clock reaches `seconds` (frame pacing).
    virtual double NowSeconds() const = 0;
    virtual void SleepUntil(double seconds) = 0;
    // Waits until the clock reaches `seconds` or input arrives, whichever comes first.
    virtual void WaitForInput(double seconds) { SleepUntil(seconds); }
    // Whether the last frame drawn must be drawn again although the draw list looks the same
    // (the window was uncovered, a stand-in picture was drawn, a caret blinks, a capture waits).
    virtual bool WantsRedraw() const { return false; }
};
