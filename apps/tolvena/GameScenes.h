#pragma once

#include <filesystem>

class Engine;
class PreferenceStore;

// What the game's scenes are given when the program registers them.
struct GameServices {
    Engine& engine;
    PreferenceStore& store;
    std::filesystem::path dataDir;  // empty when no data folder could be made
};

// Registers every scene of the game ("MainScene", "GameScene", ...) with the engine.
void RegisterGameScenes(GameServices& services);
