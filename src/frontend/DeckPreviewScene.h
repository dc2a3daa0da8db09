#pragma once

#include <string>

class Scene;

// A scene that lays every face of a deck and the card back out on the felt, so a player can
// check the built-in deck or a deck of his own (tolvena --deck-preview). Escape quits.
struct DeckPreviewOptions {
    int deckSize = 48;  // 40 or 48
    int typeJoker = 2;  // 0 none, 1 the ace of oros, 2 two extra jokers
    std::string lang = "en";
    int customFaces = 0;  // faces the player's deck folder replaces
};

class DeckPreviewScene {
  public:
    static constexpr const char* kName = "DeckPreview";
    static void Build(Scene& scene, const DeckPreviewOptions& options);
    // Name of the card object that shows an image ("card 10O", "card Back").
    static std::string ObjectName(const std::string& imageName);
};
