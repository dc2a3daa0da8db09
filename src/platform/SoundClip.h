#pragma once

#include <string>

// A sound loaded by asset path, interned like Sprite.
struct SoundClip {
    std::string path;
    int id = -1;
};
