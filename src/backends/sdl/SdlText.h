#pragma once

#include <cstddef>
#include <filesystem>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/TextLabel.h"
#include "platform/Vec.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

// Texts drawn with SDL_ttf and the DejaVu fonts: fonts are opened per pixel size, rendered
// texts are kept as white textures (tinted when drawn) while they fit a byte budget.
class SdlText {
  public:
    enum class Face { Regular = 0, Bold = 1 };

    struct Rendered {
        SDL_Texture* texture = nullptr;  // nullptr: nothing to draw
        int w = 0;
        int h = 0;
    };

    explicit SdlText(SDL_Renderer* renderer, std::size_t byteBudget = 64u << 20);
    ~SdlText();
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    // False when no font file was found (texts are then not drawn).
    bool HasFonts() const { return !regularPath_.empty(); }

    // The text at a font height of `pixels`; lines break at '\n' and align as asked.
    Rendered Render(std::string_view text, int pixels, Face face, TextAlignment align);
    // Width and height of the text at that font height, in pixels.
    Vec2 Measure(std::string_view text, float pixels, Face face) const;
    // Textures destroyed so far (evicted).
    std::size_t Destroyed() const { return destroyed_; }

    // Folders searched for DejaVuSans.ttf, in order.
    static std::filesystem::path FindFont(std::string_view fileName);

  private:
    TTF_Font* Font(int pixels, Face face) const;
    void Evict();

    // A rendered text is found by its font height, face, alignment and text, without building
    // a key (labels are looked up on every drawn frame).
    struct Key {
        int pixels = 0;
        int face = 0;
        int align = 0;
        std::string_view text;  // into the entry's own copy for stored keys
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::size_t h = std::hash<std::string_view>{}(k.text);
            return h ^ (static_cast<std::size_t>(k.pixels) << 8 |
                        static_cast<std::size_t>(k.face) << 4 | static_cast<std::size_t>(k.align));
        }
    };
    struct Entry {
        std::string text;
        Key key;  // views `text`
        Rendered rendered;
        std::size_t bytes = 0;
    };

    SDL_Renderer* renderer_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::size_t destroyed_ = 0;
    std::string regularPath_;
    std::string boldPath_;
    mutable std::map<std::pair<int, int>, TTF_Font*> fonts_;
    std::list<Entry> lru_;
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> entries_;
};
