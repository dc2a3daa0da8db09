#pragma once

#include <array>
#include <string_view>

// Every key of the preference store. Code names keys only through these constants.
// Types: text (T), float (F), integer (I). Readers pass their own defaults.
namespace SettingsKeys {

inline constexpr std::string_view Lang = "lang";                    // T "es" / "en"
inline constexpr std::string_view Velocity = "velocity";            // F card speed slider
inline constexpr std::string_view Difficulty = "difficulty";        // F CPU level slider
inline constexpr std::string_view CloseValue = "closeValue";        // F knock limit slider
inline constexpr std::string_view Sound = "sound";                  // I 1 on, 0 off
inline constexpr std::string_view RankValue = "rankValue";          // I order by rank
inline constexpr std::string_view SuitValue = "suitValue";          // I order by suit
inline constexpr std::string_view FreeValue = "freeValue";          // I manual order
inline constexpr std::string_view MeldsValue = "meldsValue";        // I melds first
inline constexpr std::string_view ColorValue = "colorValue";        // I meld markers
inline constexpr std::string_view SixCardsValue = "sixCardsValue";  // I six-card knock rule
inline constexpr std::string_view DeckSize = "deckSize";            // I 40 / 48
inline constexpr std::string_view TypeJoker = "typeJoker";      // I 0 none, 1 ace of oros, 2 two
inline constexpr std::string_view InitConf = "initConf";        // I first configuration done
inline constexpr std::string_view AspectRatio = "aspectRatio";  // I letterboxing
inline constexpr std::string_view PlayerName = "playerName";    // T online name
inline constexpr std::string_view PlayerWinsOnline = "playerwinsonline";    // I
inline constexpr std::string_view PlayerLosesOnline = "playerlosesonline";  // I
inline constexpr std::string_view OnlineRating = "onlineRating";  // I last rating the server told
inline constexpr std::string_view TotalPointsPlayer = "totalPointsPlayer";  // I CPU match total
inline constexpr std::string_view TotalPointsCpu = "totalPointsCpu";        // I CPU match total
inline constexpr std::string_view TotalWinMatchesPlayer = "totalWinMatchesPlayer";  // I
inline constexpr std::string_view TotalWinMatchesCpu = "totalWinMatchesCpu";        // I
inline constexpr std::string_view HintsUsed = "hintsUsed";            // I hints asked, all matches
inline constexpr std::string_view HintsUsedMatch = "hintsUsedMatch";  // I hints asked, this match
// Accessibility, each 1 on, 0 off (the default).
inline constexpr std::string_view SuitMarksValue = "suitMarksValue";  // I suit beside the index
inline constexpr std::string_view LargeTextValue = "largeTextValue";  // I larger texts
inline constexpr std::string_view ReducedMotionValue = "reducedMotionValue";    // I instant moves
inline constexpr std::string_view ConfirmDiscardValue = "confirmDiscardValue";  // I two-step throw

// All keys, for tools that list or reset the store.
inline constexpr std::array<std::string_view, 29> All = {
    Lang,
    Velocity,
    Difficulty,
    CloseValue,
    Sound,
    RankValue,
    SuitValue,
    FreeValue,
    MeldsValue,
    ColorValue,
    SixCardsValue,
    DeckSize,
    TypeJoker,
    InitConf,
    AspectRatio,
    PlayerName,
    PlayerWinsOnline,
    PlayerLosesOnline,
    OnlineRating,
    TotalPointsPlayer,
    TotalPointsCpu,
    TotalWinMatchesPlayer,
    TotalWinMatchesCpu,
    HintsUsed,
    HintsUsedMatch,
    SuitMarksValue,
    LargeTextValue,
    ReducedMotionValue,
    ConfirmDiscardValue,
};

}  // namespace SettingsKeys
