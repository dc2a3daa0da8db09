#include "GameScenes.h"

#include "engine/Engine.h"
#include "match/GameScene.h"

void RegisterGameScenes(GameServices& services) {
    SceneController::Services match;
    match.store = &services.store;
    match.ads = &services.ads;
    match.adConfig = &services.adConfig;
    match.random = &services.random;
    RegisterGameScene(services.engine.Registry(), match);
}
