/*
 * Turns UTF-8 text into white textures and measures text without drawing it. Both ways go through
 * Font, which opens a face once per pixel height and keeps it open until destruction. Finished
 * textures sit in a list with the latest used at the front, and a hash map holds iterators into
 * that list. Render adds their sizes to a running total, and Evict trims the back of the list when
 * it passes the budget. Returned textures stay owned here, so a later Render may destroy them.
 */
#include "backends/sdl/SdlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/Log.h"

namespace fs = std::filesystem;

namespace {

// Font and Render clamp to this range, so a height of 2 shares the font and cached texture of
// height 4.
constexpr int kMinPixels = 4;
constexpr int kMaxPixels = 400;

}  // namespace

fs::path SdlText::FindFont(std::string_view fileName) {
    std::vector<fs::path> dirs;
    if (const char* env = std::getenv("TOLVENA_FONT_DIR"); env != nullptr && *env != '\0') {
        dirs.emplace_back(env);
    }
    dirs.emplace_back("/usr/share/fonts/truetype/dejavu");
    dirs.emplace_back("/usr/share/fonts/dejavu");
    dirs.emplace_back("/usr/share/fonts/TTF");
    dirs.emplace_back("/usr/local/share/fonts");
    for (const fs::path& dir : dirs) {
        fs::path candidate = dir / std::string(fileName);
        std::error_code ec;
        // The error_code overload makes a missing or unreadable folder count as no match instead
        // of throwing.
        if (fs::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return {};
}

SdlText::SdlText(SDL_Renderer* renderer, std::size_t byteBudget)
    : renderer_(renderer), budget_(byteBudget) {
    regularPath_ = FindFont("DejaVuSans.ttf").string();
    boldPath_ = FindFont("DejaVuSans-Bold.ttf").string();
    if (boldPath_.empty()) {
        // Bold text then uses the regular file, though Font still opens it separately because its
        // key holds the face, not the path.
        boldPath_ = regularPath_;
    }
    if (regularPath_.empty()) {
        Log::Error("DejaVuSans.ttf not found (install fonts-dejavu-core); texts are not drawn");
    }
}

SdlText::~SdlText() {
    for (Entry& e : lru_) {
        SDL_DestroyTexture(e.rendered.texture);
    }
    for (auto& [key, font] : fonts_) {
        TTF_CloseFont(font);
    }
}

TTF_Font* SdlText::Font(int pixels, Face face) const {
    if (regularPath_.empty()) {
        return nullptr;
    }
    pixels = std::clamp(pixels, kMinPixels, kMaxPixels);
    auto key = std::make_pair(pixels, static_cast<int>(face));
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        return it->second;
    }
    const std::string& path = face == Face::Bold ? boldPath_ : regularPath_;
    // The label size is the font's line height; DejaVu's ascent+descent is about 1.16 em.
    int pointSize = std::max(1, static_cast<int>(static_cast<float>(pixels) / 1.164f + 0.5f));
    TTF_Font* font = TTF_OpenFont(path.c_str(), pointSize);
    // A failed open is not remembered, so the next call tries and logs again.
    if (font == nullptr) {
        Log::Error("cannot open font " + path + ": " + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts_[key] = font;
    return font;
}

Vec2 SdlText::Measure(std::string_view text, float pixels, Face face) const {
    int px = static_cast<int>(pixels + 0.5f);
    TTF_Font* font = Font(px, face);
    if (font == nullptr) {
        // An estimate for layout without a font: 0.55 of the height per byte, so a multi-byte
        // character counts more than once.
        return {0.55f * pixels * static_cast<float>(text.size()), pixels};
    }
    int widest = 0;
    int lines = 0;
    std::size_t start = 0;
    // The comparison includes the end, so an empty text is one line and "a\n" is two.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string line(text.substr(start, end - start));
        int w = 0;
        int h = 0;
        if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) {
            widest = std::max(widest, w);
        }
        ++lines;
        start = end + 1;
    }
    // The font exists only at whole, clamped heights, so the result is scaled back: 20.4 is
    // measured at 20 and multiplied by 1.02.
    float scale = pixels / static_cast<float>(std::clamp(px, kMinPixels, kMaxPixels));
    return {
        static_cast<float>(widest) * scale,
        static_cast<float>(TTF_FontLineSkip(font) * (lines - 1) + TTF_FontHeight(font)) * scale};
}

SdlText::Rendered SdlText::Render(std::string_view text, int pixels, Face face,
                                  TextAlignment align) {
    if (text.empty()) {
        return {};
    }
    pixels = std::clamp(pixels, kMinPixels, kMaxPixels);
    Key key{pixels, static_cast<int>(face), static_cast<int>(align), text};
    if (auto it = entries_.find(key); it != entries_.end()) {
        // Splicing moves the node without invalidating the iterators held in entries_.
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->rendered;
    }
    TTF_Font* font = Font(pixels, face);
    if (font == nullptr) {
        return {};
    }
    std::string copy(text);
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = nullptr;
    if (copy.find('\n') != std::string::npos) {
        int wrapAlign = align == TextAlignment::Left    ? TTF_WRAPPED_ALIGN_LEFT
                        : align == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                        : TTF_WRAPPED_ALIGN_CENTER;
        // Alignment is a state of the shared font, so it is set before every wrapped rendering.
        // Wrap width 0 breaks only at newlines.
        TTF_SetFontWrappedAlign(font, wrapAlign);
        surface = TTF_RenderUTF8_Blended_Wrapped(font, copy.c_str(), white, 0);
    } else {
        surface = TTF_RenderUTF8_Blended(font, copy.c_str(), white);
    }
    if (surface == nullptr) {
        Log::Warning(std::string("cannot render a text: ") + TTF_GetError());
        return {};
    }
    Rendered r;
    r.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    r.w = surface->w;
    r.h = surface->h;
    std::size_t bytes = static_cast<std::size_t>(surface->w) * surface->h * 4;
    SDL_FreeSurface(surface);
    if (r.texture == nullptr) {
        return {};
    }
    SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(r.texture, SDL_ScaleModeLinear);
    lru_.push_front(Entry{std::move(copy), key, r, bytes});
    Entry& entry = lru_.front();
    // The key still views the caller's text here. It is pointed at the entry's own string only
    // once that string has its final place in the list, as moving a short string moves its
    // characters too.
    entry.key.text = entry.text;
    entries_[entry.key] = lru_.begin();
    bytes_ += bytes;
    Evict();
    return r;
}

void SdlText::Evict() {
    while (bytes_ > budget_ && lru_.size() > 1) {
        Entry& last = lru_.back();
        bytes_ -= last.bytes;
        SDL_DestroyTexture(last.rendered.texture);
        ++destroyed_;
        // The map entry goes first, because its key views the text that pop_back frees.
        entries_.erase(last.key);
        lru_.pop_back();
    }
}
