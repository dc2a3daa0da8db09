#pragma once

#include <array>
#include <string>
#include <vector>

// One cell of the CPU's knowledge grid: what it knows about one card identity.
class CardInfo {
  public:
    static constexpr float kUnseenProbability = 1.0f / 52.0f;
    static constexpr float kSightingStep = 1.0f / 104.0f;
    static constexpr float kSeenFloor = 0.009f;
    static constexpr float kInHandBonus = 0.5f;

    CardInfo() = default;
    CardInfo(std::string cardID, std::string suit, int value);

    std::string cardID;
    std::string suit;
    int value = 0;
    int points = 0;  // min(column, 10); informative only
    // Above 0 while the card can still turn up; raised by kInHandBonus for a card in the hand.
    float probability = kUnseenProbability;
    // For a hand card: size of the largest group holding it; 1 for a possible almost-combination
    // only; 0 otherwise. Cells of cards not in the hand keep their last value.
    int combType = 0;
    // For a hand card: indexes of the multiList groups holding it, in multiList order.
    std::vector<int> melds;
};

inline constexpr int kCardInfoRows = 5;      // O, C, E, B, jokers
inline constexpr int kCardInfoColumns = 13;  // value - 1

// Indexed [suit index][value - 1].
using CardInfoGrid = std::array<std::array<CardInfo, kCardInfoColumns>, kCardInfoRows>;
