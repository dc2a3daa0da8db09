#pragma once

class DeploymentConfig;
class PreferenceStore;

// What the front-end scenes need from the program. Both outlive every scene.
struct FrontendServices {
    PreferenceStore* store = nullptr;
    // The privacy-policy address comes from here; without one the built-in default is used.
    const DeploymentConfig* deployment = nullptr;
};
