#pragma once

#include <string>

// An image loaded by asset path (e.g. "Images/Cards/10O"). Interned by the engine: one object
// per path for the life of the program, so objects hold a plain pointer and compare by address.
// `id` is a dense index that backends use to cache their texture.
struct Sprite {
    std::string path;
    int id = -1;
};
