#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "backends/sdl/AssetResolver.h"

struct SDL_Renderer;
struct SDL_Texture;

// Textures of the game's images, made on first use and kept while they fit a byte budget
// (least recently used go first).
//
// SVG images are rasterised at the size they are drawn at, so cards stay crisp in any window;
// sizes are rounded up to a ladder of about 1/8 steps so a scale tween does not rasterise on
// every frame. PNG images (a user's deck) are loaded once at their own size. All textures use
// linear filtering.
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
    // The image's own size in design pixels (SVG width and height, PNG pixels).
    std::optional<Size> NaturalSize(std::string_view assetPath);

    // Rasterising is slow (milliseconds per card): within one frame, once `seconds` have been
    // spent, a missing size is drawn from the nearest size already made and made in a later
    // frame, so a window resize never stalls. 0 (the default) means no limit.
    void SetFrameBudget(double seconds) { budget_seconds_ = seconds; }
    // Starts a frame's budget.
    void BeginFrame() {
        spent_ = 0.0;
        deferred_ = false;
    }
    // Whether a Get of this frame drew from another size than the one asked for.
    bool Deferred() const { return deferred_; }

    void Clear();
    std::size_t Bytes() const { return bytes_; }
    std::size_t Count() const { return entries_.size(); }

    // The raster size used for a requested size in pixels.
    static int Bucket(int pixels);

  private:
    struct Entry {
        std::string key;
        std::string path;
        int height = 0;
        SDL_Texture* texture = nullptr;
        std::size_t bytes = 0;
    };
    struct Source {
        bool svg = false;
        bool ok = false;
        std::string data;  // file contents
        Size natural;
        std::map<int, std::string> rasters;  // raster height -> cache key
    };

    const Source* Load(std::string_view assetPath);
    SDL_Texture* Rasterise(const Source& source, int w, int h, std::size_t& bytes);
    void Touch(std::list<Entry>::iterator it);
    void Evict();

    SDL_Renderer* renderer_;
    const AssetResolver& resolver_;
    SDL_Texture* Nearest(const Source& source, int height);

    std::size_t budget_;
    std::size_t bytes_ = 0;
    double budget_seconds_ = 0.0;
    double spent_ = 0.0;
    bool deferred_ = false;
    std::list<Entry> lru_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> entries_;
    std::unordered_map<std::string, Source> sources_;
};
