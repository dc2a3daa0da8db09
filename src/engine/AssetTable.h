#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/SoundClip.h"
#include "platform/Sprite.h"

// Interns sprites and sounds by asset path for the life of the engine: one object per path,
// with stable addresses and dense ids.
class AssetTable {
  public:
    const Sprite* GetSprite(std::string_view path);
    const SoundClip* GetSound(std::string_view path);
    int SpriteCount() const { return static_cast<int>(sprites_.size()); }
    int SoundCount() const { return static_cast<int>(sounds_.size()); }
    const Sprite& SpriteAt(int id) const { return sprites_[static_cast<std::size_t>(id)]; }
    const SoundClip& SoundAt(int id) const { return sounds_[static_cast<std::size_t>(id)]; }

  private:
    std::deque<Sprite> sprites_;
    std::deque<SoundClip> sounds_;
    std::unordered_map<std::string, int> spriteIds_;
    std::unordered_map<std::string, int> soundIds_;
};
