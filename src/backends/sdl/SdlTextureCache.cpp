/*
 * Loads pictures by asset path and keeps them as textures sized for how they are drawn. A request
 * becomes a plan with a rounded raster size; on a miss the raster is decoded or rasterised here,
 * or by the worker pool while another size stands in. Insert turns the surface into a texture, and
 * Add counts it and evicts the least recently used. Rasters, fitted copies and tinted copies share
 * one list and one byte budget. Remembered lookups skip the searches while their generation still
 * matches. BeginFrame belongs at the start of each frame, as it collects finished rasters and ages
 * the wishes for fitted copies.
 */
#include "backends/sdl/SdlTextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "backends/sdl/SvgRasterPool.h"
#include "platform/Log.h"

namespace {

// Reads a length attribute ("123", "123.5", "123px") from the root <svg> tag.
std::optional<float> SvgAttribute(std::string_view svg, std::string_view name) {
    std::size_t open = svg.find("<svg");
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t close = svg.find('>', open);
    std::string_view tag =
        svg.substr(open, close == std::string_view::npos ? svg.npos : close - open);
    // The leading space keeps "stroke-width" from matching "width". The search stays within the
    // root tag, so the sizes of inner shapes are not picked up.
    std::string needle = " " + std::string(name) + "=\"";
    std::size_t at = tag.find(needle);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view value = tag.substr(at + needle.size());
    float out = 0;
    // Parsing stops at the first character that is not part of a number, so "123px" gives 123.
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    if (ec != std::errc() || out <= 0) {
        return std::nullopt;
    }
    return out;
}

bool EndsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix.data(), suffix.size()) == 0;
}

// Decodes a PNG (or any SDL_image format) and, when w and h are given, shrinks it to that
// size by halving steps and one last linear stretch.
SDL_Surface* LoadPicture(const std::string& data, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    // The 1 makes SDL_image close the stream, on failure as well.
    SDL_Surface* loaded = rw != nullptr ? IMG_Load_RW(rw, 1) : nullptr;
    if (loaded == nullptr) {
        return nullptr;
    }
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    // A size of zero asks for the whole picture, and a height at or above its own returns it
    // unenlarged.
    if (image == nullptr || w <= 0 || h <= 0 || h >= image->h) {
        return image;
    }
    // Linear filtering reads only neighbouring pixels, so one big shrink would skip some. From
    // 1000 to 180 high, the picture goes through 500 and 250 before the last stretch.
    while (image->h > 2 * h) {
        SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(
            0, std::max(1, image->w / 2), std::max(1, image->h / 2), 32, SDL_PIXELFORMAT_ARGB8888);
        if (half == nullptr || SDL_SoftStretchLinear(image, nullptr, half, nullptr) != 0) {
            // On failure the picture is returned at the size reached so far, which may be larger
            // than asked. Freeing a null surface does nothing.
            SDL_FreeSurface(half);
            return image;
        }
        SDL_FreeSurface(image);
        image = half;
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out == nullptr || SDL_SoftStretchLinear(image, nullptr, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        return image;
    }
    SDL_FreeSurface(image);
    return out;
}

// Whether every pixel of the surface is fully opaque. A raster whose width or height was rounded
// up leaves its last column or row partly covered where the picture fills its whole canvas (the
// cloth): when only those are partial, they are made opaque and the surface counts as opaque.
bool SealOpaque(SDL_Surface* s) {
    if (s->format->Amask == 0) {
        return true;
    }
    if (s->format->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) {
        // A surface that cannot be examined counts as not opaque, so it is drawn with blending and
        // still looks right.
        return false;
    }
    const Uint32 amask = s->format->Amask;
    auto row = [&](int y) {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                         static_cast<std::ptrdiff_t>(y) * s->pitch);
    };
    bool opaque = true;
    bool partialEdge = false;
    for (int y = 0; y < s->h && opaque; ++y) {
        const Uint32* r = row(y);
        bool lastRow = y == s->h - 1;
        for (int x = 0; x < s->w; ++x) {
            if ((r[x] & amask) == amask) {
                continue;
            }
            // A wholly transparent edge pixel does not qualify: it is taken as part of the
            // picture's shape, not as a rounding remainder.
            bool edge = (lastRow || x == s->w - 1) && (r[x] & amask) != 0;
            if (!edge) {
                opaque = false;
                break;
            }
            partialEdge = true;
        }
    }
    // Pixels change only after the full scan, so a picture with transparency further in is left
    // untouched.
    if (opaque && partialEdge) {
        for (int y = 0; y < s->h; ++y) {
            Uint32* r = row(y);
            r[s->w - 1] |= amask;
        }
        Uint32* last = row(s->h - 1);
        for (int x = 0; x < s->w; ++x) {
            last[x] |= amask;
        }
    }
    SDL_UnlockSurface(s);
    return opaque;
}

// How far inside every edge a picture is wholly opaque: every pixel at least this many pixels in
// from each edge has full alpha; -1 when no such rectangle is left.
int SurfaceOpaqueInset(SDL_Surface* s) {
    if (s->format->Amask == 0) {
        return 0;
    }
    if (s->format->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) {
        return -1;
    }
    const Uint32 amask = s->format->Amask;
    int inset = 0;
    for (int y = 0; y < s->h; ++y) {
        const auto* r = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                        static_cast<std::ptrdiff_t>(y) * s->pitch);
        int fromTopOrBottom = std::min(y, s->h - 1 - y);
        for (int x = 0; x < s->w; ++x) {
            if ((r[x] & amask) != amask) {
                // The inset must pass the ring this pixel lies in. A see-through pixel at x 3, y
                // 10 of a 100 by 100 picture is in ring 3 and raises the inset to at least 4.
                inset = std::max(inset, 1 + std::min({fromTopOrBottom, x, s->w - 1 - x}));
            }
        }
    }
    SDL_UnlockSurface(s);
    // Something must remain between the two insets: with a side of 10, an inset of 4 leaves 2
    // pixels, while 5 leaves none and gives -1.
    return 2 * inset < std::min(s->w, s->h) ? inset : -1;
}

int WorkerCount() {
    unsigned hw = std::thread::hardware_concurrency();
    // One hardware thread is left for the caller: 8 threads give 7, capped to 4. The count may be
    // reported as 0 when unknown, which gives one worker.
    return static_cast<int>(std::clamp(hw > 1 ? hw - 1 : 1u, 1u, 4u));
}

}  // namespace

SdlTextureCache::SdlTextureCache(SDL_Renderer* renderer, const AssetResolver& resolver,
                                 std::size_t byteBudget)
    : renderer_(renderer),
      resolver_(resolver),
      budget_(byteBudget),
      pool_(std::make_unique<SvgRasterPool>(WorkerCount())) {
    SDL_RendererInfo info;
    // Copies at the exact size or colour are made only for the software renderer, where scaling
    // and tinting cost processor time on every draw. Making them needs render targets.
    fitting_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
               (info.flags & SDL_RENDERER_SOFTWARE) != 0 && SDL_RenderTargetSupported(renderer_);
    tinting_ = fitting_;
    if (SDL_Window* window = fitting_ ? SDL_RenderGetWindow(renderer_) : nullptr) {
        // The surface the software renderer draws into; a 32-bit format only, so a converted
        // picture keeps its colours.
        SDL_Surface* screen = SDL_GetWindowSurface(window);
        if (screen != nullptr && screen->format->BytesPerPixel == 4) {
            native_ = screen->format->format;
        }
    }
}

SdlTextureCache::~SdlTextureCache() {
    pool_.reset();  // joins the workers and frees what they made
    Clear();
}

// Rounds a height up so that nearby sizes share one raster. Up to 32 the step is 4, so 13 becomes
// 16. Above that it is an eighth of the power of two below, and at least 4: 100 has power 64 and
// step 8, giving 104, while 300 has step 32, giving 320.
int SdlTextureCache::Bucket(int pixels) {
    if (pixels <= 1) {
        return 1;
    }
    if (pixels <= 32) {
        return (pixels + 3) / 4 * 4;
    }
    int power = 1;
    while (power * 2 <= pixels) {
        power *= 2;
    }
    int step = std::max(4, power / 8);
    return (pixels + step - 1) / step * step;
}

bool SdlTextureCache::ReadSource(const std::filesystem::path& file, Source& source) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened leaves the data empty, which fails further down like a broken
    // picture.
    bytes << in.rdbuf();
    source.data = bytes.str();
    source.svg = EndsWith(file.string(), ".svg");
    if (source.svg) {
        auto w = SvgAttribute(source.data, "width");
        auto h = SvgAttribute(source.data, "height");
        if (!w || !h || *w > kMaxSide || *h > kMaxSide) {
            Log::Warning("SVG without a usable width and height: " + file.string());
            return false;
        }
        source.natural = {static_cast<int>(*w + 0.5f), static_cast<int>(*h + 0.5f)};
        return true;
    }
    // A PNG states its size in its header: refuse a huge one before decoding it.
    const std::string& d = source.data;
    // The signature takes 8 bytes, and the width and height are big-endian numbers at offsets 16
    // and 20, hence the minimum of 24 bytes.
    if (d.size() >= 24 && d.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        auto be32 = [&](std::size_t at) {
            // The cast to unsigned char comes first, because a negative char would spread its sign
            // over the higher bits.
            return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) << 24 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 16 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 2])) << 8 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 3]));
        };
        if (be32(16) > kMaxSide || be32(20) > kMaxSide) {
            Log::Warning("picture larger than " + std::to_string(kMaxSide) +
                         " pixels on a side: " + file.string());
            return false;
        }
    }
    SDL_RWops* rw = SDL_RWFromConstMem(d.data(), static_cast<int>(d.size()));
    // Decoding here yields the size and proves the picture readable. The surface is dropped and
    // only the file's bytes are kept, to be decoded again when a texture is wanted.
    SDL_Surface* surface = rw != nullptr ? IMG_Load_RW(rw, 1) : nullptr;
    if (surface == nullptr) {
        Log::Warning("cannot read image " + file.string() + ": " + IMG_GetError());
        return false;
    }
    source.natural = {surface->w, surface->h};
    SDL_FreeSurface(surface);
    return true;
}

SdlTextureCache::Source* SdlTextureCache::Load(std::string_view assetPath) {
    if (auto it = sources_.find(assetPath); it != sources_.end()) {
        return it->second.ok ? &it->second : nullptr;
    }
    std::string key(assetPath);
    // The entry is made before the file is looked for, so a failure is remembered: a missing image
    // is searched for and logged once. Plans, lookups and worker jobs keep pointers into this
    // entry, so it must stay in place while they live.
    Source& source = sources_[key];
    auto file = resolver_.ResolveImage(assetPath);
    if (!file) {
        Log::Warning("image not found: " + key);
        return nullptr;
    }
    source.ok = ReadSource(*file, source);
    if (!source.ok) {
        // A broken picture of the player's deck: the game's own face serves instead.
        auto builtIn = resolver_.ResolveBuiltInImage(assetPath);
        // When the resolver already gave the built-in file, reading it again would only fail
        // again.
        if (builtIn && *builtIn != *file) {
            Log::Warning("using the built-in picture for " + key);
            source.ok = ReadSource(*builtIn, source);
        }
    }
    return source.ok ? &source : nullptr;
}

std::optional<SdlTextureCache::Size> SdlTextureCache::NaturalSize(std::string_view assetPath) {
    const Source* source = Load(assetPath);
    if (source == nullptr) {
        return std::nullopt;
    }
    return source->natural;
}

std::optional<SdlTextureCache::Plan> SdlTextureCache::MakePlan(std::string_view assetPath, int w,
                                                               int h) {
    Source* source = Load(assetPath);
    if (source == nullptr || w <= 0 || h <= 0) {
        return std::nullopt;
    }
    Plan plan;
    plan.source = source;
    plan.path = std::string(assetPath);
    if (source->svg) {
        // Keep the image's shape: the larger of the two requested scales sets the raster size,
        // so a stretched draw never magnifies the raster.
        float sx = static_cast<float>(w) / static_cast<float>(source->natural.w);
        float sy = static_cast<float>(h) / static_cast<float>(source->natural.h);
        float s = std::max(sx, sy);
        // Adding 0.999 rounds a fraction up before bucketing. For a 200 by 300 image asked at 100
        // by 100, the scales are 0.5 and 0.33; the larger gives 150, bucketed to 160, and the
        // width follows as 107.
        int bh = Bucket(static_cast<int>(static_cast<float>(source->natural.h) * s + 0.999f));
        plan.h = std::min(bh, 8192);
        plan.w = std::max(1, static_cast<int>(static_cast<float>(plan.h) * source->natural.w /
                                                  static_cast<float>(source->natural.h) +
                                              0.5f));
    } else {
        // A picture is never enlarged; one drawn much smaller than it is gets a smaller copy,
        // as linear filtering alone would alias.
        float s = std::max(static_cast<float>(w) / static_cast<float>(source->natural.w),
                           static_cast<float>(h) / static_cast<float>(source->natural.h));
        int bh = Bucket(static_cast<int>(static_cast<float>(source->natural.h) * s + 0.999f));
        // A smaller copy is planned only below three quarters of the natural height. For a picture
        // 400 high the limit is 300: a draw at 280 is bucketed to 288 and gets a copy, one at 290
        // is bucketed to 320 and uses the whole picture.
        if (bh < source->natural.h * 3 / 4) {
            plan.h = bh;
            plan.w = std::max(1, static_cast<int>(static_cast<float>(bh) * source->natural.w /
                                                      static_cast<float>(source->natural.h) +
                                                  0.5f));
        }
    }
    // The key holds the rounded size, not the requested one, so all requests that round alike
    // share one texture.
    plan.key = plan.path + '@' + std::to_string(plan.w) + 'x' + std::to_string(plan.h);
    return plan;
}

SDL_Texture* SdlTextureCache::Cached(const std::string& key) {
    if (auto it = entries_.find(key); it != entries_.end()) {
        // Finding a texture counts as using it and moves it away from eviction.
        Touch(it->second);
        return it->second->texture;
    }
    return nullptr;
}

// Takes ownership of the surface and frees it on every path, so callers must not use it
// afterwards.
SDL_Texture* SdlTextureCache::Insert(const Plan& plan, SDL_Surface* surface) {
    if (surface == nullptr) {
        Log::Warning("cannot draw image " + plan.key + ": " + SDL_GetError());
        // Marking the source as failed makes Load and FindLookup refuse it from now on, instead of
        // repeating the work and the warning on every draw.
        plan.source->ok = false;
        Forget();
        return nullptr;
    }
    bool opaque = SealOpaque(surface);
    // Measured after sealing, as a sealed edge no longer counts as see-through and the inset
    // becomes 0.
    int inset = SurfaceOpaqueInset(surface);
    // Only opaque pictures are converted, since the screen's format may have no alpha to keep. If
    // the conversion fails, the original surface is used.
    if (opaque && native_ != SDL_PIXELFORMAT_UNKNOWN && surface->format->format != native_) {
        // An opaque picture in the screen's own format is copied row by row, unconverted.
        if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, native_, 0)) {
            SDL_FreeSurface(surface);
            surface = converted;
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    std::size_t bytes =
        static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) * 4;
    SDL_FreeSurface(surface);
    if (texture == nullptr) {
        Log::Warning("cannot make a texture for " + plan.key + ": " + SDL_GetError());
        // The source stays usable here, so a later request tries again.
        return nullptr;
    }
    // An opaque picture (the cloth) is copied without blending, which is much cheaper for the
    // software renderer.
    SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    // Lets Nearest find this raster by height. Evict removes the record again when the texture
    // goes.
    plan.source->rasters[plan.h] = plan.key;
    Add(Entry{plan.key, plan.path, plan.h, texture, bytes, false, inset, {}});
    return texture;
}

int SdlTextureCache::OpaqueInset(SDL_Texture* texture) const {
    auto it = byTexture_.find(texture);
    return it != byTexture_.end() ? it->second->inset : -1;
}

void SdlTextureCache::Add(Entry entry) {
    bytes_ += entry.bytes;
    // The key is copied before the entry is moved into the list, as it is needed for the map
    // afterwards.
    std::string key = entry.key;
    lru_.push_front(std::move(entry));
    entries_[key] = lru_.begin();
    byTexture_[lru_.begin()->texture] = lru_.begin();
    Evict();
}

// Draws a texture into a new one of the given size, multiplied by the tint. The renderer's target,
// clip and draw colour are put back, so drawing already under way continues unchanged. The source
// gets its blend mode back but keeps the colour and alpha modulation set here.
SDL_Texture* SdlTextureCache::MakeCopy(SDL_Texture* source, int w, int h, const SDL_Color& tint) {
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    SDL_QueryTexture(source, &format, nullptr, nullptr, nullptr);
    SDL_Texture* copy = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (copy == nullptr) {
        return nullptr;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer_, &clip);
    bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    Uint8 dr, dg, db, da;
    SDL_GetRenderDrawColor(renderer_, &dr, &dg, &db, &da);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(source, &blend);
    bool ok = SDL_SetRenderTarget(renderer_, copy) == 0;
    if (ok) {
        // The texture's own pixels, scaled as a frame would scale them, without blending.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetTextureColorMod(source, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(source, 255);
        // Blending onto the cleared target would multiply the colours by their alpha now and again
        // when the copy is drawn: white at half alpha would be stored as grey and come out too
        // dark.
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        ok = SDL_RenderCopy(renderer_, source, nullptr, nullptr) == 0;
        SDL_SetTextureBlendMode(source, blend);
        SDL_SetRenderTarget(renderer_, previous);
        SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    }
    SDL_SetRenderDrawColor(renderer_, dr, dg, db, da);
    if (!ok) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    // The copy inherits the blend mode, so a copy of an opaque picture is also drawn without
    // blending.
    SDL_SetTextureBlendMode(copy, blend);
    SDL_SetTextureScaleMode(copy, SDL_ScaleModeLinear);
    return copy;
}

// Returns a copy with the tint already applied, or nullptr when there is none, leaving the caller
// to tint the draw itself. The first request for a colour is only noted and the second makes the
// copy, so a colour asked for once costs no texture.
SDL_Texture* SdlTextureCache::GetTinted(SDL_Texture* texture, const SDL_Color& tint) {
    auto base = byTexture_.find(texture);
    if (!tinting_ || base == byTexture_.end()) {
        return nullptr;
    }
    Entry& entry = *base->second;
    const std::uint32_t rgb =
        static_cast<std::uint32_t>(tint.r) << 16 | static_cast<std::uint32_t>(tint.g) << 8 | tint.b;
    for (const TintFound& found : entry.tints) {
        // The stored iterator may be followed only while the generation matches, since an eviction
        // in between could have removed the copy.
        if (found.rgb == rgb && found.generation == generation_) {
            Touch(found.copy);
            return found.copy->texture;
        }
    }
    auto remember = [&](EntryIt copy) {
        // Dropping outdated records along with the one being replaced keeps the list from growing
        // over time.
        std::erase_if(entry.tints, [&](const TintFound& f) {
            return f.rgb == rgb || f.generation != generation_;
        });
        entry.tints.push_back({rgb, copy, generation_});
    };
    // Exactly enough for the tilde, six hex digits and the terminating zero.
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "~%02x%02x%02x", tint.r, tint.g, tint.b);
    std::string key = entry.key + suffix;
    if (SDL_Texture* t = Cached(key)) {
        remember(entries_.find(key)->second);
        return t;
    }
    if (tintAsked_.insert(key).second) {
        if (tintAsked_.size() > kMostTintsAsked) {
            // The set of noted colours is bounded by starting over with just this one. Colours
            // forgotten this way have to be asked for twice again.
            tintAsked_.clear();
            tintAsked_.insert(std::move(key));
        }
        return nullptr;
    }
    int w = 0;
    int h = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0) {
        return nullptr;
    }
    SDL_Texture* tinted = MakeCopy(texture, w, h, tint);
    if (tinted == nullptr) {
        return nullptr;
    }
    // Once evicted, the copy must again be asked for twice before it is remade.
    tintAsked_.erase(key);
    std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    std::uint64_t generation = generation_;
    // The size is unchanged, so the base's inset holds for the copy too. The true flag marks it as
    // a copy, which Evict must not take for a raster.
    Add(Entry{key, entry.path, entry.height, tinted, bytes, true, entry.inset, {}});
    if (generation == generation_) {  // else `entry` may have been evicted
        remember(lru_.begin());
    }
    return tinted;
}

// The raster is chosen by w and h, while fw and fh are the exact size of the copy wanted. Until
// that copy exists the raster itself is returned, so the result may still need scaling.
SDL_Texture* SdlTextureCache::GetFitted(std::string_view assetPath, int w, int h, int fw, int fh) {
    Lookup* lookup = FindLookup(assetPath, w, h);
    if (lookup == nullptr) {
        return nullptr;
    }
    const Plan& plan = lookup->plan;
    // A lookup remembers one fitted size. Another size replaces its key and drops the remembered
    // texture, though the older copy stays in the cache under its own key.
    if (lookup->fw != fw || lookup->fh != fh) {
        lookup->fw = fw;
        lookup->fh = fh;
        lookup->fitKey = plan.key + '>' + std::to_string(fw) + 'x' + std::to_string(fh);
        lookup->fitted = {};
    }
    Found& found = lookup->fitted;
    if (Valid(found)) {
        return Use(found);
    }
    bool deferredBefore = deferred_;
    deferred_ = false;
    SDL_Texture* texture = Get(plan);
    bool standIn = deferred_;
    deferred_ = deferredBefore || standIn;
    if (texture == nullptr || standIn) {
        return texture;
    }
    if (!fitting_ || fw <= 0 || fh <= 0) {
        found = Settle(texture, plan.key);
        return texture;
    }
    int tw = 0;
    int th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    if (tw == fw && th == fh) {
        found = Settle(texture, plan.key);
        return texture;
    }
    const std::string& key = lookup->fitKey;
    if (SDL_Texture* t = Cached(key)) {
        found = Settle(t, plan.key, &key);
        return t;
    }
    // A copy is made only if the same size was also wanted in the frame before. A picture that
    // changes size on every frame thus keeps using its raster and leaves no trail of copies.
    if (fitAskedBefore_.count(key) == 0) {
        fitAsked_.insert(key);
        return texture;
    }
    SDL_Texture* fitted = MakeCopy(texture, fw, fh, SDL_Color{255, 255, 255, 255});
    if (fitted == nullptr) {
        return texture;
    }
    std::size_t bytes = static_cast<std::size_t>(fw) * static_cast<std::size_t>(fh) * 4;
    // Scaling with filtering blurs the edge of the opaque part by up to a pixel.
    int inset = OpaqueInset(texture);
    if (inset > 0) {
        // The larger scale gives the more cautious inset. Halving a picture with inset 5 gives
        // 2.5, rounded up to 3, plus 2 for the blurred edge: 5.
        float k = std::max(static_cast<float>(fw) / static_cast<float>(tw),
                           static_cast<float>(fh) / static_cast<float>(th));
        inset = static_cast<int>(std::ceil(static_cast<float>(inset) * k)) + 2;
        inset = 2 * inset < std::min(fw, fh) ? inset : -1;
    }
    Add(Entry{key, plan.path, plan.h, fitted, bytes, true, inset, {}});
    // Settled after Add, which may have evicted the raster. Settle then finds no entry and returns
    // an empty result, so nothing points at a removed one.
    found = Settle(fitted, plan.key, &key);
    return fitted;
}

SdlTextureCache::Lookup* SdlTextureCache::FindLookup(std::string_view assetPath, int w, int h) {
    // The probe key only views the caller's path, so a repeated request builds no string.
    if (auto it = lookups_.find(LookupKey{assetPath, w, h}); it != lookups_.end()) {
        Lookup& lookup = it->second->lookup;
        return lookup.plan.source->ok ? &lookup : nullptr;
    }
    auto plan = MakePlan(assetPath, w, h);
    if (!plan) {
        return nullptr;
    }
    if (lookups_.size() >= kMostLookups) {
        // All lookups go at once, so a Lookup pointer must not be kept across another call of this
        // method. The textures are not affected.
        lookups_.clear();
    }
    auto stored = std::make_unique<StoredLookup>();
    stored->path = std::string(assetPath);
    stored->lookup.plan = std::move(*plan);
    Lookup* lookup = &stored->lookup;
    // The key views the path inside the stored object. That object is on the heap, so the view and
    // the pointer taken above stay valid when its owner moves into the map.
    LookupKey key{stored->path, w, h};
    lookups_.emplace(key, std::move(stored));
    return lookup;
}

// Builds the remembered form of a result from current iterators and the current generation. An
// empty result is no error: the next request simply searches again.
SdlTextureCache::Found SdlTextureCache::Settle(SDL_Texture* texture, const std::string& rasterKey,
                                               const std::string* copyKey) {
    auto raster = entries_.find(rasterKey);
    if (raster == entries_.end()) {
        return {};
    }
    Found found{texture, raster->second, std::nullopt, generation_};
    if (copyKey != nullptr) {
        auto copy = entries_.find(*copyKey);
        if (copy == entries_.end()) {
            return {};
        }
        found.copy = copy->second;
    }
    return found;
}

SDL_Texture* SdlTextureCache::Use(const Found& found) {
    // The raster is refreshed along with its copy, as the remembered result refers to both and
    // evicting either would end it. The copy goes last and ends up at the front.
    Touch(found.raster);
    if (found.copy) {
        Touch(*found.copy);
    }
    return found.texture;
}

// Has a raster prepared in the background without returning it. Nothing is queued when the lookup
// already remembers a usable texture.
void SdlTextureCache::Request(std::string_view assetPath, int w, int h) {
    Lookup* lookup = FindLookup(assetPath, w, h);
    if (lookup != nullptr && !Valid(lookup->get) && !Valid(lookup->fitted)) {
        Request(lookup->plan);
    }
}

void SdlTextureCache::Request(const Plan& plan) {
    // The pool draws SVGs only; other pictures are decoded when first drawn. A raster that is
    // ready or under way is not queued twice.
    if (!plan.source->svg || entries_.count(plan.key) != 0 || pending_.count(plan.key) != 0) {
        return;
    }
    pending_[plan.key] = Pending{plan.path, plan.h};
    // The job reads the source's data through a pointer, so that string must not change or go away
    // before the worker is done.
    pool_->Submit({plan.key, &plan.source->data, plan.w, plan.h});
}

void SdlTextureCache::TakeFinished() {
    // Workers deliver surfaces only. The textures are made here, on the thread that uses the
    // renderer.
    for (SvgRasterPool::Done& done : pool_->TakeFinished()) {
        auto it = pending_.find(done.key);
        if (it == pending_.end()) {
            if (done.surface != nullptr) {
                SDL_FreeSurface(done.surface);  // made before a Clear
            }
            continue;
        }
        Plan plan;
        // The plan is rebuilt from what was noted when the job was queued; Insert does not need
        // the width. The source is null if it was marked as failed meanwhile, and the surface is
        // then freed here.
        plan.source = Load(it->second.path);
        plan.path = it->second.path;
        plan.key = done.key;
        plan.h = it->second.h;
        pending_.erase(it);
        if (plan.source != nullptr) {
            Insert(plan, done.surface);
        } else if (done.surface != nullptr) {
            SDL_FreeSurface(done.surface);
        }
    }
}

void SdlTextureCache::BeginFrame() {
    deferred_ = false;
    // Last frame's wishes become the ones GetFitted checks against. Calling this twice without
    // drawing in between would empty both sets and delay the fitted copies.
    fitAskedBefore_.swap(fitAsked_);
    fitAsked_.clear();
    TakeFinished();
}

void SdlTextureCache::Finish() {
    pool_->WaitAll();
    TakeFinished();
}

SDL_Texture* SdlTextureCache::Get(std::string_view assetPath, int w, int h) {
    Lookup* lookup = FindLookup(assetPath, w, h);
    if (lookup == nullptr) {
        return nullptr;
    }
    if (Valid(lookup->get)) {
        return Use(lookup->get);
    }
    bool deferredBefore = deferred_;
    deferred_ = false;
    SDL_Texture* texture = Get(lookup->plan);
    bool standIn = deferred_;
    deferred_ = deferredBefore || standIn;
    if (texture != nullptr && !standIn) {
        lookup->get = Settle(texture, lookup->plan.key);
    }
    return texture;
}

SDL_Texture* SdlTextureCache::Get(const Plan& plan) {
    if (SDL_Texture* t = Cached(plan.key)) {
        return t;
    }
    if (!plan.source->svg) {
        return Insert(plan, LoadPicture(plan.source->data, plan.w, plan.h));
    }
    if (async_) {
        if (SDL_Texture* nearest = Nearest(*plan.source, plan.h)) {
            Request(plan);
            deferred_ = true;
            return nearest;
        }
    }
    // Waiting for the worker's result avoids drawing the same raster twice. Its note is removed
    // here because TakeFinished will not see this job.
    if (pending_.count(plan.key) != 0) {
        SvgRasterPool::Done done = pool_->Wait(plan.key);
        pending_.erase(plan.key);
        return Insert(plan, done.surface);
    }
    return Insert(plan, SvgRasterPool::Rasterise(plan.source->data, plan.w, plan.h));
}

SDL_Texture* SdlTextureCache::Nearest(const Source& source, int height) {
    if (source.rasters.empty()) {
        return nullptr;
    }
    // The smallest raster at least as high, else the highest below.
    auto it = source.rasters.lower_bound(height);
    if (it == source.rasters.end()) {
        --it;
    }
    return Cached(it->second);
}

void SdlTextureCache::Touch(std::list<Entry>::iterator it) {
    if (it != lru_.begin()) {
        // Splicing relinks the node, so the iterators in both maps and in remembered results stay
        // valid.
        lru_.splice(lru_.begin(), lru_, it);
    }
}

void SdlTextureCache::Evict() {
    // Never evict the texture just made (it is at the front).
    while (bytes_ > budget_ && lru_.size() > 1) {
        Entry& last = lru_.back();
        // Remembered results may point at this entry, so they are dropped before its texture is
        // destroyed.
        Forget();
        bytes_ -= last.bytes;
        SDL_DestroyTexture(last.texture);
        ++destroyed_;
        byTexture_.erase(last.texture);
        auto source = sources_.find(last.path);
        // A copy carries the height of its raster but was never recorded there, so erasing by its
        // height would hide a raster that is still cached.
        if (!last.copy && source != sources_.end()) {
            source->second.rasters.erase(last.height);
        }
        // The key lives inside the list node, so the node is removed last.
        entries_.erase(last.key);
        lru_.pop_back();
    }
}

// Destroys the textures but keeps the sources with their file data, so pictures can be made again
// without reading the files.
void SdlTextureCache::Clear() {
    for (Entry& e : lru_) {
        SDL_DestroyTexture(e.texture);
    }
    destroyed_ += lru_.size();
    lru_.clear();
    byTexture_.clear();
    tintAsked_.clear();
    entries_.clear();
    // Jobs still running are not stopped. With their notes gone, TakeFinished frees their surfaces
    // when they arrive.
    pending_.clear();
    fitAsked_.clear();
    fitAskedBefore_.clear();
    for (auto& [path, source] : sources_) {
        source.rasters.clear();
    }
    bytes_ = 0;
    Forget();
}
