/*
 * Hands the program's long-lived services to the match, online and menu scenes and registers all
 * three groups with the engine; mostly pointers are passed, so the services must outlive the
 * scenes.
 */
#include "GameScenes.h"

#include "backends/enet/EnetClientEndpoint.h"
#include "engine/Engine.h"
#include "frontend/FrontendScenes.h"
#include "match/GameScene.h"
#include "online/MultiplayerScene.h"

void RegisterGameScenes(GameServices& services) {
    SceneController::Services match;
    match.store = &services.store;
    match.ads = &services.ads;
    match.adConfig = &services.adConfig;
    match.random = &services.random;
    RegisterGameScene(services.engine.Registry(), match);

    GameClient::Services online;
    online.store = &services.store;
    online.ads = &services.ads;
    online.deployment = &services.deployment;
    online.random = &services.random;
    // A factory rather than an endpoint, so the online client creates its connection itself and
    // does not depend on the transport's type.
    online.makeEndpoint = [] { return std::make_unique<EnetClientEndpoint>(); };
    online.dataFolder = services.dataDir;
    online.identityFolder = services.dataDir;
    RegisterMultiplayerScene(services.engine.Registry(), online);

    services.frontend.store = &services.store;
    services.frontend.deployment = &services.deployment;
    services.frontend.settingsSetAside = &services.settingsSetAside;
    RegisterFrontendScenes(services.engine.Registry(), services.frontend);
}
