#include "GameScenes.h"

#include "engine/Engine.h"
#include "frontend/FrontendScenes.h"
#include "match/GameScene.h"

void RegisterGameScenes(GameServices& services) {
    SceneController::Services match;
    match.store = &services.store;
    match.ads = &services.ads;
    match.adConfig = &services.adConfig;
    match.random = &services.random;
    RegisterGameScene(services.engine.Registry(), match);

    services.frontend.store = &services.store;
    services.frontend.deployment = &services.deployment;
    RegisterFrontendScenes(services.engine.Registry(), services.frontend);
}
