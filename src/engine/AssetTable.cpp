/*
 * Finds an asset by its path or appends a new one on first request. A deque keeps its elements in
 * place when it grows at the end, so returned pointers stay valid.
 */
#include "engine/AssetTable.h"

const Sprite* AssetTable::GetSprite(std::string_view path) {
    std::string key(path);
    auto it = spriteIds_.find(key);
    if (it != spriteIds_.end()) {
        return &sprites_[static_cast<std::size_t>(it->second)];
    }
    // Taken before the push, so the id equals the element's index: the first path gets 0.
    int id = static_cast<int>(sprites_.size());
    sprites_.push_back(Sprite{key, id});
    spriteIds_.emplace(std::move(key), id);
    return &sprites_.back();
}

const SoundClip* AssetTable::GetSound(std::string_view path) {
    std::string key(path);
    auto it = soundIds_.find(key);
    if (it != soundIds_.end()) {
        return &sounds_[static_cast<std::size_t>(it->second)];
    }
    int id = static_cast<int>(sounds_.size());
    sounds_.push_back(SoundClip{key, id});
    soundIds_.emplace(std::move(key), id);
    return &sounds_.back();
}
