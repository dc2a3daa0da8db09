#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Vec.h"

// One frame's drawing as a list of renderer calls, grouped by camera pass and by scene object.
// It is drawn whole or only inside some areas, and it is kept for the next frame: comparing the
// two tells which areas of the screen changed.
class SdlDrawRecord {
  public:
    // Starts a new frame for a screen of that size. With `immediate`, every call is also drawn
    // on that renderer at once, as DrawAll would draw it (for a frame whose textures may not
    // outlive its recording).
    void Begin(Vec2i screen, SDL_Renderer* immediate = nullptr);
    // A camera pass drawn inside `clip`, first filled with `clear` when given.
    void BeginPass(SDL_Rect clip, std::optional<SDL_Color> clear);
    // The calls until the next BeginObject or BeginPass belong to this object. `object` and
    // `creation` tell it apart across frames; `layer` and `order` are its sorting keys (with the
    // creation index they fix its place in the pass).
    void BeginObject(const void* object, int creation, int layer, int order);
    // Ends the frame's recording.
    void End();

    void Fill(const SDL_FRect& rect, SDL_Color color, SDL_BlendMode blend);
    void Outline(const SDL_FRect& rect, SDL_Color color);
    // `mod` is the texture's colour and alpha modulation; `src` may be null (the whole texture).
    // `opaque`: pixels the copy covers with wholly opaque ones (what lies below them is not
    // seen).
    void Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst, SDL_Color mod,
              std::optional<SDL_Rect> opaque = std::nullopt);
    // A copy through SDL_RenderCopyExF, turned by `angle` degrees clockwise about its centre;
    // neither turned nor flipped it is a plain Copy.
    void CopyEx(SDL_Texture* texture, const SDL_FRect& dst, SDL_Color mod, double angle,
                SDL_RendererFlip flip, std::optional<SDL_Rect> opaque = std::nullopt);

    // Draws the whole frame: the screen cleared to black, then every pass.
    void DrawAll(SDL_Renderer* renderer) const;
    // Draws the frame inside `area` only: the pixels there come out as DrawAll makes them. The
    // last call that hides much of the area under opaque pixels is drawn over the whole area;
    // the calls before it only around what it hides. When ChangedAreas found that nothing
    // changed in what that call hides, in this frame or the one compared, nor above it there,
    // nothing is drawn over what it hides at all (the target holds the frame compared).
    void DrawArea(SDL_Renderer* renderer, const SDL_Rect& area) const;

    // The areas whose pixels may differ from the frame `before` recorded, merged where merging
    // costs little; nullopt when the whole screen is to be drawn (another screen size or other
    // camera passes, or more than half the screen changed). Keeps which objects changed, for
    // DrawArea.
    std::optional<std::vector<SDL_Rect>> ChangedAreas(const SdlDrawRecord& before);
    // A hash of everything that sets the pixels DrawAll makes inside `area`: two frames with
    // the same look there, over the same textures, draw the same pixels there.
    std::uint64_t AreaLook(const SDL_Rect& area) const;
    // Merges rectangles whose union is no larger than the two apart (overlapping ones, mostly),
    // until none is left to merge.
    static void Merge(std::vector<SDL_Rect>& rects);

  private:
    enum class Kind : std::uint8_t { Fill, Outline, Copy, CopyEx };
    struct Command {
        Kind kind = Kind::Fill;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        bool hasSrc = false;
        SDL_Color color{};
        SDL_Texture* texture = nullptr;
        SDL_Rect src{};
        SDL_FRect dst{};
        double angle = 0.0;
        SDL_Rect bounds{};  // every pixel the call may touch
        SDL_Rect opaque{};  // pixels it makes wholly opaque (none when empty)
        // Scaled or turned: SDL maps a clipped part of it to other source pixels than the
        // whole, so it is only ever drawn with all of it inside the clip (or with its pass's).
        bool scaled = false;
        int object = -1;  // index in objects_
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Object {
        const void* object = nullptr;
        int creation = 0;
        int pass = 0;
        std::uint64_t look = 0;  // a hash of the sorting keys and the calls
        SDL_Rect bounds{};       // the calls' pixels inside the pass
        // Set by ChangedAreas: whether it looks as in the frame compared, and where it was there.
        bool changed = true;
        std::size_t before = kNone;
    };
    // An object of the frame compared that is gone or changed: where it was drawn, and when.
    struct Old {
        SDL_Rect bounds{};
        std::size_t index = 0;
    };
    struct Pass {
        SDL_Rect clip{};
        std::optional<SDL_Color> clear;
        std::size_t first = 0;  // range in commands_
        std::size_t end = 0;
    };

    void Add(const Command& c);
    void EndObject();
    // Draws the calls [from, to) that touch `area`, clipped to it. With `below`, the range is
    // the bottom of the frame: the screen's clear and the passes' clears up to `to` are drawn;
    // else the clears of the passes that begin after `from`, up to `to`.
    void DrawRange(SDL_Renderer* renderer, const SDL_Rect& area, std::size_t from, std::size_t to,
                   bool below) const;
    // Draws the calls [0, to) inside `rect` from the last of them that hides all of it under
    // opaque pixels (the cloth), else from the screen's clear.
    void DrawBelow(SDL_Renderer* renderer, const SDL_Rect& rect, std::size_t to) const;
    static void ClearScreen(SDL_Renderer* renderer);
    static void StartPass(SDL_Renderer* renderer, const Pass& pass, const SDL_Rect& clip);
    static void EndDrawing(SDL_Renderer* renderer);
    static void Run(SDL_Renderer* renderer, const Command& c);
    // Grows the areas until each holds whole every scaled call it touches.
    void HoldScaledCalls(std::vector<SDL_Rect>& areas) const;
    // Whether the pixels `hidden` (inside `area`) under the opaque call `cover` are the same as
    // in the frame compared: the cover's object is unchanged, no object above it that changed
    // touches them in either frame, and no scaled call from it on touches the area (drawing
    // around `hidden` would cut it).
    bool HiddenUnchanged(std::size_t cover, const SDL_Rect& hidden, const SDL_Rect& area) const;
    static bool SameObject(const Object& a, const Object& b) {
        return a.object == b.object && a.creation == b.creation && a.pass == b.pass;
    }

    Vec2i screen_;
    SDL_Renderer* immediate_ = nullptr;
    std::vector<Pass> passes_;
    std::vector<Command> commands_;
    std::vector<Object> objects_;
    std::vector<Old> old_;  // set by ChangedAreas
    bool open_ = false;     // an object takes the calls
};
