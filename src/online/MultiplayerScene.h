#pragma once

#include "online/GameClient.h"

class Scene;
class SceneRegistry;

// The "MultiplayerScene": the online table, built in code. The game program calls
// RegisterMultiplayerScene once with the services the online match uses (they must outlive the
// engine); tests and the bots may build the scene directly with BuildMultiplayerScene.
void RegisterMultiplayerScene(SceneRegistry& registry, GameClient::Services services);
GameClient& BuildMultiplayerScene(Scene& scene, GameClient::Services services);
