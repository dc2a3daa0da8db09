#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cpu/CpuPlayer.h"
#include "frontend/AccessOptions.h"
#include "hand/Player.h"
#include "online/Config.h"
#include "online/DeckCheck.h"
#include "online/OnlineIdentity.h"
#include "online/OnlineRecords.h"
#include "online/OnlineTexts.h"
#include "online/RecordsView.h"
#include "online/ResumeTokenFile.h"
#include "platform/Behaviour.h"
#include "platform/NetworkEndpoint.h"
#include "platform/Vec.h"
#include "protocol/NetDataWriter.h"
#include "protocol/NetworkTags.h"
#include "table/CardTable.h"
#include "table/HandOrder.h"

class AdService;
class Card;
class Deck;
class DeploymentConfig;
class GameObject;
class HomePanel;
class NetDataReader;
class PreferenceStore;
class RandomSource;
class SuitMarks;

// The controller of "MultiplayerScene": the player on this device against a person on another
// device, both connected to the game server. It connects, runs the lobby, deals the table from
// the server's deck order, applies the player's moves at once and sends them, checks the
// opponent's moves against the table before applying them (a mismatch is reported with
// ErrorMatch), runs the 60-second turn timer, and follows the server through the closes, the
// lay-off, the round's points, the next rounds and the end of the match (docs/protocol.md).
//
// Network events reach it only through the poll at the start of its frame step.
class GameClient : public Behaviour, public NetworkEventHandler, public CardTable {
  public:
    enum class GameState {
        Netfailed,
        Connecting,
        Connected,
        FindMatch,
        waitingMatch,
        GetDeck,
        Coin,
        Shuffling,
        DealCards,
        Playing,
        DiscardCard,
        LayOff,
        RoundEnd,
        GameOver,
        TotalMatches,
        ConnectionError,
        WaitingServer,
        ErrorMatch,
        Disconnected
    };
    enum class TurnGame { SinglePlayer, MachinePlayer };
    enum class CloseGameType { knock, menosdiez, runcolor };

    // Collaborators, owned elsewhere and outliving the scene. `ads` may be null. Without
    // `deployment` the deployment defaults are used. `makeEndpoint` creates the network
    // endpoint when the scene starts (ENet in the game, loopback in tests); it may return null,
    // which the scene shows as an endpoint that failed to start.
    struct Services {
        PreferenceStore* store = nullptr;
        AdService* ads = nullptr;
        const DeploymentConfig* deployment = nullptr;
        RandomSource* random = nullptr;
        std::function<std::unique_ptr<NetworkEndpoint>()> makeEndpoint;
        // The newest protocol to speak: 2 announces itself with Hello, 1 speaks as the first
        // servers expect (no Hello, the whole deck order at each deal).
        int protocol = ProtocolVersionLatest;
        // Where the resume token of a running match is kept; empty: it is kept in memory only.
        std::filesystem::path dataFolder;
        // The lasting identity presented at each protocol-2 connect, kept in `identityFolder`
        // (empty: in memory only). Without it the player plays unrated.
        bool presentIdentity = true;
        std::filesystem::path identityFolder;
    };

    // Pauses between attempts to get a lost connection back: doubled from the first up to the
    // last, while the server holds the seat.
    static constexpr float kFirstRetrySeconds = 0.5f;
    static constexpr float kLastRetrySeconds = 8.0f;
    static constexpr float kGraceSeconds = 60.0f;

    static constexpr float kTurnSeconds = 60.0f;

    explicit GameClient(Services services);
    ~GameClient() override;

    // Engine hooks.
    void Awake() override;
    void Update(float dt) override;
    void LateUpdate(float dt) override;
    void OnDestroy() override;

    // --- Network events ------------------------------------------------------------------------
    void OnPeerConnected(NetPeerId peer) override;
    void OnPeerDisconnected(NetPeerId peer, DisconnectReason reason) override;
    void OnNetworkReceive(NetPeerId peer, std::span<const std::uint8_t> message) override;
    void OnNetworkError(int socketError) override;
    void OnConnectionRequest() override;

    // --- Connection and lobby ------------------------------------------------------------------
    void ConnectToServer();
    bool KeptServerUsable(const ResumeTokenFile::Entry& kept) const;
    void InputFieldValueChangeCheck(const std::string& text);
    void PlayerIsReady();
    // Cancel while connecting or while the server looks for an opponent.
    void CancelClick();
    // Asks the last opponent for a rematch (the game-over ribbon's button).
    void RematchClick();
    // Opens the leaderboard panel and asks the server for it; its button or Escape closes it.
    void LeaderboardClick();
    void ShowAlert(const std::string& msg);
    // As ShowAlert; when the alert ends, sends the bare tag and waits for the server.
    void ShowAlert(const std::string& msg, NetworkTags serverMsg);

    // --- Table (the deal, the rows and the animation check are the table's, CardTable) -------
    void InitComponents();
    void ReorderDrawCards();
    void HandleInput(Vec2 pos);
    bool FindTouchCardHandPlayer(Vec2 pos);
    void HandleInputPlayerHand();
    void HandleInputUsedCards();
    void HandleInputDeck();

    // --- Messages to the server ----------------------------------------------------------------
    void SendDiscardCard(const std::string& _cardID);
    void SendPickUsedCard(const std::string& _cardID);
    void SendPickDeckCard(const std::string& _cardID);
    void SendLayoffCard(const std::string& _cardID);
    void SendCloseGame();
    void SendShuffleDiscardCards();
    void SendErrorMatch();

    // --- The opponent's moves and the server's answers -----------------------------------------
    void RivalPlayCard(const std::string& _cardID);
    void RivalPickDeckCard(const std::string& _cardID);
    void RivalPickUsedCard(const std::string& _cardID);
    void ShuffleDiscardCards(const std::vector<std::string>& _usedCards);

    // --- Buttons -------------------------------------------------------------------------------
    void KnockClick();
    void MenosDiezClick();
    void RunColorClick();
    void ContinueClick();

    // --- Resets and the online record ----------------------------------------------------------
    void ResetRound();
    void ResetGameOver();
    void SaveDataWinner();
    void LoadDataWinner();

    static std::vector<std::string> GetArrayCardIds(const CardList& goList);
    static Card* GetCardObjectInList(const std::string& _cardID, const CardList& _list);

    // --- What a player sees (the table's own view is CardTable's) ------------------------------
    GameState State() const { return gameState; }
    TurnGame Turn() const { return turnGame; }
    TurnGame Closer() const { return playerWhoCloseGame; }
    const GameObject* SortButton() const { return sortButton; }
    HandOrder::Kind RowOrder() const { return HandOrder::From(sortByRank, sortBySuit, false); }
    TurnGame Winner() const { return playerWhoWinMatch; }
    CloseGameType CloseKind() const { return closeGameType; }
    bool Connected() const { return connected; }
    std::int32_t GameId() const { return gameID; }
    float TurnSecondsLeft() const { return elapsedPlayerTime; }
    // The length of a turn: the server's, or 60 s when it sent none.
    float TurnLimit() const { return turnLimit_; }
    const std::string& PlayerName() const { return playerName; }
    const std::string& OpponentName() const { return opponentName; }
    int OnlineWins() const { return totalWinsPlayer; }
    int OnlineLosses() const { return totalWinsOpponents; }
    int RoundNumber() const { return roundNumber; }
    bool RoundScored() const { return roundScored; }
    std::optional<TurnGame> PointsVerdict() const { return matchWinner; }
    bool AdsAvailable() const { return adsAvailable; }
    const GameObject* StatusText() const { return netStatusText; }

    // Observers of the moves on the wire (the bots time them): the tag and the card of every
    // PlayCard, PickTableCard and PickDeckCard sent, and of every one received.
    void OnMoveSent(std::function<void(NetworkTags, const std::string&)> hook) {
        onMoveSent = std::move(hook);
    }
    void OnMoveReceived(std::function<void(NetworkTags, const std::string&)> hook) {
        onMoveReceived = std::move(hook);
    }

    // Every message from the server, before it is handled, with the session's protocol.
    void OnMessage(std::function<void(std::span<const std::uint8_t>, int)> hook) {
        onMessage_ = std::move(hook);
    }

    // The endpoint, for tests and tools (null when it could not be created).
    NetworkEndpoint* Endpoint() const { return endpoint_.get(); }
    const OnlineTexts& Texts() const { return texts_; }
    // The suits beside the cards' indexes; null unless the option is on.
    const SuitMarks* SuitMarksShown() const { return suitMarks_; }
    // The card a click has chosen to throw when a discard takes a second click, or null.
    const Card* DiscardChoice() const;
    // The glow under the chosen card; null unless the discard takes a second click.
    const GameObject* DiscardChoiceGlow() const { return choiceGlow_; }
    // The opponent's hand is shown face up (after its close or at the round's end).
    bool CpuRevealed() const { return cpuRevealed_; }
    // The protocol of the session: 2 once the server chose it, else 1.
    int Protocol() const { return protocol2_ ? 2 : 1; }
    // A card whose identity this device does not know: it lies face down and stands in for
    // one of the cards it cannot see (the opponent's hidden cards and the stock).
    bool IsStandIn(const Card* card) const { return standIns_.contains(card); }
    // The last round's deck check: empty when it passed, else what failed.
    const std::optional<std::string>& LastDeckCheck() const { return lastDeckCheck_; }
    // A lost connection of a running match is being got back.
    bool Reconnecting() const { return reconnecting_; }
    // The opponent's connection is lost and the server holds its seat.
    bool OpponentAway() const { return opponentAway_; }
    // The token that takes this seat back, when a match holds one.
    const std::optional<std::string>& ResumeTokenHeld() const { return resumeToken_; }
    // Drops the connection as a network fault would (tools and tests).
    void DropConnection();
    // The server this client is connected to (another process after a redirect).
    const std::string& ServerAddress() const { return serverAddress_; }
    int ServerPort() const { return serverPort_; }
    // The lasting player's rating as the server last told it (none: unrated or not yet told).
    const std::optional<OnlineRecords::Rating>& KnownRating() const { return rating_; }
    const RecordsView& Records() const { return *records_; }

  private:
    // Tests set up scripted positions through it (tests/table/TableScript.h).
    friend struct TableScript;

    // --- State ---------------------------------------------------------------------------------
    GameState gameState = GameState::Disconnected;
    TurnGame turnGame = TurnGame::SinglePlayer;
    TurnGame playerWhoCloseGame = TurnGame::SinglePlayer;
    TurnGame playerWhoWinMatch = TurnGame::SinglePlayer;
    CloseGameType closeGameType = CloseGameType::knock;
    bool connected = false;
    std::int32_t gameID = 0;
    float elapsedPlayerTime = kTurnSeconds;
    float turnLimit_ = kTurnSeconds;
    std::string playerName;
    std::string opponentName;
    int totalWinsPlayer = 0;
    int totalWinsOpponents = 0;
    // Round of the match as the server counts it (1 for the first).
    int roundNumber = 0;
    // The round's points as the server scored them have arrived.
    bool roundScored = false;
    // The server's verdict on points (from EndMatch) while the round's points still show; the
    // banner follows them.
    std::optional<TurnGame> matchWinner;
    // The ad service has started (online no ad is shown).
    bool adsAvailable = false;

    // --- Scene objects -------------------------------------------------------------------------
    GameObject* netStatusText = nullptr;
    GameObject* netStatusPanel = nullptr;
    GameObject* nameLabel = nullptr;
    GameObject* inputField = nullptr;
    GameObject* findMatchButton = nullptr;
    GameObject* connectButton = nullptr;
    GameObject* cancelButton = nullptr;
    GameObject* softSpikes = nullptr;
    GameObject* coin = nullptr;
    GameObject* playerNameLabel = nullptr;
    GameObject* rivalNameLabel = nullptr;
    GameObject* countdownLabel = nullptr;

    std::function<void(NetworkTags, const std::string&)> onMoveSent;
    std::function<void(NetworkTags, const std::string&)> onMoveReceived;
    std::function<void(std::span<const std::uint8_t>, int)> onMessage_;

  private:
    struct Pending {
        NetworkTags tag;
        std::vector<std::uint8_t> bytes;
    };

    void ReadPreferences();
    void SetVisibilityButtons();
    void StepCoin();
    void StepShuffling();
    void StepDealCards();
    void StepPlaying(float dt);
    void StepLayOff();
    void StepRoundEnd();
    void RunTurnTimer(float dt);
    void SetTurnLimit(std::int32_t seconds);
    // A round stands on the table (dealt, and not yet put away).
    bool RoundShows() const;
    // The tall layout while a match is on the table of a tall window; the lobby stays wide.
    TableLayout::Shape TableShape() const;
    void PlaceOwnObjects() override;
    // The meld and deadwood marks of the revealed rows.
    void DrawRoundMarks();
    RoundSummary::Facts SummaryFacts() const;
    // The sort button: the row's order by rank or by suit, applied at once.
    void SortClick();
    void HandlePointer();
    // The table keys, as in the match against the computer.
    void HandleKeyboard();
    void PressButton(GameObject* button);
    // Says why a draw was refused.
    void RefuseDraw();
    TablePrompts::View PromptView() const;
    // The player must throw and a discard takes a second click.
    bool ChoosingDiscard() const;
    // The touched card becomes the card to throw when it is not that already: true when the
    // click only chose it.
    bool ChooseDiscard();
    // The chosen card stands raised out of its row with the glow under it; a card no longer
    // chosen goes back.
    void PlaceDiscardChoice();

    void Dispatch(NetDataReader& reader, std::span<const std::uint8_t> message);
    bool TableMessage(NetworkTags tag) const;
    void ApplyTableMessage(NetworkTags tag, NetDataReader& reader);
    void DrainPending();
    void ReceiveGameSetup(NetDataReader& reader);
    // Protocol 2: this seat's view of the deal.
    void ReceiveSeatDeal(NetDataReader& reader);
    void StartRound(bool dealer, const std::vector<std::string>& order, std::int32_t id,
                    const std::string& rival, int round, int ownTotal, int rivalTotal);
    void SendHello();
    void ReceiveHello(NetDataReader& reader);
    void ReceiveRefused(NetDataReader& reader);
    // The answer to this player's stock draw: the card on top of the stock.
    void ReceiveOwnDraw(const std::string& cardId);
    void ReceiveReshuffle(NetDataReader& reader);
    void CheckDeck(const std::string& seedHex, const std::vector<std::string>& rivalHand);
    void ReceiveResumeToken(const std::string& token);
    void ReceiveResume(NetDataReader& reader);
    void ReceiveSeatView(NetDataReader& reader);
    void ReceiveOpponentStatus(NetDataReader& reader);
    void ReceiveRematch(std::int32_t state);
    // Lasting players: the identity's answer, the last matches and the leaderboard.
    void SendIdentity();
    void ReceiveIdentity(NetDataReader& reader);
    void AskLastMatches();
    void ReceiveLastMatches(NetDataReader& reader);
    void ReceiveLeaderboard(NetDataReader& reader);
    void SetRating(const OnlineRecords::Rating& rating);
    // Keeps the token (with the server and the game id) where a restart finds it.
    void StoreToken();
    void ForgetToken();
    // After the Hello answer: Resume with the token held for this server, or the lobby.
    void AfterHello();
    void StepReconnect(float dt);
    // Pairing across server processes: a Redirect sends this player to the server that hosts
    // its match, with a ticket; a refused ticket brings it back here to search again.
    void ReceiveRedirect(NetDataReader& reader);
    void ReceiveTicketAnswer(NetDataReader& reader);
    void SwitchServer(const std::string& address, int port);
    void StepOpponentAway(float dt);
    // Puts the card named `cardId` at the place of the stand-in `place` and the stand-in where
    // the card was, both in their lists and on the table; false when the card is not hidden.
    bool Reveal(const std::string& cardId, Card* place);
    // A stand-in of the opponent's hand not in `keep`, or null.
    Card* RivalStandIn(const std::vector<std::string>& keep) const;
    // The opponent's card `cardId`, revealed into its hand when it was hidden; null if neither.
    Card* RevealRivalCard(const std::string& cardId, const std::vector<std::string>& keep = {});
    CardList* ListHolding(const Card* card);
    // The cards not named in `hand` and `pile`, in one fixed order (sorted): the identities of
    // the stand-ins. False when a card is unknown or named twice.
    bool UnseenCards(const std::vector<std::string>& hand, const std::vector<std::string>& pile,
                     std::vector<std::string>& unseen) const;
    void ReceiveClose(NetDataReader& reader);
    void ReceiveLayoff(const std::string& cardId);
    void ReceiveFinishLayoff();
    void ReceiveRoundEnd(NetDataReader& reader);
    void ReceiveEndMatch(NetDataReader& reader);
    void ReceiveErrorMatch(std::int32_t code);
    bool MatchAlreadyOver(std::int32_t tag) const;
    // Shows the alert; `afterwards` runs once it has faded.
    void StartAlert(const std::string& msg, std::function<void()> afterwards, float seconds = 1.0f);
    void CloseClick(CloseGameType type, GameObject* button);
    void RevealCpuHand();
    // The opponent's draw of `cardId` from `from`, checked; the card, or null after a
    // reported error.
    Card* RivalPick(const std::string& cardId, CardList& from);
    bool TakeHandOrder(Player& hand, const std::vector<std::string>& order);
    // The match is over: it is counted in the record and the game-over banner shows.
    void EndMatch(TurnGame winner, const std::string& status);
    // Counts the running match in the online record, once.
    void RecordMatch(TurnGame winner);
    void ShowGameOver();
    void HideGameOver();
    void ShowTotalWins();
    void HideTotalWins();
    void HideCoin();
    void ShowPoints();
    void SetStatus(const std::string& text);
    void Send(const NetDataWriter& writer);
    void SendMove(NetworkTags tag, const std::string& cardId);

    Services services_;
    std::unique_ptr<DeploymentConfig> defaultDeployment_;
    Config config_;
    OnlineTexts texts_{"en"};
    AccessOptions access_;
    SuitMarks* suitMarks_ = nullptr;
    Card* discardChoice_ = nullptr;
    Card* raisedChoice_ = nullptr;  // the chosen card while it stands raised
    float raisedFromY_ = 0.0f;      // where it stood in its row
    GameObject* choiceGlow_ = nullptr;
    std::unique_ptr<NetworkEndpoint> endpoint_;
    NetDataWriter writer_;
    bool serverPeerKnown_ = false;
    // A round is dealt and on the table: the opponent's table messages apply.
    bool roundOnTable_ = false;
    // The player asked for a reshuffle and waits for the new stock.
    bool waitingReshuffle_ = false;
    bool cpuRevealed_ = false;
    // A match has begun and is not yet counted in the record (nor abandoned).
    bool matchUnderWay_ = false;
    // Table messages that arrived before the deal was over, applied in order once it is.
    std::deque<Pending> pending_;
    // Protocol 2 was chosen by the server; the Hello answer is awaited.
    bool protocol2_ = false;
    bool helloPending_ = false;
    // The player drew from the stock and waits for the card.
    bool waitingDraw_ = false;
    std::unordered_set<const Card*> standIns_;
    DeckCheck deckCheck_;
    std::optional<std::string> lastDeckCheck_;
    std::optional<std::string> resumeToken_;
    // The seat is being taken back: the table stands as it was until the SeatView.
    bool reconnecting_ = false;
    bool resumeSent_ = false;
    float retryIn_ = 0.0f;
    float retryPause_ = kFirstRetrySeconds;
    float graceLeft_ = 0.0f;
    bool opponentAway_ = false;
    float opponentGraceLeft_ = 0.0f;
    // The round's lay-offs, each way, and the unmelded cards of both rows once scored.
    int playerLaidOff_ = 0;
    int rivalLaidOff_ = 0;
    CardList playerDeadwood_;
    CardList rivalDeadwood_;
    GameObject* sortButton = nullptr;
    // The game-over ribbon offers a rematch until it is asked for or off.
    bool rematchOffered_ = false;
    GameObject* rematchButton = nullptr;
    std::string serverAddress_;
    int serverPort_ = 0;
    // The server of a match kept over a restart, for the first connection.
    std::string resumeAddress_;
    int resumePort_ = 0;
    // The ticket to present to the server this client is being sent to.
    std::optional<std::string> ticket_;
    // Ask for a match as soon as the lobby opens (back after a refused ticket).
    bool searchOnConnect_ = false;
    // Null when the player plays unrated.
    std::unique_ptr<OnlineIdentity> identity_;
    std::unique_ptr<RecordsView> records_;
    std::optional<OnlineRecords::Rating> rating_;
    // A match was decided since the rating was told: the last matches carry the new one.
    bool ratingChanged_ = false;
};
