#pragma once

#include <string_view>

// Names of the templates and objects that the "MultiplayerScene" builder supplies and the
// online controller looks up once, when the scene is created.
namespace MultiplayerSceneTemplates {

inline constexpr std::string_view SceneName = "MultiplayerScene";

// Templates.
inline constexpr std::string_view Alert = "alertMsg";
inline constexpr std::string_view Label = "label";
inline constexpr std::string_view YellowCircle = "yellowC";
inline constexpr std::string_view WhiteCircle = "whiteC";
inline constexpr std::string_view GreenCircle = "greenC";
inline constexpr std::string_view Glow = "availableGlow";
inline constexpr std::string_view DeckObject = "deck";
inline constexpr std::string_view CardPrefab = "card";

// Objects of the scene.
inline constexpr std::string_view KnockButton = "knockButton";
inline constexpr std::string_view MenosDiezButton = "menosDiezButton";
inline constexpr std::string_view RunColorButton = "runColorButton";
inline constexpr std::string_view ContinueButton = "continueButton";
inline constexpr std::string_view ShuffleButton = "shuffleDiscardedCardsButton";
inline constexpr std::string_view NetStatusText = "netStatusText";
inline constexpr std::string_view NetStatusPanel = "netStatusPanel";
inline constexpr std::string_view NameLabel = "nameLabel";
inline constexpr std::string_view InputField = "inputField";
inline constexpr std::string_view FindMatchButton = "findMatchButton";
inline constexpr std::string_view ConnectButton = "connectButton";
inline constexpr std::string_view CancelButton = "cancelButton";
inline constexpr std::string_view RematchButton = "rematchButton";
inline constexpr std::string_view SortButton = "sortButton";
inline constexpr std::string_view SoftSpikes = "softSpikes";
inline constexpr std::string_view Coin = "coin";

// The lobby's record of the lasting player and the leaderboard panel. The rows' objects are
// named with their number appended ("lastMatch0", "boardName19").
inline constexpr std::string_view RatingLabel = "ratingLabel";
inline constexpr std::string_view LastMatchesTitle = "lastMatchesTitle";
inline constexpr std::string_view LastMatchRow = "lastMatch";
// Under the title, centred on it, while the player has no match on record.
inline constexpr std::string_view NoMatchesLabel = "noMatchesLabel";
inline constexpr std::string_view LeaderboardButton = "leaderboardButton";
inline constexpr std::string_view BoardPanel = "leaderboardPanel";
inline constexpr std::string_view BoardTitle = "leaderboardTitle";
// Headings "boardHeading0".."boardHeading3": rating and matches of the left column, then the right.
inline constexpr std::string_view BoardHeading = "boardHeading";
inline constexpr std::string_view BoardPlace = "boardPlace";
inline constexpr std::string_view BoardName = "boardName";
inline constexpr std::string_view BoardRating = "boardRating";
inline constexpr std::string_view BoardMatches = "boardMatches";
inline constexpr std::string_view BoardOwnPlace = "boardOwnPlace";
inline constexpr std::string_view BoardCloseButton = "leaderboardCloseButton";
inline constexpr int LastMatchRows = 10;
inline constexpr int BoardRows = 20;

// The coin's two named animation states: this player deals, the opponent deals.
inline constexpr std::string_view CoinAnimFront = "CoinAnimFront";
inline constexpr std::string_view CoinAnimFace = "CoinAnimFace";

inline constexpr std::string_view ShuffleSoundPath = "Sounds/shuffle";
inline constexpr std::string_view FlipSoundPath = "Sounds/flip";

}  // namespace MultiplayerSceneTemplates
