/*
 * Turns a frame's scene objects into renderer calls and draws as little of the result as it can.
 * Draw records the frame: each pass gets a view from world units to pixels, stacked identical
 * cards are found, and each object adds its picture, controls and text. The record is then
 * compared with the previous one, and either everything or only the changed areas reach the
 * renderer. Areas that keep coming back may be served from kept pictures. Records and kept
 * pictures refer to textures by address, so Draw watches the caches' counts of destroyed textures
 * and drops what may be stale.
 */
#include "backends/sdl/SdlDrawer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "backends/sdl/SdlText.h"
#include "backends/sdl/SdlTextureCache.h"
#include "engine/LabelFit.h"
#include "platform/GameObject.h"
#include "platform/Sprite.h"

namespace {

Uint8 Channel(float v) {
    // Adding 0.5 rounds to the nearest value: 0.5 becomes 128. The clamp keeps values outside 0 to
    // 1 from wrapping.
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

SDL_FRect ToSdl(Rect r) {
    return {r.x, r.y, r.width, r.height};
}

SDL_Color Rgba(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

Rect Centred(Vec2 centre, float w, float h) {
    return {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
}

constexpr const char* kButton = "Images/Button";
constexpr const char* kCardPrefix = "Images/Cards/";
constexpr const char* kCardShadow = "Images/CardShadow";
constexpr float kCardW = 123.0f;
constexpr float kCardH = 186.0f;
// Only the ratios to the card's size are used, so the unit of these four numbers cancels out.
constexpr float kShadowW = 135.0f;
constexpr float kShadowH = 198.0f;

}  // namespace

// World y points up and pixel y down, hence the minus. With a viewport of 800 by 600 at the
// origin, the camera at (0, 0) and 60 pixels per unit, the point (1, 1) lands on (460, 240).
Vec2 SdlDrawer::View::ToPixels(Vec2 world) const {
    return {viewport.x + viewport.width * 0.5f + (world.x - camera.x) * pixelsPerUnit,
            viewport.y + viewport.height * 0.5f - (world.y - camera.y) * pixelsPerUnit};
}

SdlDrawer::View SdlDrawer::MakeView(const Camera& camera, Vec2 cameraPosition, Vec2i screen) {
    View v;
    auto sw = static_cast<float>(screen.x);
    auto sh = static_cast<float>(screen.y);
    float x = camera.viewport.x * sw;
    float w = camera.viewport.width * sw;
    float h = camera.viewport.height * sh;
    // The viewport's origin is at the bottom left; SDL's at the top left.
    float y = sh - (camera.viewport.y * sh + h);
    v.viewport = {x, y, w, h};
    // orthographicSize is half the height seen, in world units: 600 pixels at size 5 make 60 per
    // unit. A size of zero or less gives 0 instead of a division by zero, and sprites then shrink
    // to nothing and are skipped.
    v.pixelsPerUnit = camera.orthographicSize > 0.0f ? h / (2.0f * camera.orthographicSize) : 0.0f;
    v.camera = cameraPosition;
    return v;
}

SdlDrawer::SdlDrawer(SDL_Renderer* renderer, SdlTextureCache& textures, SdlText& text)
    : renderer_(renderer), textures_(textures), text_(text) {
    SDL_RendererInfo info;
    // If the query fails, the renderer is taken as not software: no snapping to pixels, no tinted
    // copies and no opaque parts.
    software_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The kept pictures are owned here and belong to the renderer, so the drawer has to be destroyed
// before it.
SdlDrawer::~SdlDrawer() {
    ForgetKeptAreas();
}

// A format of 0 turns the keeping off. Buffers are sized at four bytes per pixel, so any other
// format must have 32 bits. Pictures kept in the old format are dropped.
void SdlDrawer::KeepRecurringAreas(std::uint32_t targetFormat) {
    ForgetKeptAreas();
    keepFormat_ = targetFormat;
}

void SdlDrawer::ForgetKeptAreas() {
    for (auto& [look, texture] : kept_) {
        SDL_DestroyTexture(texture);
    }
    kept_.clear();
    // The looks seen once are built from texture addresses as well, so they go stale together with
    // the pictures.
    seenOnce_.clear();
    keptBytes_ = 0;
}

// An area's look is noted the first time it is drawn, its pixels are read back the second time,
// and from the third on the picture is copied instead of replaying the calls. Areas that never
// recur thus cost no reading back.
void SdlDrawer::DrawChangedArea(const SDL_Rect& area) {
    if (keepFormat_ == 0) {
        record_.DrawArea(renderer_, area);
        return;
    }
    std::uint64_t look = record_.AreaLook(area);
    if (auto it = kept_.find(look); it != kept_.end()) {
        // The picture is in the target's own format: copied unblended, its bytes land as they
        // were read.
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_Rect dst = area;
        SDL_RenderCopy(renderer_, it->second, nullptr, &dst);
        ++keptUsed_;
        return;
    }
    record_.DrawArea(renderer_, area);
    if (seenOnce_.insert(look).second) {
        // Limits the memory for looks that never return. Starting over only delays when a
        // recurring area is kept.
        if (seenOnce_.size() > kMostSeen) {
            seenOnce_.clear();
            seenOnce_.insert(look);
        }
        return;
    }
    int sw = 0;
    int sh = 0;
    SDL_GetRendererOutputSize(renderer_, &sw, &sh);
    // An area reaching past the target cannot be read back whole, so it is drawn but not kept.
    if (area.w <= 0 || area.h <= 0 || area.x < 0 || area.y < 0 || area.x + area.w > sw ||
        area.y + area.h > sh) {
        return;
    }
    std::size_t bytes = static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h) * 4;
    // Over budget, all pictures are dropped at once instead of the oldest ones. An area too large
    // for the whole budget is never kept.
    if (keptBytes_ + bytes > kKeptBudget) {
        ForgetKeptAreas();
        if (bytes > kKeptBudget) {
            return;
        }
    }
    int pitch = area.w * 4;
    readBack_.resize(bytes);
    // Read straight after DrawArea, while the target holds this area's finished pixels. On a
    // failure here or below, the look stays in seenOnce_, so the next time tries again.
    if (SDL_RenderReadPixels(renderer_, &area, keepFormat_, readBack_.data(), pitch) != 0) {
        return;
    }
    SDL_Texture* picture =
        SDL_CreateTexture(renderer_, keepFormat_, SDL_TEXTUREACCESS_STATIC, area.w, area.h);
    if (picture == nullptr) {
        return;
    }
    if (SDL_UpdateTexture(picture, nullptr, readBack_.data(), pitch) != 0) {
        SDL_DestroyTexture(picture);
        return;
    }
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    // Stored only once the picture is complete; from here on ForgetKeptAreas destroys it.
    kept_[look] = picture;
    keptBytes_ += bytes;
    seenOnce_.erase(look);
}

namespace {

bool CaretOn(double seconds) {
    // Lit for the first 0.55 of every second: on at 2.3, off at 2.7.
    return std::fmod(seconds, 1.0) < 0.55;
}

}  // namespace

// Tells when a blink alone makes the last frame out of date. Without a focused input field in that
// frame it stays false.
bool SdlDrawer::CaretChanged(double seconds) const {
    return caretDrawn_ && CaretOn(seconds) != caretOn_;
}

// Runs a second time in the same frame when Draw finds that textures were destroyed, so it resets
// everything it gathers, such as caretDrawn_ and the shadows.
void SdlDrawer::Record(const DrawList& frame, SDL_Renderer* immediate) {
    caretDrawn_ = false;
    textScale_ = frame.textScale;
    record_.Begin(frame.screen, immediate);
    for (const DrawList::Pass& pass : frame.passes) {
        View view = MakeView(pass.camera, pass.position.xy(), frame.screen);
        SDL_Rect clip{static_cast<int>(std::floor(view.viewport.x)),
                      static_cast<int>(std::floor(view.viewport.y)),
                      static_cast<int>(std::ceil(view.viewport.width)),
                      static_cast<int>(std::ceil(view.viewport.height))};
        // A camera without visible pixels leaves no pass in the record. When it appears or
        // vanishes, the number of passes differs and ChangedAreas asks for the whole screen.
        if (clip.w <= 0 || clip.h <= 0) {
            continue;
        }
        // Shadows are compared in pixels within one pass; those of another camera must not
        // suppress this one's.
        shadows_.clear();
        std::optional<SDL_Color> clear;
        if (pass.camera.clearFlags == CameraClear::SolidColor) {
            clear = Rgba(pass.camera.clearColor);
        }
        record_.BeginPass(clip, clear);
        // Has to run before the objects are drawn: whether a card is covered depends on objects
        // later in the list.
        FindCoveredCards(frame, pass, view);
        for (int i = 0; i < pass.count; ++i) {
            const GameObject& o = *frame.objects[static_cast<std::size_t>(pass.first + i)];
            record_.BeginObject(&o, o.CreationIndex(), static_cast<int>(o.sortingLayer),
                                o.sortingOrder);
            DrawObject(o, view, covered_[static_cast<std::size_t>(i)]);
        }
    }
    record_.End();
}

// Leaves areas_ empty of a value when the whole frame was drawn, and otherwise holding the areas
// redrawn, possibly none.
void SdlDrawer::Draw(const DrawList& frame, double seconds) {
    seconds_ = seconds;
    caretOn_ = CaretOn(seconds);
    areas_.reset();
    // Counted before and after recording, because fetching a texture for one object can push out
    // another that this frame has already recorded.
    std::size_t before = textures_.Destroyed() + text_.Destroyed();
    Record(frame, nullptr);
    std::size_t destroyed = textures_.Destroyed() + text_.Destroyed();
    if (destroyed != destroyed_) {
        // A look names textures by address: a new texture may have taken a gone one's.
        ForgetKeptAreas();
    }
    if (destroyed != before) {
        // A texture recorded in this frame may be gone (its cache went over budget): the frame
        // is drawn as it is recorded once more, and the next one is drawn whole, since this
        // record may name textures that are gone.
        Record(frame, renderer_);
        // Counted again, since the second recording may destroy textures too. The records are not
        // swapped here; redrawAll_ keeps the next frame from being compared with the old one.
        destroyed_ = textures_.Destroyed() + text_.Destroyed();
        redrawAll_ = true;
        return;
    }
    // Textures destroyed since the last frame may have left their addresses to new ones, which
    // would make a changed call look unchanged.
    if (partial_ && !redrawAll_ && destroyed == destroyed_) {
        areas_ = record_.ChangedAreas(previous_);
    }
    redrawAll_ = false;
    destroyed_ = destroyed;
    if (areas_) {
        for (const SDL_Rect& area : *areas_) {
            DrawChangedArea(area);
        }
    } else {
        record_.DrawAll(renderer_);
    }
    // This frame becomes the one to compare with, and the older record's storage is reused by the
    // next Begin.
    std::swap(record_, previous_);
}

// Asks for the textures a frame will need, at the size DrawSprite will request. Buttons and frame
// images are left out, since their picture or its size is settled only in DrawButton and
// DrawFramed.
void SdlDrawer::Prefetch(const DrawList& frame) {
    for (const DrawList::Pass& pass : frame.passes) {
        View view = MakeView(pass.camera, pass.position.xy(), frame.screen);
        for (int i = pass.first; i < pass.first + pass.count; ++i) {
            const GameObject& o = *frame.objects[static_cast<std::size_t>(i)];
            if (!o.sprite || o.button || IsFrameImage(o.sprite->path)) {
                continue;
            }
            if (auto px = SpritePixels(o, view)) {
                float w = std::fabs(px->x);
                float h = std::fabs(px->y);
                textures_.Request(o.sprite->path, static_cast<int>(std::ceil(w)),
                                  static_cast<int>(std::ceil(h)));
                if (o.sprite->path.starts_with(kCardPrefix)) {
                    // Uses the same formula as the shadow in DrawSprite, so both ask for the same
                    // size: a card 123 pixels wide needs a shadow of 135.
                    textures_.Request(kCardShadow,
                                      static_cast<int>(std::ceil(w * kShadowW / kCardW)),
                                      static_cast<int>(std::ceil(h * kShadowH / kCardH)));
                }
            }
        }
    }
}

// The signs of the scale are kept: a negative width or height tells DrawSprite to flip. An object
// of size zero takes the image's own size at 100 image pixels per unit, so one 246 wide measures
// 2.46 units, or 147.6 pixels at 60 per unit. Needs o.sprite to be set.
std::optional<Vec2> SdlDrawer::SpritePixels(const GameObject& o, const View& view) {
    Vec2 size = o.size;
    if (size.x == 0.0f && size.y == 0.0f) {
        auto natural = textures_.NaturalSize(o.sprite->path);
        if (!natural) {
            return std::nullopt;
        }
        size = {static_cast<float>(natural->w) / 100.0f, static_cast<float>(natural->h) / 100.0f};
    }
    return Vec2{size.x * o.scale.x * view.pixelsPerUnit, size.y * o.scale.y * view.pixelsPerUnit};
}

// Later parts cover earlier ones, so the label comes last. A button draws its own sprite, which is
// why the sprite branch is skipped for it.
void SdlDrawer::DrawObject(const GameObject& o, const View& view, bool covered) {
    if (o.button) {
        DrawButton(o, view);
    } else if (o.sprite) {
        DrawSprite(o, view, o.color, covered);
    }
    if (o.slider) {
        DrawSlider(o, view);
    }
    if (o.toggle) {
        DrawToggle(o, view);
    }
    if (o.inputField) {
        DrawInputField(o, view);
    }
    if (o.label && !o.label->text.empty()) {
        DrawLabel(o, view);
    }
}

// `dst` is changed too: the caller must draw into the rectangle as it stands after the call.
SDL_Texture* SdlDrawer::Texture(std::string_view path, SDL_FRect& dst) {
    int w = static_cast<int>(std::ceil(dst.w));
    int h = static_cast<int>(std::ceil(dst.h));
    if (!software_) {
        return textures_.Get(path, w, h);
    }
    // The software renderer draws whole pixels only (it truncates the rectangle): the edges go
    // to the nearest pixel instead, so a picture keeps its size at any pixel density, and a
    // texture of exactly that size is copied without scaling.
    float x0 = std::round(dst.x);
    float y0 = std::round(dst.y);
    // Rounds both edges and takes the width between them, so pictures sharing an edge still meet.
    // From x 10.6 with width 20.3, the edges 10.6 and 30.9 become 11 and 31: 20 pixels.
    dst = {x0, y0, std::round(dst.x + dst.w) - x0, std::round(dst.y + dst.h) - y0};
    return textures_.GetFitted(path, w, h, static_cast<int>(dst.w), static_cast<int>(dst.h));
}

void SdlDrawer::DrawImage(const char* path, Rect px, Color tint) {
    if (px.width < 0.5f || px.height < 0.5f) {
        return;
    }
    SDL_FRect dst = ToSdl(px);
    SDL_Texture* tex = Texture(path, dst);
    if (tex == nullptr) {
        return;
    }
    SDL_Color mod = Rgba(tint);
    // May replace `tex`, so it comes before OpaquePart, which looks up the texture that is really
    // copied.
    UseTintedCopy(tex, mod);
    record_.Copy(tex, nullptr, dst, mod, OpaquePart(tex, dst, mod.a));
}

// Swaps in a copy with the tint already in its pixels and sets the colour to white, so the tint is
// not applied twice. Alpha stays as modulation. If no tinted copy is to be had, both arguments
// stay as they were and the renderer does the tinting.
void SdlDrawer::UseTintedCopy(SDL_Texture*& tex, SDL_Color& mod) {
    if (!software_ || (mod.r == 255 && mod.g == 255 && mod.b == 255)) {
        return;
    }
    if (SDL_Texture* tinted = textures_.GetTinted(tex, mod)) {
        tex = tinted;
        mod.r = mod.g = mod.b = 255;
    }
}

// The rectangle inside which nothing below shows, which lets DrawArea skip the calls underneath. A
// modulated alpha under 255 or a negative inset gives none. A texture of 100 by 150 with inset 5,
// copied unscaled to (10, 20), gives {15, 25, 90, 140}; stretched to 200 by 300 it gives {22, 32,
// 176, 276}.
std::optional<SDL_Rect> SdlDrawer::OpaquePart(SDL_Texture* tex, const SDL_FRect& dst,
                                              Uint8 alpha) const {
    int inset = textures_.OpaqueInset(tex);
    int tw = 0;
    int th = 0;
    if (!software_ || alpha != 255 || inset < 0 ||
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) {
        return std::nullopt;
    }
    // A plain copy maps texture pixels one to one; a scaled one blurs and rounds the edges.
    bool plain = dst.w == static_cast<float>(tw) && dst.h == static_cast<float>(th) &&
                 dst.x == std::floor(dst.x) && dst.y == std::floor(dst.y);
    float margin = plain ? 0.0f : 2.0f;
    float ix = static_cast<float>(inset) * dst.w / static_cast<float>(tw) + margin;
    float iy = static_cast<float>(inset) * dst.h / static_cast<float>(th) + margin;
    // All four edges round inwards: claiming one pixel too many would leave a hole where the calls
    // below were skipped.
    auto l = static_cast<int>(std::ceil(dst.x + ix));
    auto t = static_cast<int>(std::ceil(dst.y + iy));
    auto r = static_cast<int>(std::floor(dst.x + dst.w - ix));
    auto b = static_cast<int>(std::floor(dst.y + dst.h - iy));
    if (r <= l || b <= t) {
        return std::nullopt;
    }
    return SDL_Rect{l, t, r - l, b - t};
}

bool SdlDrawer::IsFrameImage(std::string_view path) {
    // The prefix also matches the button's state pictures, such as Images/ButtonHover.
    return path.starts_with(kButton) || path == "Images/Panel" || path == "Images/Banner" ||
           path == "Images/Score" || path == "Images/SliderTrack";
}

void SdlDrawer::DrawFramed(const char* path, Rect px, Color tint) {
    auto natural = textures_.NaturalSize(path);
    if (!natural || px.width < 0.5f || px.height < 0.5f) {
        return;
    }
    auto nw = static_cast<float>(natural->w);
    auto nh = static_cast<float>(natural->h);
    // Within 2% of the image's own proportions the stretching is slight, and one copy replaces
    // nine.
    if (std::fabs(px.width / px.height - nw / nh) < 0.02f * nw / nh) {
        DrawImage(path, px, tint);
        return;
    }
    // Nine slices: the corners keep their shape, the edges and the middle stretch.
    float s = std::min(px.width / nw, px.height / nh);
    SDL_Texture* tex = textures_.Get(path, static_cast<int>(std::ceil(nw * s)),
                                     static_cast<int>(std::ceil(nh * s)));
    if (tex == nullptr) {
        return;
    }
    int tw = 0;
    int th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    // Worked out anew from the texture received, whose size was rounded up.
    float k = std::min(px.width / static_cast<float>(tw), px.height / static_cast<float>(th));
    // At 45% of the shorter side, two corners never meet and some middle is left to stretch. For
    // 220 by 110 a corner is 49 pixels; drawn 660 wide, the middle 122 stretch to 562.
    float cs = std::floor(static_cast<float>(std::min(tw, th)) * 0.45f);
    float cd = cs * k;
    const float sx[4] = {0, cs, static_cast<float>(tw) - cs, static_cast<float>(tw)};
    const float sy[4] = {0, cs, static_cast<float>(th) - cs, static_cast<float>(th)};
    // Slice edges on whole pixels: at fractional edges the filtered slices leave faint seams
    // through which whatever lies below shows.
    const float dx[4] = {std::round(px.x), std::round(px.x + cd), std::round(px.x + px.width - cd),
                         std::round(px.x + px.width)};
    const float dy[4] = {std::round(px.y), std::round(px.y + cd), std::round(px.y + px.height - cd),
                         std::round(px.y + px.height)};
    SDL_Color mod = Rgba(tint);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            SDL_Rect src{static_cast<int>(sx[col]), static_cast<int>(sy[row]),
                         static_cast<int>(sx[col + 1] - sx[col]),
                         static_cast<int>(sy[row + 1] - sy[row])};
            SDL_FRect dst{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
            if (src.w > 0 && src.h > 0 && dst.w > 0.0f && dst.h > 0.0f) {
                record_.Copy(tex, &src, dst, mod);
            }
        }
    }
}

std::optional<Rect> SdlDrawer::SpriteRect(const GameObject& o, const View& view) {
    auto pixels = SpritePixels(o, view);
    if (!pixels) {
        return std::nullopt;
    }
    return Centred(view.ToPixels(o.position.xy()), std::fabs(pixels->x), std::fabs(pixels->y));
}

// Goes from the topmost object down and marks cards that lie exactly under an opaque card with the
// same picture, whose pixels would all be painted over. Turned or flipped cards and buttons take
// no part. The rectangles may be compared exactly, since equal positions go through the same
// arithmetic.
void SdlDrawer::FindCoveredCards(const DrawList& frame, const DrawList::Pass& pass,
                                 const View& view) {
    covered_.assign(static_cast<std::size_t>(pass.count), false);
    tops_.clear();
    for (int i = pass.count - 1; i >= 0; --i) {
        const GameObject& o = *frame.objects[static_cast<std::size_t>(pass.first + i)];
        if (!o.sprite || o.button || o.rotation != 0.0f || o.scale.x <= 0.0f || o.scale.y <= 0.0f ||
            !o.sprite->path.starts_with(kCardPrefix)) {
            continue;
        }
        auto rect = SpriteRect(o, view);
        if (!rect) {
            continue;
        }
        auto same = [&](const Top& t) {
            return *t.path == o.sprite->path && t.rect.x == rect->x && t.rect.y == rect->y &&
                   t.rect.width == rect->width && t.rect.height == rect->height;
        };
        bool under = std::any_of(tops_.begin(), tops_.end(), same);
        covered_[static_cast<std::size_t>(i)] = under;
        // A covered card needs no entry, because the one above it is already listed with the same
        // picture and place. A translucent card hides nothing, so it is never listed.
        if (!under && o.color.a >= 1.0f) {
            tops_.push_back({&o.sprite->path, *rect});
        }
    }
}

// `covered` leaves out only the picture; the card's shadow is still considered, since the lowest
// card of a pile is the one that casts it.
void SdlDrawer::DrawSprite(const GameObject& o, const View& view, Color tint, bool covered) {
    const std::string& path = o.sprite->path;
    auto pixels = SpritePixels(o, view);
    if (!pixels) {
        return;
    }
    float w = pixels->x;
    float h = pixels->y;
    float aw = std::fabs(w);
    float ah = std::fabs(h);
    if (aw < 0.5f || ah < 0.5f || tint.a <= 0.0f) {
        return;
    }
    Vec2 c = view.ToPixels(o.position.xy());
    Rect rect = Centred(c, aw, ah);
    if (IsFrameImage(path) && o.rotation == 0.0f) {
        DrawFramed(path.c_str(), rect, tint);
        return;
    }
    SDL_FRect dst = ToSdl(rect);
    SDL_Texture* tex = nullptr;
    if (!covered) {
        // Only an upright, unflipped sprite may have its rectangle snapped to whole pixels by
        // Texture.
        bool plain = o.rotation == 0.0f && w > 0.0f && h > 0.0f;
        tex = plain ? Texture(path, dst)
                    : textures_.Get(path, static_cast<int>(std::ceil(aw)),
                                    static_cast<int>(std::ceil(ah)));
        if (tex == nullptr) {
            return;
        }
    }
    if (path.starts_with(kCardPrefix) && o.rotation == 0.0f) {
        // Cards lie on the cloth with a soft shadow (the shadow image is the card spread by
        // 6 of 123 design pixels each side), a little below and to the right.
        float sw = aw * kShadowW / kCardW;
        float sh = ah * kShadowH / kCardH;
        // At 100 pixels per unit the shadow lies 2 pixels lower and 1.2 to the right.
        float off = view.pixelsPerUnit * 0.02f;
        Rect shadow{c.x - sw / 2 + off * 0.6f, c.y - sh / 2 + off, sw, sh};
        // A pile casts one shadow, not one per card: a shadow mostly over one already drawn
        // is left out.
        bool stacked = std::any_of(shadows_.begin(), shadows_.end(), [&](const Rect& r) {
            float ox = std::min(r.x + r.width, shadow.x + shadow.width) - std::max(r.x, shadow.x);
            float oy = std::min(r.y + r.height, shadow.y + shadow.height) - std::max(r.y, shadow.y);
            // For a shadow of 100 by 150 the limit is 12000 pixels. A card 10 pixels aside
            // overlaps by 13500 and casts none; one 25 aside overlaps by 11250 and casts its own.
            return ox > 0.0f && oy > 0.0f && ox * oy > 0.8f * shadow.width * shadow.height;
        });
        if (!stacked) {
            shadows_.push_back(shadow);
            // Recorded before the card, so it lies under it, and with the card's alpha, so both
            // fade together.
            DrawImage(kCardShadow, shadow, {1.0f, 1.0f, 1.0f, tint.a});
        }
    }
    if (covered) {
        return;
    }
    int flip = SDL_FLIP_NONE;
    if (w < 0.0f) {
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (h < 0.0f) {
        flip |= SDL_FLIP_VERTICAL;
    }
    // World rotation is counter-clockwise with y up; SDL turns clockwise with y down.
    SDL_Color mod = Rgba(tint);
    UseTintedCopy(tex, mod);
    std::optional<SDL_Rect> opaque;
    // Opaque pixels are worked out only for a picture that stands as it is in the texture; turned
    // or flipped ones claim none.
    if (flip == SDL_FLIP_NONE && o.rotation == 0.0f) {
        opaque = OpaquePart(tex, dst, mod.a);
    }
    record_.CopyEx(tex, dst, mod, -static_cast<double>(o.rotation),
                   static_cast<SDL_RendererFlip>(flip), opaque);
}

// The pixel rectangle in which controls are drawn and focus is outlined. Without a hit rectangle
// it comes from the size and scale about the position. If the image's own size is needed but not
// available, the size stays zero.
Rect SdlDrawer::HitPixels(const GameObject& o, const View& view) const {
    Rect world;
    if (o.hasHitRect) {
        world = o.WorldHitRect();
    } else {
        Vec2 size = o.size;
        if (size.x == 0.0f && size.y == 0.0f && o.sprite) {
            if (auto natural = textures_.NaturalSize(o.sprite->path)) {
                size = {natural->w / 100.0f, natural->h / 100.0f};
            }
        }
        size = {size.x * std::fabs(o.scale.x), size.y * std::fabs(o.scale.y)};
        world = {o.position.x - size.x / 2, o.position.y - size.y / 2, size.x, size.y};
    }
    // The top edge in the world is y + height, and it becomes the smallest y in pixels.
    Vec2 topLeft = view.ToPixels({world.x, world.y + world.height});
    return {topLeft.x, topLeft.y, world.width * view.pixelsPerUnit,
            world.height * view.pixelsPerUnit};
}

void SdlDrawer::DrawButton(const GameObject& o, const View& view) {
    const Button& b = *o.button;
    bool disabled = !b.CanClick();
    if (!o.sprite || o.sprite->path == kButton) {
        // The game's own button art has a picture for each state.
        const char* path = disabled    ? "Images/ButtonDisabled"
                           : b.pressed ? "Images/ButtonPressed"
                           : b.hovered ? "Images/ButtonHover"
                                       : kButton;
        Rect px = o.sprite ? Rect{} : HitPixels(o, view);
        if (o.sprite) {
            Vec2 size = o.size;
            if (size.x == 0.0f && size.y == 0.0f) {
                // A button whose size is not set gets 1.5 by 0.66 units: 150 by 66 pixels at 100
                // per unit.
                size = {1.5f, 0.66f};
            }
            float w = size.x * std::fabs(o.scale.x) * view.pixelsPerUnit;
            float h = size.y * std::fabs(o.scale.y) * view.pixelsPerUnit;
            Vec2 c = view.ToPixels(o.position.xy());
            px = {c.x - w / 2, c.y - h / 2, w, h};
        }
        DrawFramed(path, px, o.color);
    } else {
        // Any other picture: darker when pressed, greyed when disabled, lighter on hover.
        const Color& c = o.color;
        // Tinting can only darken a picture, so the resting state is drawn at 0.92 to leave
        // hovering room to be lighter.
        float k = disabled ? 0.55f : b.pressed ? 0.78f : b.hovered ? 1.0f : 0.92f;
        DrawSprite(o, view, {c.r * k, c.g * k, c.b * k, c.a * (disabled ? 0.8f : 1.0f)});
    }
    if (b.focused) {
        DrawFocus(HitPixels(o, view));
    }
}

// Two nested outlines, 3 and 4 pixels outside the rectangle: around a control 100 wide they
// measure 106 and 108. The distance does not scale with the view.
void SdlDrawer::DrawFocus(Rect px) {
    for (int i = 0; i < 2; ++i) {
        auto f = static_cast<float>(i);
        SDL_FRect r{px.x - 3 - f, px.y - 3 - f, px.width + 6 + 2 * f, px.height + 6 + 2 * f};
        record_.Outline(r, {255, 214, 90, 230});
    }
}

void SdlDrawer::DrawSlider(const GameObject& o, const View& view) {
    const Slider& s = *o.slider;
    Rect px = HitPixels(o, view);
    // The control's sizes are given for 100 pixels per unit; the minimums below keep it visible in
    // a small view.
    float scale = view.pixelsPerUnit / 100.0f;
    float trackH = std::max(4.0f, 18.0f * scale);
    Rect track{px.x, px.y + (px.height - trackH) / 2, px.width, trackH};
    Color tint = s.interactable ? Color::White() : Color{0.6f, 0.6f, 0.6f, 0.8f};
    DrawFramed("Images/SliderTrack", track, tint);
    float t = std::clamp(s.NormalizedValue(), 0.0f, 1.0f);
    float inset = 4.0f * scale;
    SDL_FRect fill{track.x + inset, track.y + track.height * 0.35f,
                   std::max(0.0f, (track.width - 2 * inset) * t), track.height * 0.3f};
    record_.Fill(fill, {232, 184, 48, static_cast<Uint8>(s.interactable ? 255 : 140)},
                 SDL_BLENDMODE_BLEND);
    float knob = std::max(12.0f, 36.0f * scale) * (s.pressed ? 1.12f : s.hovered ? 1.06f : 1.0f);
    // The knob's centre sits where the fill ends. On a track 208 wide at scale 1, the inset of 4
    // leaves 200 to move in, so at a quarter the fill is 50 wide and the knob's centre is 54 from
    // the left end.
    float kx = track.x + inset + (track.width - 2 * inset) * t;
    DrawImage("Images/SliderKnob", {kx - knob / 2, px.y + px.height / 2 - knob / 2, knob, knob},
              tint);
    if (s.focused) {
        DrawFocus(px);
    }
}

void SdlDrawer::DrawToggle(const GameObject& o, const View& view) {
    const Toggle& t = *o.toggle;
    Rect px = HitPixels(o, view);
    // The box is never taller than the control; it sits at its left end, centred in height.
    float side = std::min(px.height, 44.0f * view.pixelsPerUnit / 100.0f);
    Rect box{px.x, px.y + (px.height - side) / 2, side, side};
    Color tint = !t.interactable ? Color{0.6f, 0.6f, 0.6f, 0.8f}
                 : t.pressed     ? Color{0.8f, 0.8f, 0.8f, 1.0f}
                                 : Color::White();
    DrawImage(t.IsOn() ? "Images/ToggleOn" : "Images/ToggleOff", box, tint);
    if (t.hovered && t.interactable) {
        record_.Fill(ToSdl(box), {255, 255, 255, 60}, SDL_BLENDMODE_BLEND);
    }
    if (t.focused) {
        DrawFocus(px);
    }
}

void SdlDrawer::DrawInputField(const GameObject& o, const View& view) {
    const InputField& f = *o.inputField;
    Rect px = HitPixels(o, view);
    SDL_FRect box = ToSdl(px);
    record_.Fill(box, {255, 253, 246, static_cast<Uint8>(f.interactable ? 255 : 170)},
                 SDL_BLENDMODE_BLEND);
    record_.Outline(box, f.focused ? SDL_Color{232, 184, 48, 255} : SDL_Color{140, 120, 90, 255});
    float pixels = f.textSize / 100.0f * view.pixelsPerUnit;
    float pad = 10.0f * view.pixelsPerUnit / 100.0f;
    Vec2 anchor{px.x + pad, px.y + px.height / 2};
    DrawText(f.Text(), anchor, pixels, f.textColor, static_cast<int>(TextAlignment::Left), false,
             false);
    // Gathered over all fields and set in the dark phase too, so that CaretChanged can tell when
    // the caret must come back.
    caretDrawn_ = caretDrawn_ || f.focused;
    if (f.focused && CaretOn(seconds_)) {
        // Measured at the size and face the text is drawn in, so the caret stands just after the
        // last letter.
        Vec2 m = text_.Measure(f.Text(), pixels, SdlText::Face::Regular);
        SDL_FRect caret{anchor.x + m.x + 2, anchor.y - pixels * 0.45f, std::max(1.5f, pixels / 14),
                        pixels * 0.9f};
        SDL_Color color = Rgba(f.textColor);
        color.a = 255;
        record_.Fill(caret, color, SDL_BLENDMODE_BLEND);
    }
}

void SdlDrawer::DrawLabel(const GameObject& o, const View& view) {
    const TextLabel& l = *o.label;
    const float size = LabelFit::DrawSize(o, textScale_, [this](std::string_view text, float at) {
        return text_.Measure(text, at, SdlText::Face::Regular).x;
    });
    // Only the vertical scale sizes the text. Size 24 at 60 pixels per unit and scale 1 gives 14.4
    // pixels.
    float pixels = size / 100.0f * view.pixelsPerUnit * std::fabs(o.scale.y);
    Vec2 anchor = view.ToPixels(o.position.xy());
    bool onButton = o.button != nullptr;
    Color color = l.color;
    if (onButton && !o.button->CanClick()) {
        color.a *= 0.6f;
    }
    // Weighted brightness decides the shadow: light text gets one and dark text does not. White
    // counts 1.0, pure red only 0.3.
    float luminance = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    DrawText(l.text, anchor, pixels, color, static_cast<int>(l.alignment), onButton,
             luminance > 0.6f);
}

void SdlDrawer::DrawText(std::string_view text, Vec2 anchor, float pixels, Color color,
                         int alignment, bool bold, bool shadow) {
    if (pixels < 2.0f || color.a <= 0.0f || text.empty()) {
        return;
    }
    // Text is rendered at whole pixel sizes and stretched by k to the exact one, so small changes
    // of size can share a rendering. For 14.4 pixels it is rendered at 14, and a text 70 wide is
    // drawn 72 wide.
    int rounded = std::max(1, static_cast<int>(std::lround(pixels)));
    auto align = static_cast<TextAlignment>(alignment);
    SdlText::Rendered r =
        text_.Render(text, rounded, bold ? SdlText::Face::Bold : SdlText::Face::Regular, align);
    if (r.texture == nullptr) {
        return;
    }
    float k = pixels / static_cast<float>(rounded);
    float w = static_cast<float>(r.w) * k;
    float h = static_cast<float>(r.h) * k;
    // The anchor is the text's left end, right end or middle, depending on the alignment;
    // vertically it is always the middle.
    float x = align == TextAlignment::Left    ? anchor.x
              : align == TextAlignment::Right ? anchor.x - w
                                              : anchor.x - w / 2;
    SDL_FRect dst{x, anchor.y - h / 2, w, h};
    if (shadow) {
        float off = std::max(1.0f, pixels / 22.0f);
        SDL_FRect sdst{dst.x + off, dst.y + off, w, h};
        // Modulating with black turns the same texture into its own shadow, at 55% of the text's
        // alpha. It is recorded first, so the text lies on top.
        record_.Copy(r.texture, nullptr, sdst, {0, 0, 0, Channel(color.a * 0.55f)});
    }
    // The colour comes in only here, by modulation; Render is not given one, so one rendering
    // serves any colour.
    record_.Copy(r.texture, nullptr, dst, Rgba(color));
}
