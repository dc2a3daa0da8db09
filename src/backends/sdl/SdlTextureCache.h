#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "backends/sdl/AssetResolver.h"

struct SDL_Color;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
class SvgRasterPool;

// Textures of the game's images, made on first use and kept while they fit a byte budget
// (least recently used go first).
//
// SVG images are rasterised at the size they are drawn at, so cards stay crisp in any window;
// sizes are rounded up to a ladder of about 1/8 steps so a scale tween does not rasterise on
// every frame. Rasterising runs on worker threads: Request starts it early (the drawer asks for
// a whole frame first), Get waits for it. In the asynchronous mode (a window) a new size of an
// image that already has another size is drawn from the nearest one until its own is ready, so
// resizing the window never stalls a frame. PNG images (a user's deck) are never enlarged;
// one drawn at under 3/4 of its size gets a shrunken copy (halving steps, then a linear
// stretch), so a large picture does not shimmer. All textures use linear filtering. With a
// window's software renderer, opaque pictures (the cloth) are kept in the window's own pixel
// format, so copying them converts nothing.
class SdlTextureCache {
  public:
    struct Size {
        int w = 0;
        int h = 0;
    };

    SdlTextureCache(SDL_Renderer* renderer, const AssetResolver& resolver,
                    std::size_t byteBudget = 256u << 20);
    ~SdlTextureCache();
    SdlTextureCache(const SdlTextureCache&) = delete;
    SdlTextureCache& operator=(const SdlTextureCache&) = delete;

    // A texture for drawing the image at w x h pixels; nullptr when the image is missing or
    // broken (reported once in the log).
    SDL_Texture* Get(std::string_view assetPath, int w, int h);
    // Starts making the texture for w x h in the background.
    void Request(std::string_view assetPath, int w, int h);
    // The image's own size in design pixels (SVG width and height, PNG pixels).
    std::optional<Size> NaturalSize(std::string_view assetPath);

    // For a renderer that scales a texture on every copy (the software one): the texture for
    // w x h scaled once to exactly fw x fh pixels, so that drawing it is a plain copy. The copy
    // is made on the second frame in a row that asks for it, so a scale tween makes none; until
    // then, and while fitting is off, this is Get(assetPath, w, h).
    SDL_Texture* GetFitted(std::string_view assetPath, int w, int h, int fw, int fh);
    // On by default with the software renderer.
    void SetFitting(bool on) {
        fitting_ = on;
        Forget();
    }
    bool Fitting() const { return fitting_; }
    // For the software renderer, whose tinted copies take a slow path pixel by pixel: one of the
    // cache's textures with its colours multiplied by the tint's (alpha stays), made the second
    // time that tint of it is asked for, so a tint that recurs (a pulsing glow) is drawn as a
    // plain copy while a fade makes none; nullptr until then, or while tinting is off.
    SDL_Texture* GetTinted(SDL_Texture* texture, const SDL_Color& tint);
    // On by default with the software renderer.
    void SetTinting(bool on) { tinting_ = on; }

    void SetAsync(bool async) { async_ = async; }
    // Takes in the rasters finished since the last frame; clears Deferred.
    void BeginFrame();
    // Whether a Get since BeginFrame drew from another size than the one asked for.
    bool Deferred() const { return deferred_; }
    // Waits for every raster under way and takes them in.
    void Finish();

    void Clear();
    std::size_t Bytes() const { return bytes_; }
    std::size_t Count() const { return entries_.size(); }
    // How far inside every edge one of the cache's textures is wholly opaque, in its own
    // pixels; 0 for an opaque picture, -1 when unknown or when no opaque rectangle is left.
    int OpaqueInset(SDL_Texture* texture) const;
    // Textures destroyed so far (evicted or cleared).
    std::size_t Destroyed() const { return destroyed_; }

    // The raster size used for a requested size in pixels.
    static int Bucket(int pixels);

  private:
    struct Entry;
    using EntryIt = std::list<Entry>::iterator;
    // A tinted copy of an entry found before, valid while no texture has left the cache since.
    struct TintFound {
        std::uint32_t rgb = 0;
        EntryIt copy;
        std::uint64_t generation = 0;
    };
    struct Entry {
        std::string key;
        std::string path;
        int height = 0;
        SDL_Texture* texture = nullptr;
        std::size_t bytes = 0;
        bool copy = false;  // a scaled or tinted copy, not one of the image's rasters
        int inset = -1;     // see OpaqueInset
        std::vector<TintFound> tints;
    };
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    struct Source {
        bool svg = false;
        bool ok = false;
        std::string data;  // file contents
        Size natural;
        std::map<int, std::string> rasters;  // raster height -> cache key
    };
    struct Plan {
        Source* source = nullptr;
        std::string path;
        std::string key;
        int w = 0;
        int h = 0;
    };
    // What a lookup of an image at a drawn size found last time: its plan, and the texture it
    // settled on while no texture has left the cache since (`generation`), so that a frame
    // drawn again builds no keys and searches no maps by text. Stand-ins and copies still
    // waiting for their second frame are never kept.
    struct Found {
        SDL_Texture* texture = nullptr;
        EntryIt raster;
        std::optional<EntryIt> copy;
        std::uint64_t generation = 0;
    };
    struct Lookup {
        Plan plan;
        Found get;
        int fw = -1;  // the fitted size last asked for, its key and what it found
        int fh = -1;
        std::string fitKey;
        Found fitted;
    };
    struct LookupKey {
        std::string_view path;  // into the map's own key for stored lookups
        int w = 0;
        int h = 0;
        bool operator==(const LookupKey&) const = default;
    };
    struct LookupHash {
        std::size_t operator()(const LookupKey& k) const {
            std::size_t h = std::hash<std::string_view>{}(k.path);
            return h ^ (static_cast<std::size_t>(k.w) * 0x9e3779b97f4a7c15ull) ^
                   (static_cast<std::size_t>(k.h) << 20);
        }
    };
    struct StoredLookup {
        std::string path;
        Lookup lookup;
    };
    struct Pending {
        std::string path;
        int h = 0;
    };

    // Pictures larger than this on a side are refused.
    static constexpr std::uint32_t kMaxSide = 8192;

    Source* Load(std::string_view assetPath);
    static bool ReadSource(const std::filesystem::path& file, Source& source);
    std::optional<Plan> MakePlan(std::string_view assetPath, int w, int h);
    // The memoised lookup of the image at w x h; nullptr when the image is missing or broken.
    Lookup* FindLookup(std::string_view assetPath, int w, int h);
    bool Valid(const Found& found) const {
        return found.texture != nullptr && found.generation == generation_;
    }
    SDL_Texture* Use(const Found& found);
    Found Settle(SDL_Texture* texture, const std::string& rasterKey,
                 const std::string* copyKey = nullptr);
    // A texture leaves the cache (or a source breaks): what lookups found is not trusted again.
    void Forget() { ++generation_; }
    SDL_Texture* Get(const Plan& plan);
    void Request(const Plan& plan);
    SDL_Texture* Insert(const Plan& plan, SDL_Surface* surface);
    // The source's pixels scaled to w x h, their colours multiplied by the tint's, in a new
    // texture.
    SDL_Texture* MakeCopy(SDL_Texture* source, int w, int h, const SDL_Color& tint);
    void Add(Entry entry);
    SDL_Texture* Cached(const std::string& key);
    SDL_Texture* Nearest(const Source& source, int height);
    void TakeFinished();
    void Touch(std::list<Entry>::iterator it);
    void Evict();

    SDL_Renderer* renderer_;
    const AssetResolver& resolver_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    bool async_ = false;
    bool deferred_ = false;
    bool fitting_ = false;
    bool tinting_ = false;
    std::uint32_t native_ = 0;  // the window's pixel format (software renderer), or unknown
    std::size_t destroyed_ = 0;
    // Fitted copies asked for in this frame and in the one before.
    std::unordered_set<std::string> fitAsked_;
    std::unordered_set<std::string> fitAskedBefore_;
    std::list<Entry> lru_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> entries_;
    std::unordered_map<std::string, Source, StringHash, std::equal_to<>> sources_;
    // Lookups by image and drawn size; cleared when it grows past kMostLookups (a long scale
    // tween asks for many sizes).
    std::unordered_map<LookupKey, std::unique_ptr<StoredLookup>, LookupHash> lookups_;
    static constexpr std::size_t kMostLookups = 4096;
    std::uint64_t generation_ = 1;
    std::unordered_map<const SDL_Texture*, std::list<Entry>::iterator> byTexture_;
    // Tinted copies asked for once; cleared when it grows past kMostTintsAsked.
    std::unordered_set<std::string> tintAsked_;
    static constexpr std::size_t kMostTintsAsked = 1024;
    std::unordered_map<std::string, Pending> pending_;
    std::unique_ptr<SvgRasterPool> pool_;
};
