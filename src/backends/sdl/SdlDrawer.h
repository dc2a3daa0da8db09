#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "backends/sdl/SdlDrawRecord.h"
#include "engine/DrawList.h"
#include "platform/Vec.h"

class GameObject;
class SdlText;
class SdlTextureCache;
struct Camera;

// Draws the engine's DrawList with an SDL renderer: camera passes in depth order, each clipped
// to its viewport; objects by layer and order; per object its sprite, then its widget (with
// hover, pressed, focus and disabled looks), then its label.
//
// A frame is recorded first and then drawn. With partial redraws on (a renderer whose target
// keeps the last frame: the software one), only the areas where the record differs from the last
// frame's are drawn again; the frame comes out pixel for pixel as a full redraw would draw it.
class SdlDrawer {
  public:
    SdlDrawer(SDL_Renderer* renderer, SdlTextureCache& textures, SdlText& text);
    ~SdlDrawer();
    SdlDrawer(const SdlDrawer&) = delete;
    SdlDrawer& operator=(const SdlDrawer&) = delete;

    // Asks the texture cache for every sprite of the frame at its drawn size, so the missing
    // ones are rasterised in parallel before drawing waits for them.
    void Prefetch(const DrawList& frame);
    // `seconds` drives the text caret's blink.
    void Draw(const DrawList& frame, double seconds);
    // Whether a caret drawn in the last frame has blinked since.
    bool CaretChanged(double seconds) const;

    // Off by default; only for a target that holds the last frame drawn.
    void SetPartialRedraw(bool on) { partial_ = on; }
    bool PartialRedraw() const { return partial_; }
    // With partial redraws: an area drawn alike a second time (a pulsing glow's steps) is kept
    // as a picture in the target's pixel format and copied back whenever it recurs, instead of
    // drawing its calls again. Off while `targetFormat` is 0 (the default).
    void KeepRecurringAreas(std::uint32_t targetFormat);
    // Areas copied from kept pictures so far.
    std::size_t KeptAreasUsed() const { return keptUsed_; }
    // The next frame is drawn whole (the target lost its pixels or is shown anew).
    void RedrawAll() { redrawAll_ = true; }
    // The areas the last Draw drew; nullopt when it drew the whole screen.
    const std::optional<std::vector<SDL_Rect>>& DrawnAreas() const { return areas_; }

    // Where a world point lands for a camera, in SDL pixels (origin top left).
    struct View {
        Rect viewport;  // pixels, origin top left
        float pixelsPerUnit = 100.0f;
        Vec2 camera;
        Vec2 ToPixels(Vec2 world) const;
    };
    static View MakeView(const Camera& camera, Vec2 cameraPosition, Vec2i screen);

  private:
    // Draws one changed area of the recorded frame, from a kept picture when there is one.
    void DrawChangedArea(const SDL_Rect& area);
    void ForgetKeptAreas();
    // Records the frame in record_; with `immediate`, also draws it there at once.
    void Record(const DrawList& frame, SDL_Renderer* immediate);
    // A card lying exactly under another one of the same picture (a face-down pile) cannot be
    // seen: covered_ marks such cards of the pass, which draw only their shadow.
    void FindCoveredCards(const DrawList& frame, const DrawList::Pass& pass, const View& view);
    void DrawObject(const GameObject& o, const View& view, bool covered);
    // Signed drawn size of a sprite in pixels (negative scales flip).
    std::optional<Vec2> SpritePixels(const GameObject& o, const View& view);
    // Where a sprite is drawn, in pixels, before rotation.
    std::optional<Rect> SpriteRect(const GameObject& o, const View& view);
    // The texture for drawing an image into `dst`; may trim `dst` to the pixels the renderer
    // fills.
    SDL_Texture* Texture(std::string_view path, SDL_FRect& dst);
    void DrawSprite(const GameObject& o, const View& view, Color tint, bool covered = false);
    void DrawImage(const char* path, Rect pixels, Color tint);
    // The software renderer tints a copy pixel by pixel on a slow path: a tint that recurs is
    // drawn from a copy of the texture with the tint applied, and `mod` keeps only the alpha.
    void UseTintedCopy(SDL_Texture*& tex, SDL_Color& mod);
    // The pixels a copy of `tex` into `dst` with that alpha surely leaves wholly opaque, as far
    // as the texture cache knows (software renderer only).
    std::optional<SDL_Rect> OpaquePart(SDL_Texture* tex, const SDL_FRect& dst, Uint8 alpha) const;
    // Buttons and panels: drawn at any shape with their corners kept round.
    void DrawFramed(const char* path, Rect pixels, Color tint);
    static bool IsFrameImage(std::string_view path);
    void DrawButton(const GameObject& o, const View& view);
    void DrawSlider(const GameObject& o, const View& view);
    void DrawToggle(const GameObject& o, const View& view);
    void DrawInputField(const GameObject& o, const View& view);
    void DrawLabel(const GameObject& o, const View& view);
    void DrawText(std::string_view text, Vec2 anchor, float pixels, Color color, int alignment,
                  bool bold, bool shadow);
    void DrawFocus(Rect pixels);
    Rect HitPixels(const GameObject& o, const View& view) const;

    SDL_Renderer* renderer_;
    SdlTextureCache& textures_;
    SdlText& text_;
    bool software_ = false;  // the software renderer: whole pixels only
    double seconds_ = 0.0;
    float textScale_ = 1.0f;     // the frame's scale of label sizes
    bool caretDrawn_ = false;    // a focused input field was drawn in the last frame
    bool caretOn_ = false;       // and its caret was shown
    std::vector<Rect> shadows_;  // card shadows drawn in the current pass
    struct Top {
        const std::string* path;
        Rect rect;
    };
    std::vector<Top> tops_;
    std::vector<bool> covered_;
    SdlDrawRecord record_;    // the frame being drawn
    SdlDrawRecord previous_;  // the last frame drawn
    bool partial_ = false;
    bool redrawAll_ = false;
    std::size_t destroyed_ = 0;  // textures destroyed by the caches up to the last frame
    std::optional<std::vector<SDL_Rect>> areas_;
    std::uint32_t keepFormat_ = 0;
    std::unordered_map<std::uint64_t, SDL_Texture*> kept_;  // by the area's look
    std::unordered_set<std::uint64_t> seenOnce_;
    std::size_t keptBytes_ = 0;
    std::size_t keptUsed_ = 0;
    std::vector<std::uint8_t> readBack_;
    static constexpr std::size_t kKeptBudget = 32u << 20;
    static constexpr std::size_t kMostSeen = 1024;
};
