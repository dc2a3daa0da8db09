#pragma once

#include "match/SceneController.h"

class Scene;
class SceneRegistry;

// The "GameScene": the table of the match against the computer, built in code. The game program
// calls RegisterGameScene once with the services the match uses (they must outlive the engine);
// tests and the simulator may build the scene directly with BuildGameScene.
void RegisterGameScene(SceneRegistry& registry, SceneController::Services services);
SceneController& BuildGameScene(Scene& scene, SceneController::Services services);
