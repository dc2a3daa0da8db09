#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A round against the computer as it stands, by card identities, kept in the settings store so
// that a match left through the menu goes on where it was: both hands and both piles in order,
// the turn, the discards made, who dealt, and after a knock the lay-off under way. Without a
// round (between rounds) it keeps only who deals next.
struct RoundSnapshot {
    static constexpr std::string_view kKey = "savedRound";
    // Longer text than any round could need is not parsed.
    static constexpr std::size_t kMaxText = 8 * 1024;

    enum class Phase { None, Playing, LayOff };

    Phase phase = Phase::None;
    bool playerDeals = false;
    std::vector<std::string> player;  // hand order
    std::vector<std::string> rival;
    std::vector<std::string> stock;  // the first is drawn next
    std::vector<std::string> pile;   // the last is on top
    // The pile's cards the computer saw the human take, and those the human saw it take.
    std::vector<std::string> takenByPlayer;
    std::vector<std::string> takenByRival;
    bool playerTurn = true;
    bool discardPending = false;  // a discard was made; the turn passes at the next step
    int playerDiscards = 0;
    int rivalDiscards = 0;
    // After a knock: who knocked, whether the computer's hand is turned up, and the cards laid
    // off onto the knocker's melds.
    bool playerClosed = false;
    bool rivalRevealed = false;
    std::vector<std::string> laidOff;

    // Nothing for text that is not a snapshot; fields out of range make it damaged.
    static std::optional<RoundSnapshot> Parse(std::string_view text);
    std::string Serialize() const;
};
