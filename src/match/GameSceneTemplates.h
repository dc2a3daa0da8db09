#pragma once

#include <string_view>

// Names of the templates and objects that the "GameScene" builder supplies and the controller
// looks up once, when the scene is created.
namespace GameSceneTemplates {

inline constexpr std::string_view SceneName = "GameScene";

// Templates.
inline constexpr std::string_view Alert = "alertMsg";
inline constexpr std::string_view Label = "label";
inline constexpr std::string_view YellowCircle = "yellowC";
inline constexpr std::string_view WhiteCircle = "whiteC";
inline constexpr std::string_view GreenCircle = "greenC";
inline constexpr std::string_view Glow = "availableGlow";
inline constexpr std::string_view KeyHighlight = "keyHighlight";
inline constexpr std::string_view DeckObject = "deck";
inline constexpr std::string_view CardPrefab = "card";

// Interactive objects of the scene.
inline constexpr std::string_view KnockButton = "knockButton";
inline constexpr std::string_view MenosDiezButton = "menosDiezButton";
inline constexpr std::string_view RunColorButton = "runColorButton";
inline constexpr std::string_view ContinueButton = "continueButton";
inline constexpr std::string_view ShuffleButton = "shuffleDiscardedCardsButton";
inline constexpr std::string_view TurnMarker = "turnText";
inline constexpr std::string_view HintButton = "hintButton";
inline constexpr std::string_view SortButton = "sortButton";

inline constexpr std::string_view ShuffleSoundPath = "Sounds/shuffle";
inline constexpr std::string_view FlipSoundPath = "Sounds/flip";

}  // namespace GameSceneTemplates
