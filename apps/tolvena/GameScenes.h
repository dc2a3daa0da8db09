#pragma once

#include <filesystem>

#include "frontend/FrontendServices.h"

class AdConfig;
class AdService;
class Engine;
class PreferenceStore;
class RandomSource;
class DeploymentConfig;

// What the game's scenes are given when the program registers them; all of it outlives the
// engine.
struct GameServices {
    Engine& engine;
    PreferenceStore& store;
    std::filesystem::path dataDir;  // empty when no data folder could be made
    const DeploymentConfig& deployment;
    AdService& ads;
    const AdConfig& adConfig;
    RandomSource& random;
    bool settingsSetAside = false;  // the settings file was damaged and moved aside at start
    FrontendServices frontend{};    // filled by RegisterGameScenes; the menus keep its address
};

// Registers every scene of the game ("MainScene", "GameScene", ...) with the engine.
void RegisterGameScenes(GameServices& services);
