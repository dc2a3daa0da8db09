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

  private:
    std::deque<Sprite> sprites_;
    std::deque<SoundClip> sounds_;
    std::unordered_map<std::string, int> spriteIds_;
    std::unordered_map<std::string, int> soundIds_;
};
