#pragma once

class DeploymentConfig;
class PreferenceStore;

// What the front-end scenes need from the program. Both outlive every scene.
struct FrontendServices {
    PreferenceStore* store = nullptr;
    // The privacy-policy address comes from here; without one the built-in default is used.
    const DeploymentConfig* deployment = nullptr;
    // Set by the program when a damaged settings file was moved aside at start; the main menu
    // says so once and clears it.
    bool* settingsSetAside = nullptr;
};
