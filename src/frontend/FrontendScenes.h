#pragma once

#include "frontend/FrontendServices.h"

class SceneRegistry;
class Scene;

// Registers "MainScene", "OptionsScene", "RulesScene" and "StatisticsScene" with the engine's
// registry. The services must outlive every scene the registry builds.
void RegisterFrontendScenes(SceneRegistry& registry, const FrontendServices& services);

// The builders, for programs and tests that register scenes one by one.
void BuildMainScene(Scene& scene, const FrontendServices& services);
void BuildOptionsScene(Scene& scene, const FrontendServices& services);
void BuildRulesScene(Scene& scene, const FrontendServices& services);
void BuildStatisticsScene(Scene& scene, const FrontendServices& services);
