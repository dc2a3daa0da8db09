/*
 * Collects a frame's renderer calls into one list, split into passes and objects, and replays the
 * list whole or inside chosen areas. Each call goes through Add, which widens the open object's
 * bounds and folds the call into its look hash; closing the object clips those bounds to its pass.
 * ChangedAreas matches the objects with those of an earlier record and returns the areas to
 * redraw. It also leaves the marks that DrawArea reads to skip hidden pixels, so it has to run
 * first. Textures are held only as pointers and must outlive every replay.
 */
#include "backends/sdl/SdlDrawRecord.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace {

// 64-bit FNV-1a over whole words.
class Hash {
  public:
    explicit Hash(std::uint64_t seed) : h_(seed) {}
    // Multiplying after each xor makes the order of the words count: the same calls in another
    // order give another value.
    void Add(std::uint64_t v) { h_ = (h_ ^ v) * 0x100000001b3ull; }
    // Going through 32 unsigned bits keeps a negative int from spreading its sign: -1 is added as
    // 0xffffffff.
    void Add(int v) { Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v))); }
    void Add(float v) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }
    void Add(double v) { Add(std::bit_cast<std::uint64_t>(v)); }
    // Only the address is hashed, so new contents in the same texture, or a new texture at an old
    // address, go unnoticed here. SdlDrawer::Draw counts destroyed textures for that reason.
    void Add(const void* p) {
        Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)));
    }
    // Packs the four channels into one word, red lowest: {1, 2, 3, 0} is added as 0x030201.
    void Add(SDL_Color c) { Add(static_cast<int>(c.r) | c.g << 8 | c.b << 16 | c.a << 24); }
    std::uint64_t Value() const { return h_; }

  private:
    std::uint64_t h_;
};

constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ull;

// Everything of a renderer call that its pixels depend on.
template <class Command>
void AddCall(Hash& h, const Command& c) {
    // Four small fields share one word. A whole-texture Copy (kind 2) with blend mode 1 gives
    // 0x102, and a source rectangle adds bit 24. The bounds are not hashed because they follow
    // from the fields that are, and the object index is left out so that a mere shift in the list
    // does not look like a change.
    h.Add(static_cast<int>(c.kind) | static_cast<int>(c.blend) << 8 | c.flip << 16 |
          (c.hasSrc ? 1 << 24 : 0));
    h.Add(c.color);
    h.Add(c.texture);
    h.Add(c.src.x);
    h.Add(c.src.y);
    h.Add(c.src.w);
    h.Add(c.src.h);
    h.Add(c.dst.x);
    h.Add(c.dst.y);
    h.Add(c.dst.w);
    h.Add(c.dst.h);
    h.Add(c.angle);
}

long long Area(const SDL_Rect& r) {
    // Widened before multiplying, so the product of two large ints cannot overflow.
    return static_cast<long long>(r.w) * r.h;
}

// The whole pixels a float rectangle may touch, with a margin for filtering and rounding.
SDL_Rect Cover(float x0, float y0, float x1, float y1, int margin) {
    // Rounds outwards, then adds the margin: 10.2 to 20.5 with margin 1 gives 9 to 22. Bounds that
    // are too large only cost extra drawing, while bounds that are too small would leave stale
    // pixels.
    int l = static_cast<int>(std::floor(x0)) - margin;
    int t = static_cast<int>(std::floor(y0)) - margin;
    int r = static_cast<int>(std::ceil(x1)) + margin;
    int b = static_cast<int>(std::ceil(y1)) + margin;
    return {l, t, r - l, b - t};
}

SDL_Rect Cover(const SDL_FRect& f, int margin) {
    return Cover(f.x, f.y, f.x + f.w, f.y + f.h, margin);
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect u;
    // SDL ignores an empty rectangle in a union, so bounds that start as {} become those of the
    // first call instead of stretching to the origin.
    SDL_UnionRect(&a, &b, &u);
    return u;
}

bool SameColor(const std::optional<SDL_Color>& a, const std::optional<SDL_Color>& b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    return !a || (a->r == b->r && a->g == b->g && a->b == b->b && a->a == b->a);
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// Whether a copy of `texture` (or of `src` of it) into `dst` changes the size of its pixels.
bool Scales(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst) {
    int w = 0;
    int h = 0;
    if (src != nullptr) {
        w = src->w;
        h = src->h;
    } else if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0) {
        // With the size unknown the copy counts as scaled, the more careful case: such calls are
        // never cut by an area's edge.
        return true;
    }
    return dst.w != static_cast<float>(w) || dst.h != static_cast<float>(h);
}

}  // namespace

// Restarts the record and keeps the vectors' capacity. A recording that was still drawing at once
// and never reached End first gets its renderer's clip and blend mode reset.
void SdlDrawRecord::Begin(Vec2i screen, SDL_Renderer* immediate) {
    if (immediate_ != nullptr) {
        EndDrawing(immediate_);
    }
    immediate_ = immediate;
    if (immediate_ != nullptr) {
        ClearScreen(immediate_);
    }
    screen_ = screen;
    passes_.clear();
    commands_.clear();
    objects_.clear();
    old_.clear();
    open_ = false;
}

void SdlDrawRecord::BeginPass(SDL_Rect clip, std::optional<SDL_Color> clear) {
    // Must come before the new pass is pushed: the open object's bounds are clipped to
    // passes_.back(), which still has to be its own pass.
    EndObject();
    // The pass starts with an empty range of calls; Add moves its end along.
    passes_.push_back({clip, clear, commands_.size(), commands_.size()});
    if (immediate_ != nullptr) {
        StartPass(immediate_, passes_.back(), clip);
    }
}

// Needs a pass begun before it, since EndObject clips to the last pass. The sorting keys seed the
// look, so an object that changes layer or order counts as changed even when its calls are the
// same.
void SdlDrawRecord::BeginObject(const void* object, int creation, int layer, int order) {
    EndObject();
    Hash h(kFnvBasis);
    h.Add(layer);
    h.Add(order);
    objects_.push_back({object, creation, static_cast<int>(passes_.size()) - 1, h.Value(), {}});
    open_ = true;
}

// Cuts the object's bounds to what its pass can show, so a change outside the clip asks for no
// redraw. An object wholly outside gets empty bounds, which ChangedAreas drops. Clearing open_
// makes a second call do nothing.
void SdlDrawRecord::EndObject() {
    if (open_) {
        Object& o = objects_.back();
        const SDL_Rect& clip = passes_.back().clip;
        SDL_Rect inside{};
        if (!SDL_IntersectRect(&o.bounds, &clip, &inside)) {
            inside = {};
        }
        o.bounds = inside;
    }
    open_ = false;
}

// Every call passes through here. One made before any pass is dropped, as it would have no clip
// and no range. Calls outside an object are still recorded, with object -1, and HiddenUnchanged
// treats those as possibly changed.
void SdlDrawRecord::Add(const Command& c) {
    if (passes_.empty()) {
        return;
    }
    commands_.push_back(c);
    commands_.back().object = open_ ? static_cast<int>(objects_.size()) - 1 : -1;
    passes_.back().end = commands_.size();
    if (immediate_ != nullptr) {
        Run(immediate_, c);
    }
    if (!open_) {
        return;
    }
    Object& o = objects_.back();
    o.bounds = Union(o.bounds, c.bounds);
    // The look so far seeds the next hash, so it stands for the whole sequence of calls in order.
    Hash h(o.look);
    AddCall(h, c);
    o.look = h.Value();
}

// The area's own position is hashed too, so the same picture at another place has another look.
// Calls are tested against the area without regard to the pass's clip; an unseen call may
// therefore make two equal pictures differ, but never two different ones equal.
std::uint64_t SdlDrawRecord::AreaLook(const SDL_Rect& area) const {
    Hash h(kFnvBasis);
    h.Add(screen_.x);
    h.Add(screen_.y);
    h.Add(area.x);
    h.Add(area.y);
    h.Add(area.w);
    h.Add(area.h);
    for (const Pass& pass : passes_) {
        if (!SDL_HasIntersection(&pass.clip, &area)) {
            continue;
        }
        h.Add(pass.clip.x);
        h.Add(pass.clip.y);
        h.Add(pass.clip.w);
        h.Add(pass.clip.h);
        // Bit 32 tells a pass without a clear from one that clears to {0, 0, 0, 0}, whose colour
        // word is also zero.
        h.Add(pass.clear ? static_cast<std::uint64_t>(1) << 32 : 0);
        h.Add(pass.clear.value_or(SDL_Color{}));
        for (std::size_t i = pass.first; i < pass.end; ++i) {
            if (SDL_HasIntersection(&commands_[i].bounds, &area)) {
                AddCall(h, commands_[i]);
            }
        }
    }
    return h.Value();
}

void SdlDrawRecord::Fill(const SDL_FRect& rect, SDL_Color color, SDL_BlendMode blend) {
    Command c;
    c.kind = Kind::Fill;
    c.blend = blend;
    c.color = color;
    c.dst = rect;
    c.bounds = Cover(rect, 1);
    Add(c);
}

// The blend mode stays at the Command's default, so an outline's alpha mixes with what lies below.
void SdlDrawRecord::Outline(const SDL_FRect& rect, SDL_Color color) {
    Command c;
    c.kind = Kind::Outline;
    c.color = color;
    c.dst = rect;
    c.bounds = Cover(rect, 2);
    Add(c);
}

void SdlDrawRecord::Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst,
                         SDL_Color mod, std::optional<SDL_Rect> opaque) {
    Command c;
    c.kind = Kind::Copy;
    c.color = mod;
    c.texture = texture;
    // Kept apart from the rectangle because a null source means the whole texture, which an
    // all-zero rectangle could not tell Run. The rectangle is copied, so the caller's may go out
    // of scope.
    c.hasSrc = src != nullptr;
    if (src != nullptr) {
        c.src = *src;
    }
    c.dst = dst;
    c.bounds = Cover(dst, 1);
    // Without an opaque part the width is 0, and the searches for a covering call skip it.
    c.opaque = opaque.value_or(SDL_Rect{});
    c.scaled = Scales(texture, src, dst);
    Add(c);
}

void SdlDrawRecord::CopyEx(SDL_Texture* texture, const SDL_FRect& dst, SDL_Color mod, double angle,
                           SDL_RendererFlip flip, std::optional<SDL_Rect> opaque) {
    if (angle == 0.0 && flip == SDL_FLIP_NONE) {
        // The same pixels; the software renderer's turning copy would first copy the whole
        // texture, however little of it the clip shows.
        Copy(texture, nullptr, dst, mod, opaque);
        return;
    }
    Command c;
    c.kind = Kind::CopyEx;
    c.color = mod;
    c.texture = texture;
    c.dst = dst;
    c.angle = angle;
    c.flip = flip;
    c.scaled = true;
    if (angle == 0.0) {
        // A flip alone stays inside the rectangle, so its bounds need no turning.
        c.bounds = Cover(dst, 1);
    } else {
        // The turned rectangle's bounding box about its centre.
        double a = angle * std::numbers::pi / 180.0;
        double hw = dst.w * 0.5;
        double hh = dst.h * 0.5;
        // Half the width and height of the box around the turned rectangle. For 100 by 40 turned
        // 90 degrees, ex is 20 and ey is 50: a box of 40 by 100 about the same centre. The
        // absolute values make it hold for any angle, negative ones included.
        auto ex = static_cast<float>(std::fabs(hw * std::cos(a)) + std::fabs(hh * std::sin(a)));
        auto ey = static_cast<float>(std::fabs(hw * std::sin(a)) + std::fabs(hh * std::cos(a)));
        float cx = dst.x + dst.w * 0.5f;
        float cy = dst.y + dst.h * 0.5f;
        c.bounds = Cover(cx - ex, cy - ey, cx + ex, cy + ey, 2);
    }
    Add(c);
}

void SdlDrawRecord::Run(SDL_Renderer* renderer, const Command& c) {
    switch (c.kind) {
        case Kind::Fill:
            SDL_SetRenderDrawBlendMode(renderer, c.blend);
            SDL_SetRenderDrawColor(renderer, c.color.r, c.color.g, c.color.b, c.color.a);
            SDL_RenderFillRectF(renderer, &c.dst);
            break;
        case Kind::Outline:
            SDL_SetRenderDrawBlendMode(renderer, c.blend);
            SDL_SetRenderDrawColor(renderer, c.color.r, c.color.g, c.color.b, c.color.a);
            SDL_RenderDrawRectF(renderer, &c.dst);
            break;
        case Kind::Copy:
            // Modulation is state of the texture, not of the call, so it is set before every copy;
            // otherwise the tint of the texture's previous use would carry over.
            SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
            SDL_SetTextureAlphaMod(c.texture, c.color.a);
            SDL_RenderCopyF(renderer, c.texture, c.hasSrc ? &c.src : nullptr, &c.dst);
            break;
        case Kind::CopyEx:
            SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
            SDL_SetTextureAlphaMod(c.texture, c.color.a);
            // The null centre makes SDL turn about the middle of dst, which is what the bounds in
            // CopyEx assume.
            SDL_RenderCopyExF(renderer, c.texture, nullptr, &c.dst, c.angle, nullptr, c.flip);
            break;
    }
}

void SdlDrawRecord::ClearScreen(SDL_Renderer* renderer) {
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
}

// `clip` may be only a part of the pass's own clip, as when DrawRange redraws an area. The fill
// still spans the whole pass and the clip cuts it. The clear colour's alpha is not used: the fill
// is written with 255.
void SdlDrawRecord::StartPass(SDL_Renderer* renderer, const Pass& pass, const SDL_Rect& clip) {
    SDL_RenderSetClipRect(renderer, &clip);
    if (pass.clear) {
        // An opaque fill: without blending the software renderer only stores the pixels.
        SDL_FRect all{static_cast<float>(pass.clip.x), static_cast<float>(pass.clip.y),
                      static_cast<float>(pass.clip.w), static_cast<float>(pass.clip.h)};
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, pass.clear->r, pass.clear->g, pass.clear->b, 255);
        SDL_RenderFillRectF(renderer, &all);
    }
}

// Leaves the renderer without a clip and with blending on, so later drawing does not inherit the
// last pass's state.
void SdlDrawRecord::EndDrawing(SDL_Renderer* renderer) {
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

// Closes the last object, whose bounds are not yet clipped, and lets go of the immediate renderer,
// so a record kept for comparison draws nothing more.
void SdlDrawRecord::End() {
    EndObject();
    if (immediate_ != nullptr) {
        EndDrawing(immediate_);
        immediate_ = nullptr;
    }
}

void SdlDrawRecord::DrawAll(SDL_Renderer* renderer) const {
    ClearScreen(renderer);
    for (const Pass& pass : passes_) {
        StartPass(renderer, pass, pass.clip);
        for (std::size_t i = pass.first; i < pass.end; ++i) {
            Run(renderer, commands_[i]);
        }
    }
    EndDrawing(renderer);
}

void SdlDrawRecord::DrawRange(SDL_Renderer* renderer, const SDL_Rect& area, std::size_t from,
                              std::size_t to, bool below) const {
    if (area.w <= 0 || area.h <= 0) {
        return;
    }
    if (below) {
        // SDL_RenderClear ignores the clip: an unblended black fill clears the area alone.
        SDL_RenderSetClipRect(renderer, &area);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_FRect all{static_cast<float>(area.x), static_cast<float>(area.y),
                      static_cast<float>(area.w), static_cast<float>(area.h)};
        SDL_RenderFillRectF(renderer, &all);
    }
    for (const Pass& pass : passes_) {
        // A clear belongs just before its pass's first call. With a split at 9, the lower range
        // [0, 9) draws the clear of a pass beginning at 9, and the upper range from 9 leaves it
        // out. So each clear is drawn once, and none is drawn over calls it should lie under.
        bool clears = pass.clear && pass.first <= to && (below || pass.first > from);
        bool calls = pass.first < to && pass.end > from;
        SDL_Rect clip;
        // The intersection also fills `clip`, the only part of the area this pass may touch.
        if ((!clears && !calls) || !SDL_IntersectRect(&pass.clip, &area, &clip)) {
            continue;
        }
        if (clears) {
            StartPass(renderer, pass, clip);
        } else {
            SDL_RenderSetClipRect(renderer, &clip);
        }
        // The part of the range that falls in this pass.
        for (std::size_t i = std::max(from, pass.first); i < std::min(to, pass.end); ++i) {
            const Command& c = commands_[i];
            if (SDL_HasIntersection(&c.bounds, &clip)) {
                Run(renderer, c);
            }
        }
    }
}

void SdlDrawRecord::DrawBelow(SDL_Renderer* renderer, const SDL_Rect& rect, std::size_t to) const {
    if (rect.w <= 0 || rect.h <= 0) {
        return;
    }
    for (auto pass = passes_.rbegin(); pass != passes_.rend(); ++pass) {
        // Walks down from the topmost call. The test comes before the decrement, so index 0 is
        // reached without wrapping, and a pass that begins at or after `to` is passed over.
        for (std::size_t i = std::min(pass->end, to); i-- > pass->first;) {
            const Command& c = commands_[i];
            SDL_Rect seen;
            // Opaque pixels count only inside the pass's clip, as the rest of them is never drawn.
            if (c.opaque.w > 0 && SDL_IntersectRect(&c.opaque, &pass->clip, &seen) &&
                Contains(seen, rect)) {
                // Nothing below call i shows in the rectangle, so drawing starts with it and needs
                // no clear.
                DrawRange(renderer, rect, i, to, false);
                return;
            }
        }
    }
    DrawRange(renderer, rect, 0, to, true);
}

// Relies on the marks from ChangedAreas. In a record never compared, every object still counts as
// changed, so nothing is skipped as unchanged.
void SdlDrawRecord::DrawArea(SDL_Renderer* renderer, const SDL_Rect& area) const {
    // The last call hiding at least a quarter of the area, unless a scaled call below it
    // would be cut into strips.
    std::size_t cover = commands_.size();
    SDL_Rect hidden{};
    for (auto pass = passes_.rbegin(); pass != passes_.rend() && cover == commands_.size();
         ++pass) {
        for (std::size_t i = pass->end; i-- > pass->first;) {
            const Command& c = commands_[i];
            SDL_Rect seen;
            // In an area of 200 by 100, hiding 100 by 50 just suffices: 5000 * 4 >= 20000.
            // `hidden` is overwritten at each try and means something only once `cover` is set.
            if (c.opaque.w > 0 && SDL_IntersectRect(&c.opaque, &pass->clip, &seen) &&
                SDL_IntersectRect(&seen, &area, &hidden) && Area(hidden) * 4 >= Area(area)) {
                cover = i;
                break;
            }
        }
    }
    for (std::size_t i = 0; i < cover && cover < commands_.size(); ++i) {
        if (commands_[i].scaled && SDL_HasIntersection(&commands_[i].bounds, &area)) {
            // Setting `cover` to the list's size means "no cover" and also ends the loop.
            cover = commands_.size();
        }
    }
    if (cover == commands_.size()) {
        DrawBelow(renderer, area, commands_.size());
        EndDrawing(renderer);
        return;
    }
    // Below the cover only the strips around what it hides; from it on the whole area, unless
    // what it hides is as it was: then every call only in the strips.
    std::size_t above = HiddenUnchanged(cover, hidden, area) ? commands_.size() : cover;
    int right = area.x + area.w;
    int bottom = area.y + area.h;
    int hiddenRight = hidden.x + hidden.w;
    int hiddenBottom = hidden.y + hidden.h;
    // Four strips that do not overlap. For the area {0, 0, 100, 80} and hidden {20, 10, 50, 40}
    // they are {0, 0, 100, 10}, {0, 50, 100, 30}, {0, 10, 20, 40} and {70, 10, 30, 40}. Strips of
    // no size are skipped in DrawBelow.
    const SDL_Rect around[] = {
        {area.x, area.y, area.w, hidden.y - area.y},
        {area.x, hiddenBottom, area.w, bottom - hiddenBottom},
        {area.x, hidden.y, hidden.x - area.x, hidden.h},
        {hiddenRight, hidden.y, right - hiddenRight, hidden.h},
    };
    for (const SDL_Rect& strip : around) {
        DrawBelow(renderer, strip, above);
    }
    DrawRange(renderer, area, above, commands_.size(), false);
    EndDrawing(renderer);
}

// Indices in objects_ follow drawing order, so "above" means a larger index, here and in the frame
// compared.
bool SdlDrawRecord::HiddenUnchanged(std::size_t cover, const SDL_Rect& hidden,
                                    const SDL_Rect& area) const {
    int top = commands_[cover].object;
    if (top < 0 || objects_[static_cast<std::size_t>(top)].changed) {
        return false;
    }
    for (std::size_t i = cover; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        // A call outside any object was never matched with the earlier frame, so nothing is known
        // about it.
        if (c.object < 0 || (c.scaled && SDL_HasIntersection(&c.bounds, &area))) {
            return false;
        }
    }
    for (std::size_t i = static_cast<std::size_t>(top) + 1; i < objects_.size(); ++i) {
        if (objects_[i].changed && SDL_HasIntersection(&objects_[i].bounds, &hidden)) {
            return false;
        }
    }
    // The cover's place in the earlier list. If it was 6 there, a vanished object at 8 lay on top
    // and its pixels must be painted over, while one at 3 was hidden already.
    std::size_t was = objects_[static_cast<std::size_t>(top)].before;
    return std::none_of(old_.begin(), old_.end(), [&](const Old& o) {
        return o.index > was && SDL_HasIntersection(&o.bounds, &hidden);
    });
}

std::optional<std::vector<SDL_Rect>> SdlDrawRecord::ChangedAreas(const SdlDrawRecord& before) {
    old_.clear();
    for (Object& o : objects_) {
        // Set before any early return, so when the whole screen is redrawn no object is left
        // marked as unchanged.
        o.changed = true;
        o.before = kNone;
    }
    if (screen_ != before.screen_ || passes_.size() != before.passes_.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < passes_.size(); ++i) {
        const Pass& a = passes_[i];
        const Pass& b = before.passes_[i];
        if (!SameRect(a.clip, b.clip) || !SameColor(a.clear, b.clear)) {
            return std::nullopt;
        }
    }
    std::vector<SDL_Rect> areas;
    auto add = [&areas](const SDL_Rect& r) {
        if (r.w > 0 && r.h > 0) {
            areas.push_back(r);
        }
    };
    std::vector<bool> matched(before.objects_.size(), false);
    // Objects mostly keep their places in the list; a map finds the others.
    std::unordered_map<const void*, std::size_t> index;
    // Returns the object's index in the earlier frame, or kNone. Each match is marked; what stays
    // unmarked at the end is gone from the scene.
    auto find = [&](const Object& o, std::size_t at) -> std::size_t {
        if (at < before.objects_.size() && SameObject(before.objects_[at], o)) {
            matched[at] = true;
            return at;
        }
        if (index.empty()) {
            for (std::size_t i = 0; i < before.objects_.size(); ++i) {
                // emplace keeps the first index of an object that appears several times, which is
                // where the forward search below has to start.
                index.emplace(before.objects_[i].object, i);
            }
        }
        // An object drawn by several passes maps to its first; the others are searched from it.
        auto it = index.find(o.object);
        if (it == index.end()) {
            return kNone;
        }
        for (std::size_t i = it->second; i < before.objects_.size(); ++i) {
            if (!matched[i] && SameObject(before.objects_[i], o)) {
                matched[i] = true;
                return i;
            }
        }
        return kNone;
    };
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        Object& o = objects_[i];
        o.before = find(o, i);
        const Object* old = o.before != kNone ? &before.objects_[o.before] : nullptr;
        o.changed = old == nullptr || old->look != o.look;
        if (!o.changed) {
            continue;
        }
        // A changed object needs both places redrawn: where it is now, and where it was, to
        // uncover what lay behind it.
        add(o.bounds);
        if (old != nullptr) {
            add(old->bounds);
            old_.push_back({old->bounds, o.before});
        }
    }
    for (std::size_t i = 0; i < matched.size(); ++i) {
        if (!matched[i]) {
            add(before.objects_[i].bounds);
            old_.push_back({before.objects_[i].bounds, i});
        }
    }
    Merge(areas);
    HoldScaledCalls(areas);
    long long total = 0;
    for (const SDL_Rect& r : areas) {
        total += Area(r);
    }
    // On a screen of 800 by 600 the limit is 240000 pixels. An empty list, unlike nullopt, means
    // that nothing has to be drawn.
    if (total * 2 > static_cast<long long>(screen_.x) * screen_.y) {
        return std::nullopt;
    }
    return areas;
}

// Growing one area can make it touch another scaled call, and merging can too, so it repeats until
// a round changes nothing. Areas only grow, and only towards calls already recorded, so it ends.
// An area {0, 0, 10, 10} touching a call seen at {5, 5, 20, 20} becomes {0, 0, 25, 25}.
void SdlDrawRecord::HoldScaledCalls(std::vector<SDL_Rect>& areas) const {
    bool grown = !areas.empty();
    while (grown) {
        grown = false;
        for (const Pass& pass : passes_) {
            for (std::size_t i = pass.first; i < pass.end; ++i) {
                SDL_Rect drawn;
                if (!commands_[i].scaled ||
                    !SDL_IntersectRect(&commands_[i].bounds, &pass.clip, &drawn)) {
                    continue;
                }
                for (SDL_Rect& a : areas) {
                    if (SDL_HasIntersection(&a, &drawn) && !Contains(a, drawn)) {
                        a = Union(a, drawn);
                        grown = true;
                    }
                }
            }
        }
        if (grown) {
            Merge(areas);
        }
    }
}

void SdlDrawRecord::Merge(std::vector<SDL_Rect>& rects) {
    constexpr std::size_t kMostRects = 32;
    // Comparing pairs gets slow with many rectangles, so more than 32 become one box around them
    // all.
    if (rects.size() > kMostRects) {
        SDL_Rect all = rects.front();
        for (const SDL_Rect& r : rects) {
            all = Union(all, r);
        }
        rects.assign(1, all);
        return;
    }
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                SDL_Rect u = Union(rects[i], rects[j]);
                // {0, 0, 10, 10} and {10, 0, 10, 10} merge, as 200 <= 200. With the second one at
                // x = 20 the union is 300 and they stay apart.
                if (Area(u) <= Area(rects[i]) + Area(rects[j])) {
                    rects[i] = u;
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    // The scan starts again, because the larger rectangle may now merge with one
                    // already passed. Each merge removes a rectangle, so this ends.
                    merged = true;
                    break;
                }
            }
        }
    }
}
