#pragma once

#include <string>
#include <string_view>

class Card;

// Sizes of the game and the layout of the table, in design pixels of the 1136 x 640 reference
// screen (origin bottom left, y up).
class Constants {
  public:
    // A point in world units: the reference screen's centre is the origin, 100 design pixels
    // make one unit.
    struct Coord {
        float x = 0.0f;
        float y = 0.0f;
    };

    static constexpr int NUM_CARDS = 108;
    static constexpr int HANDSIZE = 7;
    static constexpr int CARD_WIDTH = 123;
    static constexpr int CARD_HEIGHT = 186;
    static constexpr int SCREEN_SIZEX = 1136;
    static constexpr int SCREEN_SIZEY = 640;
    static constexpr int numSuits = 5;
    static constexpr int DECK_POSX = 70;
    static constexpr int DECK_POSY = SCREEN_SIZEY / 2;
    static constexpr int PLAYER_HAND_POSX = 200;
    static constexpr int PLAYER_HAND_POSY = CARD_HEIGHT / 2;
    static constexpr int MACHINE_HAND_POSY = SCREEN_SIZEY - CARD_HEIGHT / 2;

    static constexpr int BUTTON_SIZEX = 150;
    static constexpr int BUTTON_SIZEY = 66;
    static constexpr int DeckWidth = 87;
    static constexpr int DeckHeight = 115;
    static constexpr float usedCardsPosX = 184.5f;
    static constexpr int CARDS_TABLE_POSX = 185;
    static constexpr int CARDS_TABLE_POSY = 0;
    static constexpr int MACHINE_HAND_POSX = 200;
    static constexpr int playerDeckPosX = 35;
    static constexpr int playerDeckPosY = 454;
    static constexpr int playerStatsPosX = 15;
    static constexpr int playerStatsPosY = 565;
    static constexpr int machineDeckPosX = 1008;
    static constexpr int machineDeckPosY = 0;
    static constexpr int machineStatsPosX = 1150;
    static constexpr int machineStatsPosY = 50;
    static constexpr int markDeckWidth = 85;
    static constexpr int markDeckHeight = 205;
    static constexpr int ColumPlayerPosX = 300;
    static constexpr int ColumPlayerPosY = 90;
    static constexpr int ColumCpuPosX = 500;
    static constexpr int ColumCpuPosY = 90;
    static constexpr int trophyWidth = 121;
    static constexpr int trophyHeight = 199;
    static constexpr float cardPlayerPosY = 268.0f;
    static constexpr int statsPosX = 229;
    static constexpr int statsPosY = 114;
    // Card-back texture; the card template supplies the back, so this stays empty.
    static constexpr std::string_view cardBack{};

    // Design pixels to world units.
    static Coord ChangeCoord(float x, float y);

    // Suit index: "O" 0, "C" 1, "E" 2, "B" 3, anything else (the jokers' "J") 4.
    static int GetIndexSuit(std::string_view suit);
    static int GetIndexSuit(const Card& card);
    static int GetIndexSuit(const Card* card);
};
