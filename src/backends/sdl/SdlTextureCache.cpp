#include "backends/sdl/SdlTextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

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
    std::string needle = " " + std::string(name) + "=\"";
    std::size_t at = tag.find(needle);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view value = tag.substr(at + needle.size());
    float out = 0;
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

}  // namespace

SdlTextureCache::SdlTextureCache(SDL_Renderer* renderer, const AssetResolver& resolver,
                                 std::size_t byteBudget)
    : renderer_(renderer), resolver_(resolver), budget_(byteBudget) {}

SdlTextureCache::~SdlTextureCache() {
    Clear();
}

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

const SdlTextureCache::Source* SdlTextureCache::Load(std::string_view assetPath) {
    std::string key(assetPath);
    if (auto it = sources_.find(key); it != sources_.end()) {
        return it->second.ok ? &it->second : nullptr;
    }
    Source& source = sources_[key];
    auto file = resolver_.ResolveImage(assetPath);
    if (!file) {
        Log::Warning("image not found: " + key);
        return nullptr;
    }
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    source.data = bytes.str();
    source.svg = EndsWith(file->string(), ".svg");
    if (source.svg) {
        auto w = SvgAttribute(source.data, "width");
        auto h = SvgAttribute(source.data, "height");
        if (!w || !h) {
            Log::Warning("SVG without a width and height: " + file->string());
            return nullptr;
        }
        source.natural = {static_cast<int>(*w + 0.5f), static_cast<int>(*h + 0.5f)};
    } else {
        SDL_RWops* rw =
            SDL_RWFromConstMem(source.data.data(), static_cast<int>(source.data.size()));
        SDL_Surface* surface = rw != nullptr ? IMG_Load_RW(rw, 1) : nullptr;
        if (surface == nullptr) {
            Log::Warning("cannot read image " + file->string() + ": " + IMG_GetError());
            return nullptr;
        }
        source.natural = {surface->w, surface->h};
        SDL_FreeSurface(surface);
    }
    source.ok = true;
    return &source;
}

std::optional<SdlTextureCache::Size> SdlTextureCache::NaturalSize(std::string_view assetPath) {
    const Source* source = Load(assetPath);
    if (source == nullptr) {
        return std::nullopt;
    }
    return source->natural;
}

SDL_Texture* SdlTextureCache::Rasterise(const Source& source, int w, int h, std::size_t& bytes) {
    SDL_RWops* rw = SDL_RWFromConstMem(source.data.data(), static_cast<int>(source.data.size()));
    if (rw == nullptr) {
        return nullptr;
    }
    SDL_Surface* surface = source.svg ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
    if (surface == nullptr) {
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    bytes = static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) * 4;
    SDL_FreeSurface(surface);
    if (texture != nullptr) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    return texture;
}

SDL_Texture* SdlTextureCache::Get(std::string_view assetPath, int w, int h) {
    const Source* source = Load(assetPath);
    if (source == nullptr || w <= 0 || h <= 0) {
        return nullptr;
    }
    int rw = 0;
    int rh = 0;
    if (source->svg) {
        // Keep the image's shape: the larger of the two requested scales sets the raster size,
        // so a stretched draw never magnifies the raster.
        float sx = static_cast<float>(w) / static_cast<float>(source->natural.w);
        float sy = static_cast<float>(h) / static_cast<float>(source->natural.h);
        float s = std::max(sx, sy);
        int bh = Bucket(static_cast<int>(source->natural.h * s + 0.999f));
        rh = std::min(bh, 8192);
        rw = std::max(1, static_cast<int>(static_cast<float>(rh) * source->natural.w /
                                              static_cast<float>(source->natural.h) +
                                          0.5f));
    }
    std::string key(assetPath);
    key += '@';
    key += std::to_string(rw);
    key += 'x';
    key += std::to_string(rh);
    if (auto it = entries_.find(key); it != entries_.end()) {
        Touch(it->second);
        return it->second->texture;
    }
    if (budget_seconds_ > 0.0 && spent_ >= budget_seconds_) {
        if (SDL_Texture* nearest = Nearest(*source, rh)) {
            deferred_ = true;
            return nearest;
        }
    }
    Uint64 start = SDL_GetPerformanceCounter();
    std::size_t bytes = 0;
    SDL_Texture* texture = Rasterise(*source, rw, rh, bytes);
    spent_ += static_cast<double>(SDL_GetPerformanceCounter() - start) /
              static_cast<double>(SDL_GetPerformanceFrequency());
    if (texture == nullptr) {
        Log::Warning("cannot draw image " + key + ": " + SDL_GetError());
        sources_[std::string(assetPath)].ok = false;
        return nullptr;
    }
    lru_.push_front(Entry{key, std::string(assetPath), rh, texture, bytes});
    entries_[key] = lru_.begin();
    sources_[std::string(assetPath)].rasters[rh] = key;
    bytes_ += bytes;
    Evict();
    return texture;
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
    auto entry = entries_.find(it->second);
    if (entry == entries_.end()) {
        return nullptr;
    }
    Touch(entry->second);
    return entry->second->texture;
}

void SdlTextureCache::Touch(std::list<Entry>::iterator it) {
    if (it != lru_.begin()) {
        lru_.splice(lru_.begin(), lru_, it);
    }
}

void SdlTextureCache::Evict() {
    // Never evict the texture just made (it is at the front).
    while (bytes_ > budget_ && lru_.size() > 1) {
        Entry& last = lru_.back();
        bytes_ -= last.bytes;
        SDL_DestroyTexture(last.texture);
        if (auto source = sources_.find(last.path); source != sources_.end()) {
            source->second.rasters.erase(last.height);
        }
        entries_.erase(last.key);
        lru_.pop_back();
    }
}

void SdlTextureCache::Clear() {
    for (Entry& e : lru_) {
        SDL_DestroyTexture(e.texture);
    }
    lru_.clear();
    entries_.clear();
    for (auto& [path, source] : sources_) {
        source.rasters.clear();
    }
    bytes_ = 0;
}
