#include "GameScenes.h"

#include "engine/Engine.h"

void RegisterGameScenes(GameServices& services) {
    // The game's scenes register here as they are built.
    (void)services;
}
