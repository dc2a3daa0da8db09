#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Command line of the game program. Parse never exits or prints: it returns what was asked
// for, or an error text that the caller prints (exit status 2).
struct GameOptions {
    std::string scene = "MainScene";
    std::string dataDir;  // empty: the default data folder
    int windowWidth = 1136;
    int windowHeight = 640;
    bool windowSizeGiven = false;
    bool fullscreen = false;
    std::string screenshotFile;  // empty: no screenshot
    int frames = 0;              // 0: run until the window closes
    bool deckPreview = false;
    int deckSize = 48;
    int jokers = 2;
    // --lang: the language to play in; written to the settings as the player's choice.
    std::string lang;  // empty, "es" or "en"
    // --server: the online server for this run, over the deployment settings.
    std::string serverHost;  // empty: the configured server
    std::optional<int> serverPort;
    // --tap: a left click at a window point (from the top-left corner), pressed in frame
    // `frame` and released in the next; for scripted runs and screenshots.
    struct Tap {
        int frame = 0;
        int x = 0;
        int y = 0;
    };
    std::vector<Tap> taps;
    bool help = false;
    bool version = false;

    struct Result;
    // `args` excludes the program name.
    static Result Parse(const std::vector<std::string_view>& args);
    static std::string HelpText(std::string_view program);
};

struct GameOptions::Result {
    GameOptions options;
    std::optional<std::string> error;  // set when the command line is wrong
};
