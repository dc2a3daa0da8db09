#include "online/GameClient.h"

#include <algorithm>
#include <cmath>

#include "cards/Card.h"
#include "cards/CardLookup.h"
#include "cards/Constants.h"
#include "cards/Deck.h"
#include "frontend/HomePanel.h"
#include "frontend/SettingsKeys.h"
#include "online/MultiplayerSceneTemplates.h"
#include "online/ResumeTokenFile.h"
#include "platform/AdService.h"
#include "platform/DeploymentConfig.h"
#include "platform/GameObject.h"
#include "platform/InputState.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "protocol/NetDataReader.h"
#include "protocol/OnlineNameRule.h"
#include "protocol/PairingAddress.h"
#include "protocol/ServerError.h"
#include "table/RoundFacts.h"
#include "table/SuitMarks.h"
#include "table/TableKeys.h"
#include "table/TableRules.h"

namespace {

namespace T = MultiplayerSceneTemplates;

constexpr int HANDSIZE = Constants::HANDSIZE;
constexpr int NUM_CARDS = Constants::NUM_CARDS;
constexpr Color kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
// How far the card chosen to throw stands out of the row.
constexpr float kChoiceRaise = 0.3f;

Vec2 World(float designX, float designY) {
    Constants::Coord c = Constants::ChangeCoord(designX, designY);
    return {c.x, c.y};
}

// False leaves the list as it was. A null card is simply not found, and ReceiveClose relies on
// that when no close card was laid.
bool RemoveCard(CardList& list, const Card* card) {
    auto it = std::find(list.begin(), list.end(), card);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

// Signed on purpose: Size(list) - 1 on an empty list gives -1, which ends a downward loop at once,
// where an unsigned size would wrap round to a huge number.
int Size(const CardList& list) {
    return static_cast<int>(list.size());
}

std::int32_t Tag(NetworkTags tag) {
    return static_cast<std::int32_t>(tag);
}

// Exchanges where two cards stand and how they move, so that neither place changes on the
// table; each keeps its identity and shows the side the other showed.
void SwapPlaces(Card& a, Card& b) {
    // What belongs to the place is exchanged, including a move or flip still in progress, so the
    // animation goes on with the other card. The card's identity and its two pictures are left out
    // of the exchange.
    std::swap(a.Position, b.Position);
    std::swap(a.destinyPosition, b.destinyPosition);
    std::swap(a.sourcePosition, b.sourcePosition);
    std::swap(a.positionDelta, b.positionDelta);
    std::swap(a.Active, b.Active);
    std::swap(a.Selectable, b.Selectable);
    std::swap(a.isFlipUpToDown, b.isFlipUpToDown);
    std::swap(a.isFlipDownToUp, b.isFlipDownToUp);
    std::swap(a.isStartedTransition, b.isStartedTransition);
    std::swap(a.Duration, b.Duration);
    std::swap(a.Elapsed, b.Elapsed);
    std::swap(a.isStartedFlip, b.isStartedFlip);
    std::swap(a.percent, b.percent);
    std::swap(a.IsFromFaceDownToFaceUp, b.IsFromFaceDownToFaceUp);
    std::swap(a.isSetDelta, b.isSetDelta);
    GameObject* oa = a.Object();
    GameObject* ob = b.Object();
    if (oa == nullptr || ob == nullptr) {
        return;
    }
    // Both sides are read before either sprite is written. If a showed its back and b its front, a
    // ends up showing its own front and b its own back.
    const bool aShowedBack = oa->sprite == a.backCard;
    const bool bShowedBack = ob->sprite == b.backCard;
    std::swap(oa->position, ob->position);
    std::swap(oa->rotation, ob->rotation);
    std::swap(oa->scale, ob->scale);
    std::swap(oa->sortingOrder, ob->sortingOrder);
    oa->sprite = bShowedBack ? a.backCard : a.frontCard;
    ob->sprite = aShowedBack ? b.backCard : b.frontCard;
}

}  // namespace

namespace {

// The hands above the discard pile; a stock card that moves is lifted above both.
constexpr CardTable::Style kTableStyle{NUM_CARDS + 20, 0, NUM_CARDS, NUM_CARDS + 20, true};

// A lobby alert stays long enough to be read.
constexpr float kLobbyAlertSeconds = 3.0f;

}  // namespace

// The base class is built before the members, so services.random is read before services is moved
// from. It is dereferenced here and must not be null.
GameClient::GameClient(Services services)
    : CardTable(*services.random, kTableStyle), services_(std::move(services)) {
    // Starting values only: ReadPreferences, called from Awake, sets these four again.
    timeTransition = 0.25f;
    sound = true;
    typeJoker = 2;
    sixCardsValue = 1;
}

GameClient::~GameClient() = default;

// --- Scene start ---------------------------------------------------------------------------------

void GameClient::Awake() {
    // The order of the steps matters. The deployment settings must be there before ConnectToServer
    // uses them, and the preferences before the captions, since texts_ is built from the language
    // they hold.
    Scene& scene = *GetScene();
    scene.SetTargetFrameRate(60);
    // Later code dereferences services_.deployment without a test, so a default one is made when
    // none was given. The client owns it, which keeps the pointer valid for its lifetime.
    if (services_.deployment == nullptr) {
        defaultDeployment_ = std::make_unique<DeploymentConfig>();
        services_.deployment = defaultDeployment_.get();
    }
    config_.Serv_name = services_.deployment->serverName;
    config_.Serv_Address = services_.deployment->serverAddress;
    config_.Serv_Key = services_.deployment->connectionKey;

    // 1. Preferences.
    ReadPreferences();

    // 2. Table buttons.
    knockButton = scene.Find(T::KnockButton);
    menosDiezButton = scene.Find(T::MenosDiezButton);
    runColorButton = scene.Find(T::RunColorButton);
    continueButton = scene.Find(T::ContinueButton);
    shuffleDiscardedCardsButton = scene.Find(T::ShuffleButton);
    knockButton->GetButton().onClick = [this] { KnockClick(); };
    menosDiezButton->GetButton().onClick = [this] { MenosDiezClick(); };
    runColorButton->GetButton().onClick = [this] { RunColorClick(); };
    continueButton->GetButton().onClick = [this] { ContinueClick(); };
    // SetVisibilityButtons leaves this button alone. The states show and hide it themselves, and
    // several of them read its visible flag to see whether it has been offered already.
    continueButton->visible = false;
    shuffleDiscardedCardsButton->GetButton().onClick = [this] { SendShuffleDiscardCards(); };
    if (!texts_.Spanish()) {
        SetText(knockButton, texts_.KnockCaption());
        SetText(menosDiezButton, texts_.MenosDiezCaption());
        SetText(runColorButton, texts_.RunColorCaption());
        SetText(continueButton, texts_.ContinueCaption());
        SetText(shuffleDiscardedCardsButton, texts_.ShuffleCaption());
    }

    // 3. Table lists and the alert.
    cardsTable.clear();
    usedCardsTable.clear();
    alertMsg = &scene.Instantiate(*scene.GetTemplate(T::Alert));
    // In front of the lobby's controls as well as the table.
    alertMsg->sortingLayer = SortingLayer::UI;
    alertMsg->sortingOrder = 50;
    alertMsg->visible = false;

    // 4.
    gameState = GameState::Disconnected;

    // 5. The ad service is only started online; no interstitial is made here.
    if (services_.ads != nullptr) {
        // The first handler keeps a pointer to this object, which is why OnDestroy clears the
        // handlers: an answer that came later would reach a client that is gone.
        services_.ads->SetInitializationHandlers(
            [this](const AdSdkConfiguration& c) {
                Log::Debug("Servicio de anuncios iniciado: " + c.ToString());
                adsAvailable = true;
            },
            [](const AdError& e) {
                Log::Debug("El servicio de anuncios no pudo iniciarse: " + e.ToString());
            });
        services_.ads->Start(services_.deployment->onlineAdAppKey);
    }

    // 6. The network endpoint.
    netStatusText = scene.Find(T::NetStatusText);
    netStatusPanel = scene.Find(T::NetStatusPanel);
    if (services_.makeEndpoint) {
        // The endpoint may be null or fail to start. ConnectToServer then reports that the network
        // did not start, and the table's other code goes on without it.
        endpoint_ = services_.makeEndpoint();
    }
    if (endpoint_ != nullptr) {
        endpoint_->SetUpdateInterval(1500);
        endpoint_->SetDisconnectTimeout(30000);
        if (!endpoint_->Start()) {
            Log::Warning("online: the network endpoint did not start");
        }
    }
    writer_.Reset();

    // A match left running by a restart of the game is taken back at once.
    if (services_.protocol >= 2 && !services_.dataFolder.empty()) {
        const auto kept = ResumeTokenFile(services_.dataFolder).Load();
        if (kept && KeptServerUsable(*kept)) {
            // This must come before ConnectToServer, which uses up resumeAddress_. With
            // reconnecting_ and a full grace period set, a failed first attempt is tried again by
            // StepReconnect, and AfterHello asks for the seat once a server has answered. The
            // restored gameID makes StartRound see the match as the same one.
            resumeToken_ = kept->token;
            gameID = kept->gameId;
            reconnecting_ = true;
            graceLeft_ = kGraceSeconds;
            retryPause_ = kFirstRetrySeconds;
            resumeAddress_ = kept->host;
            resumePort_ = kept->port;
        }
    }

    // 7.
    ConnectToServer();

    // 8. Name, record and the lobby's controls.
    // A player who never chose a name is called by the default of their language.
    playerName = services_.store->GetString(SettingsKeys::PlayerName, texts_.PlayerName());
    LoadDataWinner();
    nameLabel = scene.Find(T::NameLabel);
    inputField = scene.Find(T::InputField);
    findMatchButton = scene.Find(T::FindMatchButton);
    connectButton = scene.Find(T::ConnectButton);
    InputField& field = inputField->GetInputField();
    field.characterLimit = OnlineNameRule::MaxLength;
    field.SetTextWithoutNotify(playerName);
    field.onValueChanged = [this](const std::string& text) { InputFieldValueChangeCheck(text); };
    // Called by hand because the stored name was set without notifying, and it may hold a
    // character that has to be shown as forbidden.
    InputFieldValueChangeCheck(field.Text());
    findMatchButton->GetButton().onClick = [this] { PlayerIsReady(); };
    connectButton->GetButton().onClick = [this] { ConnectToServer(); };
    cancelButton = scene.Find(T::CancelButton);
    cancelButton->GetButton().onClick = [this] { CancelClick(); };
    rematchButton = scene.Find(T::RematchButton);
    rematchButton->GetButton().onClick = [this] { RematchClick(); };
    rematchButton->visible = false;
    if (!texts_.Spanish()) {
        SetText(nameLabel, texts_.NameCaption());
        SetText(findMatchButton, texts_.FindMatchCaption());
        SetText(connectButton, texts_.ConnectCaption());
        SetText(cancelButton, texts_.CancelCaption());
        SetText(rematchButton, texts_.RematchCaption());
    }

    // The lasting player: its identity, rating and last matches, and the leaderboard.
    if (services_.presentIdentity) {
        // Without an identity the pointer stays null: SendIdentity sends nothing, no rating
        // arrives, and the requests for last matches and the leaderboard stay closed.
        identity_ = std::make_unique<OnlineIdentity>(services_.identityFolder);
    }
    // Made unconditionally, because SetVisibilityButtons and LateUpdate use it in each frame
    // without a null test.
    records_ = std::make_unique<RecordsView>(scene, texts_);
    records_->BoardButton()->GetButton().onClick = [this] { LeaderboardClick(); };
    records_->CloseButton()->GetButton().onClick = [this] { records_->CloseBoard(); };

    // 9. Waiting indicator and coin.
    softSpikes = scene.Find(T::SoftSpikes);
    softSpikes->visible = false;
    coin = scene.Find(T::Coin);
    coin->visible = false;
    coin->Animation().Stop();

    // 10. The table.
    InitComponents();
    // Despite its name this holds the seconds left, not those spent: RunTurnTimer counts it down
    // to zero.
    elapsedPlayerTime = kTurnSeconds;
}

void GameClient::ReadPreferences() {
    const PreferenceStore& store = *services_.store;
    lang = store.GetString(SettingsKeys::Lang, "en");
    texts_ = OnlineTexts(lang);
    sound = store.GetInt(SettingsKeys::Sound, 1) == 1;
    const int rank = store.GetInt(SettingsKeys::RankValue, 1);
    const int suit = store.GetInt(SettingsKeys::SuitValue, 0);
    sortByRank = rank == 1;
    sortBySuit = suit == 1;
    // Exactly one of the two orders must be chosen. Stored values of 0 and 0, or of 1 and 1, fall
    // back to rank; 0 for rank and 1 for suit keeps the suit order.
    if ((rank == 0 && suit == 0) || (rank == 1 && suit == 1)) {
        sortByRank = true;
        sortBySuit = false;
    }
    sortByManual = false;
    sortByMelds = store.GetInt(SettingsKeys::MeldsValue, 1) == 1;
    colorPlayCards = store.GetInt(SettingsKeys::ColorValue, 1) == 1;
    access_ = AccessOptions::Read(store);
    reducedMotion = access_.reducedMotion;
    // Reduced motion shortens the moves instead of leaving them out, so the steps that wait for
    // CheckAnimations work the same way in both modes.
    timeTransition = reducedMotion ? kInstantMoveSeconds : 0.25f;
    // The deck size and the limits are set here and not read from the store, so the player's
    // preferences cannot change the rules of an online match.
    deckSize = 48;
    closeNumber = TableRules::kOnlineCloseLimit;
    typeJoker = 2;
    sixCardsValue = TableRules::kOnlineSixCardsLimit;
    GetScene()->SetSoundOn(sound);
}

void GameClient::InitComponents() {
    Scene& scene = *GetScene();

    // 1. Hands and deck.
    const TableRules rules(closeNumber, sixCardsValue);
    rules.Apply(player);
    rules.Apply(cpu);
    player.sortByManual = false;
    GameObject& deckObject = scene.Instantiate(*scene.GetTemplate(T::DeckObject));
    // The deck holds the card objects; the hands, the stock and the pile are lists of pointers
    // into it. A card changes place by moving its pointer from one list to another.
    deck = &deckObject.AddBehaviour<Deck>();
    deck->random = services_.random;
    deck->CardPrefab = scene.GetTemplate(T::CardPrefab);
    deck->InitComponents(deckSize, typeJoker);
    if (access_.suitMarks) {
        suitMarks_ = &SuitMarks::AddTo(scene, deck->_deck);
    }
    if (access_.confirmDiscard) {
        // Made only when discards are to be confirmed; otherwise choiceGlow_ stays null, which
        // PlaceDiscardChoice tests for.
        choiceGlow_ = &scene.Instantiate(*scene.GetTemplate(T::Glow));
        choiceGlow_->name = "discardChoiceGlow";
        choiceGlow_->visible = false;
        choiceGlow_->size = Vec2(1.45f, 2.1f);
        choiceGlow_->color = Color{0.55f, 0.85f, 1.0f, 1.0f};
        // Under the hand's cards, above the stock's.
        choiceGlow_->sortingOrder = NUM_CARDS - 1;
    }

    auto label = [&scene](std::string_view name, Vec2 at, bool visible) {
        GameObject* o = &scene.Instantiate(*scene.GetTemplate(T::Label));
        o->name = std::string(name);
        o->position = Vec3(at, 0);
        o->visible = visible;
        return o;
    };
    // Meld markers exist as in the match against the computer but are never shown online.
    CreateTableObjects(scene, {T::Label, T::YellowCircle, T::WhiteCircle, T::GreenCircle, T::Glow},
                       texts_.Spanish());
    scorePanel = CreatePicture(scene, "scorePanel", "Images/Score", Vec3());
    scorePanel->visible = false;
    CreateRoundSummary(scene, {T::Label, T::YellowCircle, T::WhiteCircle, T::GreenCircle, T::Glow},
                       texts_.Spanish(), scorePanel);
    CreateBadges(scene, T::Label);
    sortButton = scene.Find(T::SortButton);
    sortButton->GetButton().onClick = [this] { SortClick(); };
    SetText(sortButton, HandOrder::Caption(RowOrder(), texts_.Spanish()));
    // The opponent is a person.
    cpuIcon->sprite = scene.LoadSprite("Images/RivalIcon");
    // The result stands on a ribbon of its own, as in the match against the computer.
    localizedStringWin->sprite = scene.LoadSprite("Images/Banner");
    localizedStringWin->size = Vec2(4.6f, 0.92f);
    localizedStringWin->Label().size = 52.0f;
    localizedStringWin->Label().color = Color{1.0f, 0.86f, 0.45f, 1.0f};
    localizedStringWin->sortingLayer = SortingLayer::UI;
    localizedStringWin->sortingOrder = static_cast<int>(SortingLayer::UI) + 1;

    // 2. Names and the countdown.
    // Beside the icons, clear of the stock: each name under its side's points, the countdown
    // under the player's name.
    playerNameLabel = label("playerNameLabel", World(60, 50), true);
    rivalNameLabel = label("rivalNameLabel", World(60, 432), true);
    countdownLabel = label("countdownLabel", World(60, 18), false);
    playerNameLabel->Label().size = 24.0f;
    rivalNameLabel->Label().size = 24.0f;
    SetText(playerNameLabel, texts_.PlayerName());
    SetText(countdownLabel, "60");
    countdownLabel->Label().color = Color::White();

    OrderDeckCards();
    ShowPoints();
}

void GameClient::OnDestroy() {
    // Leaving a running match concedes it; when the last round's points already ended the
    // match, the server's verdict is unknown here and nothing is counted.
    const bool decidedOnPoints =
        std::abs(player.totalPoints) > 100 || std::abs(cpu.totalPoints) > 100;
    // With totals of 104 and 30 the match counts as decided on points and nothing is recorded
    // here. With 100 and 30 it is still open, and leaving it is recorded as a loss.
    if (matchUnderWay_ && !decidedOnPoints) {
        RecordMatch(TurnGame::MachinePlayer);
    }
    // Leaving through the quit dialog gives the seat up; only a game that was stopped
    // (killed, crashed) takes it back when it starts again.
    ForgetToken();
    if (services_.ads != nullptr) {
        services_.ads->ClearInitializationHandlers();
    }
    if (endpoint_ != nullptr) {
        endpoint_->Stop();
    }
}

// --- Connection ----------------------------------------------------------------------------------

bool GameClient::KeptServerUsable(const ResumeTokenFile::Entry& kept) const {
    // The home server is accepted as configured. Anything else read from the file must pass the
    // same parser as a Redirect before the game connects to it.
    if (kept.host == config_.Serv_Address && kept.port == services_.deployment->serverPort) {
        return true;
    }
    // A match on another server (it was redirected there): an address a Redirect may name.
    std::string address;
    int port = 0;
    // The parsed address and port must equal the stored ones, so an entry the parser would read
    // differently is refused instead of being used in another form.
    return ParsePairingAddress(kept.host + ":" + std::to_string(kept.port), address, port) &&
           address == kept.host && port == kept.port;
}

void GameClient::ConnectToServer() {
    // The server of a kept match first; home otherwise.
    serverAddress_ = resumeAddress_.empty() ? config_.Serv_Address : resumeAddress_;
    serverPort_ = resumeAddress_.empty() ? services_.deployment->serverPort : resumePort_;
    resumeAddress_.clear();
    ticket_.reset();
    if (endpoint_ != nullptr && endpoint_->IsRunning()) {
        // A true answer only starts the attempt. The state stays Connecting until the endpoint
        // reports the connection or its failure through the callbacks below.
        if (!endpoint_->Connect(serverAddress_, serverPort_, config_.Serv_Key)) {
            Log::Warning("online: the server address is not usable");
            SetStatus(texts_.ConnectionFailure());
            gameState = GameState::Disconnected;
            return;
        }
        SetStatus(texts_.Connecting());
        gameState = GameState::Connecting;
    } else {
        SetStatus(texts_.NetStartFailed());
        gameState = GameState::Disconnected;
    }
}

void GameClient::OnPeerConnected(NetPeerId /*peer*/) {
    // serverPeerKnown_ opens Send, so it has to be set before SendHello or the greeting would be
    // dropped.
    serverPeerKnown_ = true;
    connected = true;
    // Each connection starts with the older protocol, and only the answer to Hello can raise it.
    // What an earlier server agreed to does not carry over.
    protocol2_ = false;
    if (services_.protocol >= 2) {
        // The lobby opens once the server has chosen the version.
        helloPending_ = true;
        SendHello();
        return;
    }
    SetVisible(softSpikes, false);
    gameState = GameState::FindMatch;
    SetStatus(texts_.Connected());
}

void GameClient::SendHello() {
    // writer_ is shared by the messages sent from here, so each one begins with Reset; otherwise
    // the bytes of the previous message would stand in front of it. This one offers a range of
    // versions, from which the server chooses.
    writer_.Reset();
    writer_.PutInt(Tag(NetworkTags::Hello));
    writer_.PutInt(2);
    writer_.PutInt(ProtocolVersionFirst);
    writer_.PutInt(ProtocolVersionLatest);
    (void)writer_.PutString("tolvena");
    Send(writer_);
}

void GameClient::ReceiveHello(NetDataReader& reader) {
    const std::int32_t version = reader.GetInt();
    // The choice counts only if it was asked for and lies within the offered range. Since
    // helloPending_ is cleared below, a second Hello is ignored and cannot change the protocol in
    // the middle of a match.
    if (reader.Failed() || !helloPending_ || version < ProtocolVersionFirst ||
        version > ProtocolVersionLatest) {
        Log::Debug("Respuesta Hello inesperada");
        return;
    }
    helloPending_ = false;
    protocol2_ = version == 2;
    AfterHello();
}

void GameClient::AfterHello() {
    // The branches are in order of urgency: a ticket for a match already found, then a seat to
    // take back, then the lobby. The first two return early, so the lobby does not open while one
    // of them is being settled.
    if (protocol2_ && ticket_) {
        // The ticket names the player: no identity is presented to the host.
        writer_.Reset();
        writer_.PutInt(Tag(NetworkTags::Ticket));
        (void)writer_.PutString(*ticket_);
        Send(writer_);
        gameState = GameState::waitingMatch;
        return;
    }
    if (protocol2_) {
        SendIdentity();
    }
    // The identity goes out before the request for the seat. The state then waits for
    // ReceiveSeatView to rebuild the table or for ReceiveResume to report a refusal.
    if (protocol2_ && resumeToken_) {
        writer_.Reset();
        writer_.PutInt(Tag(NetworkTags::Resume));
        (void)writer_.PutString(*resumeToken_);
        Send(writer_);
        resumeSent_ = true;
        gameState = GameState::WaitingServer;
        return;
    }
    if (reconnecting_) {
        // A server that chose protocol 1 holds no seat.
        reconnecting_ = false;
        ForgetToken();
        matchUnderWay_ = false;
        ResetGameOver();
    }
    SetVisible(softSpikes, false);
    gameState = GameState::FindMatch;
    SetStatus(texts_.Connected());
    // The flag is cleared before searching, so one refused ticket or lost host leads to one new
    // search. PlayerIsReady takes the name from the input field again and may still refuse it.
    if (searchOnConnect_) {
        searchOnConnect_ = false;
        PlayerIsReady();
    }
}

void GameClient::ReceiveRedirect(NetDataReader& reader) {
    // The fields are read first and judged together. A Redirect is followed only while the player
    // is queued under protocol 2 with no match running, so it cannot pull a player out of a game.
    const std::string host = reader.GetString();
    const std::int32_t port = reader.GetInt();
    const std::string ticket = reader.GetString();
    std::string address;
    int checkedPort = 0;
    if (reader.Failed() || !protocol2_ || gameState != GameState::waitingMatch || matchUnderWay_ ||
        !IsWellFormedTicket(ticket) ||
        !ParsePairingAddress(host + ":" + std::to_string(port), address, checkedPort)) {
        Log::Debug("Redirect inesperado");
        return;
    }
    Log::Info("online: the match is on another server, " + address + ":" +
              std::to_string(checkedPort));
    // Stored before the switch because AfterHello presents it as soon as the new server has
    // answered the Hello. SwitchServer leaves it in place unless the connection cannot even be
    // started.
    ticket_ = ticket;
    SwitchServer(address, checkedPort);
}

void GameClient::ReceiveTicketAnswer(NetDataReader& reader) {
    const bool accepted = reader.GetBool();
    const std::int32_t reason = reader.GetInt();
    const std::string detail = reader.GetString();
    if (reader.Failed() || !ticket_) {
        Log::Debug("Respuesta Ticket inesperada");
        return;
    }
    // A ticket is presented once, accepted or not. If it stayed set, a later loss of the
    // connection would be handled as a host that could not be reached, and the running match would
    // be left for the home server.
    ticket_.reset();
    if (accepted) {
        return;  // the match starts
    }
    Log::Info("online: the other server refused the ticket (" + std::to_string(reason) +
              "): " + detail + "; searching again");
    StartAlert(texts_.TicketRefused(reason), {}, kLobbyAlertSeconds);
    // Read by AfterHello, which puts the player back in the queue once the home server has
    // answered.
    searchOnConnect_ = true;
    SwitchServer(config_.Serv_Address, services_.deployment->serverPort);
}

// Leaves the present server for another one. The flags of the old connection are cleared first, so
// that nothing is sent and no late Hello is accepted until the new peer has connected.
void GameClient::SwitchServer(const std::string& address, int port) {
    serverAddress_ = address;
    serverPort_ = port;
    connected = false;
    serverPeerKnown_ = false;
    helloPending_ = false;
    protocol2_ = false;
    if (endpoint_ == nullptr) {
        return;
    }
    // Stopping and starting again drops the old connection, so the new server is the one peer
    // whose messages can arrive.
    endpoint_->Stop();
    if (!endpoint_->Start() || !endpoint_->Connect(serverAddress_, serverPort_, config_.Serv_Key)) {
        // Both must be cleared before the loss is reported. With a ticket still set,
        // OnPeerDisconnected would call SwitchServer again, and an endpoint that cannot start
        // would send the two methods round in a circle.
        ticket_.reset();
        searchOnConnect_ = false;
        OnPeerDisconnected(0, DisconnectReason::ConnectFailed);
        return;
    }
    gameState = GameState::Connecting;
}

// Acts out a lost connection: the endpoint is restarted and the loss is reported by hand as a
// time-out, so the seat is taken back along the same path as after a real one. Without a connected
// peer it does nothing.
void GameClient::DropConnection() {
    if (endpoint_ == nullptr || !serverPeerKnown_) {
        return;
    }
    endpoint_->Stop();
    endpoint_->Start();
    OnPeerDisconnected(0, DisconnectReason::TimedOut);
}

void GameClient::StepReconnect(float dt) {
    if (!reconnecting_ || connected) {
        return;
    }
    // Two clocks run side by side: graceLeft_ is the time left for taking the seat back at all,
    // retryIn_ the time until the next attempt. Both stand still while a connection is up.
    graceLeft_ -= dt;
    retryIn_ -= dt;
    if (graceLeft_ <= 0.0f) {
        Log::Info("online: the seat could not be taken back in time");
        // The token and the flag go first. OnPeerDisconnected then finds no seat to hold and takes
        // its final path to the disconnected lobby instead of starting another round of attempts.
        ForgetToken();
        reconnecting_ = false;
        OnPeerDisconnected(0, DisconnectReason::TimedOut);
        return;
    }
    if (retryIn_ > 0.0f) {
        return;
    }
    // Reset before the attempt, so that a connection which is slow to answer is not started anew
    // in each frame.
    retryIn_ = retryPause_;
    if (endpoint_ == nullptr || !endpoint_->IsRunning() ||
        !endpoint_->Connect(serverAddress_, serverPort_, config_.Serv_Key)) {
        // Doubles the pause when the attempt could not even start: 1 second would become 2, then
        // 4, up to kLastRetrySeconds. An attempt that starts and fails later is slowed down in
        // OnPeerDisconnected instead.
        retryPause_ = std::min(retryPause_ * 2.0f, kLastRetrySeconds);
    }
}

void GameClient::ReceiveResumeToken(const std::string& token) {
    if (!ResumeTokenFile::ValidToken(token)) {
        Log::Debug("Ficha de reanudación inválida");
        return;
    }
    resumeToken_ = token;
    // The file also holds gameID, which may still be that of an earlier match when the token
    // arrives. StartRound therefore stores the token again as soon as it sees a new id.
    StoreToken();
}

void GameClient::StoreToken() {
    // Without a data folder the token lives in memory only: a lost connection can be mended, but
    // not a restart of the game.
    if (!resumeToken_ || services_.dataFolder.empty()) {
        return;
    }
    // The server that holds the seat: home, or the one a Redirect sent the game to.
    ResumeTokenFile(services_.dataFolder)
        .Save({serverAddress_, serverPort_, gameID, *resumeToken_});
}

void GameClient::ForgetToken() {
    // Memory and file are cleared together. From here on OnPeerDisconnected treats a loss as
    // final, and the next start of the game does not look for the seat.
    resumeToken_.reset();
    if (!services_.dataFolder.empty()) {
        ResumeTokenFile(services_.dataFolder).Remove();
    }
}

void GameClient::ReceiveResume(NetDataReader& reader) {
    const bool resumed = reader.GetBool();
    const std::string why = reader.GetString();
    // An answer nobody waits for is ignored; otherwise it could throw a running match away through
    // the refusal path below.
    if (!resumeSent_) {
        return;
    }
    resumeSent_ = false;
    // An answer that cannot be read is treated like a refusal, whatever its first field said.
    if (resumed && !reader.Failed()) {
        return;  // the SeatView follows
    }
    Log::Info("online: the seat was not taken back: " + why);
    ForgetToken();
    reconnecting_ = false;
    matchUnderWay_ = false;
    ResetGameOver();
    SetVisible(softSpikes, false);
    gameState = GameState::FindMatch;
}

void GameClient::ReceiveSeatView(NetDataReader& reader) {
    // The fields come in a fixed order, so even those not needed here are read, to reach the ones
    // behind them.
    const std::int32_t id = reader.GetInt();
    const std::string rival = reader.GetString();
    const std::int32_t round = reader.GetInt();
    const bool dealer = reader.GetBool();
    const std::int32_t ownTotal = reader.GetInt();
    const std::int32_t rivalTotal = reader.GetInt();
    reader.GetString();  // the commitment: this round's start was not seen here, so no check
    const std::int32_t limit = reader.GetInt();
    reader.GetInt();  // reshuffles so far
    const std::vector<std::string> hand = reader.GetStringArray();
    const std::int32_t rivalCount = reader.GetInt();
    const std::vector<std::string> pile = reader.GetStringArray();
    const std::int32_t stockCount = reader.GetInt();
    const std::int32_t ownDiscards = reader.GetInt();
    const std::int32_t rivalDiscards = reader.GetInt();
    const bool myTurn = reader.GetBool();
    const std::int32_t msLeft = reader.GetInt();

    std::vector<std::string> unseen;
    // The negative counts are ruled out before the casts, which would turn them into huge numbers.
    // The four parts must then make up the whole deck: of 48 cards, a hand of 7, a pile of 4 and 7
    // for the rival leave exactly 30 for the stock.
    const bool valid = !reader.Failed() && rivalCount >= 0 && stockCount >= 0 &&
                       hand.size() + pile.size() + static_cast<std::size_t>(rivalCount) +
                               static_cast<std::size_t>(stockCount) ==
                           deck->_deck.size() &&
                       UnseenCards(hand, pile, unseen);
    if (!valid || !resumeToken_) {
        Log::Debug("Vista de la mesa inválida");
        SendErrorMatch();
        return;
    }
    // This comes before the lists are filled, because StartRound empties the table through
    // ResetRound. The coin or shuffle state it chooses is replaced below, since nothing is dealt
    // here.
    StartRound(dealer, {}, id, rival, std::max(1, round), ownTotal, rivalTotal);
    HideCoin();
    auto byId = [this](const std::string& cardId) {
        return GetCardObjectInList(cardId, deck->_deck);
    };
    auto faceUp = [](Card* card, Vec2 at) {
        card->Reset(at);
        card->Object()->sprite = card->frontCard;
        card->IsFromFaceDownToFaceUp = false;
        card->Selectable = true;
    };
    for (const std::string& cardId : hand) {
        Card* card = byId(cardId);
        faceUp(card, Deck::DeckPosition());
        player.handPlayer.push_back(card);
    }
    for (const std::string& cardId : pile) {
        Card* card = byId(cardId);
        faceUp(card, DiscardPilePosition());
        usedCardsTable.push_back(card);
    }
    for (std::size_t i = 0; i < unseen.size(); ++i) {
        Card* card = byId(unseen[i]);
        (i < static_cast<std::size_t>(rivalCount) ? cpu.handPlayer : cardsTable).push_back(card);
        standIns_.insert(card);
    }
    cardsThrowPlayer = ownDiscards;
    cardsThrowCpu = rivalDiscards;
    // StartRound gave the turn to the non-dealer, which holds only for the first move, so the
    // server's answer replaces it.
    turnGame = myTurn ? TurnGame::SinglePlayer : TurnGame::MachinePlayer;
    SetTurnLimit(limit);
    // After SetTurnLimit, which puts a full turn on the clock. A msLeft of 12500 becomes 12.5
    // seconds, and the clamp keeps the value between zero and the limit.
    elapsedPlayerTime =
        myTurn ? std::clamp(static_cast<float>(msLeft) / 1000.0f, 0.0f, turnLimit_) : turnLimit_;
    player.FindBestPlay();
    cpu.FindBestPlay();
    AutoSortHandPlayer();
    SortHandCpu();
    roundOnTable_ = true;
    reconnecting_ = false;
    connected = true;
    gameState = GameState::Playing;
    SetStatus(texts_.Connected());
    ReorderDrawCards();
    // What this seat saw of the round before the drop is not complete any more.
    if (deckCheck_.Active()) {
        Log::Info("online: no deck check for a round taken back");
    }
    // A record with a gap would make the replay report a disagreement where there is none, so the
    // record is given up.
    deckCheck_.Cancel();
    Log::Info("online: the seat was taken back");
}

void GameClient::ReceiveOpponentStatus(NetDataReader& reader) {
    const std::int32_t state = reader.GetInt();
    const std::int32_t msLeft = reader.GetInt();
    if (reader.Failed() || !matchUnderWay_) {
        return;
    }
    // State 1 means away; other values mean the opponent is back, and the normal status text is
    // restored once here. While away, the text is rewritten by StepOpponentAway in each frame.
    opponentAway_ = state == 1;
    opponentGraceLeft_ = std::max(0.0f, static_cast<float>(msLeft) / 1000.0f);
    if (!opponentAway_) {
        SetStatus(texts_.Connected());
    }
}

void GameClient::StepOpponentAway(float dt) {
    if (!opponentAway_) {
        return;
    }
    opponentGraceLeft_ = std::max(0.0f, opponentGraceLeft_ - dt);
    // Rounded up, so 4.2 seconds show as 5 and 0 appears only when the time is used up. Reaching 0
    // ends nothing here: the match goes on until the server says otherwise.
    SetStatus(
        texts_.OpponentReconnecting(opponentName, static_cast<int>(std::ceil(opponentGraceLeft_))));
}

void GameClient::RematchClick() {
    if (!rematchOffered_ || gameState != GameState::GameOver) {
        return;
    }
    // Withdrawn at once, which hides the button in the next frame and keeps a second click from
    // sending a second request.
    rematchOffered_ = false;
    writer_.Reset();
    writer_.PutInt(Tag(NetworkTags::Rematch));
    Send(writer_);
}

void GameClient::ReceiveRematch(std::int32_t state) {
    // State 0 tells that the opponent asks for another match; other values take the offer away.
    if (state == 0) {
        SetStatus(texts_.RematchAsked(opponentName));
    } else {
        rematchOffered_ = false;
    }
}

void GameClient::SendIdentity() {
    // A player without an identity stays anonymous: with no Identity answer rating_ remains empty,
    // and the record requests test for that.
    if (identity_ == nullptr) {
        return;
    }
    writer_.Reset();
    writer_.PutInt(Tag(NetworkTags::Identity));
    (void)writer_.PutString(identity_->Token());
    Send(writer_);
}

void GameClient::ReceiveIdentity(NetDataReader& reader) {
    const std::optional<OnlineRecords::IdentityAnswer> answer = OnlineRecords::ReadIdentity(reader);
    if (!answer || identity_ == nullptr) {
        Log::Debug("Respuesta Identity inesperada");
        return;
    }
    // A token comes with the answer when the server issues one. If it cannot be adopted, that is
    // only logged, and the rating is still shown for this session.
    if (!answer->issuedToken.empty() && !identity_->Adopt(answer->issuedToken)) {
        Log::Warning("online: the identity the server issued is not usable");
    }
    ratingChanged_ = false;
    SetRating({answer->rating, answer->deviation});
    // After SetRating, because AskLastMatches sends nothing while no rating is known.
    AskLastMatches();
}

void GameClient::SetRating(const OnlineRecords::Rating& rating) {
    // The store keeps the rating number alone; the deviation stays in memory for the display.
    rating_ = rating;
    records_->SetRating(rating);
    services_.store->SetInt(SettingsKeys::OnlineRating, rating.rating);
    services_.store->Save();
}

void GameClient::AskLastMatches() {
    // These are the conditions for a useful answer, and a missing one is no error: callers ask
    // whenever they return to the lobby, and nothing is sent.
    if (!rating_ || !connected || !protocol2_) {
        return;
    }
    writer_.Reset();
    writer_.PutInt(Tag(NetworkTags::LastMatches));
    Send(writer_);
}

void GameClient::ReceiveLastMatches(NetDataReader& reader) {
    const auto matches = OnlineRecords::ReadLastMatches(reader);
    if (!matches || !rating_) {
        Log::Debug("Respuesta LastMatches inesperada");
        return;
    }
    records_->SetLastMatches(*matches);
    // The latest match's rating is the player's rating now.
    if (ratingChanged_ && !matches->empty()) {
        SetRating({matches->front().ratingAfter, std::nullopt});
    }
}

void GameClient::LeaderboardClick() {
    if (!rating_ || !connected || gameState != GameState::FindMatch) {
        return;
    }
    // The board opens before the answer arrives, and ReceiveLeaderboard fills it in later.
    records_->OpenBoard();
    writer_.Reset();
    writer_.PutInt(Tag(NetworkTags::Leaderboard));
    Send(writer_);
}

void GameClient::ReceiveLeaderboard(NetDataReader& reader) {
    const auto board = OnlineRecords::ReadLeaderboard(reader);
    if (!board || !rating_) {
        Log::Debug("Respuesta Leaderboard inesperada");
        return;
    }
    records_->SetLeaderboard(*board);
}

void GameClient::ReceiveRefused(NetDataReader& reader) {
    const std::int32_t reason = reader.GetInt();
    const std::string detail = reader.GetString();
    Log::Info("online: the server refused the connection (" + std::to_string(reason) +
              "): " + detail);
    // A Hello that still arrives after the refusal is then ignored. The game state is left as it
    // is; only the text tells the player what happened.
    helloPending_ = false;
    SetStatus(reason == static_cast<std::int32_t>(RefusalReason::UnsupportedVersion)
                  ? texts_.WrongVersion()
                  : texts_.ConnectionFailure());
}

// The one place where a loss is settled, also called by hand from SwitchServer, DropConnection and
// StepReconnect. There are three outcomes, tried in this order: a held seat is tried again, a
// failed ticket leads back to the home server, and otherwise the match is dropped and the player
// has to connect anew.
void GameClient::OnPeerDisconnected(NetPeerId /*peer*/, DisconnectReason reason) {
    Log::Debug(std::string("Desconectado del servidor: ") + DisconnectReasonName(reason));
    connected = false;
    serverPeerKnown_ = false;
    helloPending_ = false;
    resumeSent_ = false;
    // A seat can only be held if there is a token and a match it belongs to. A server that does
    // not support the version would refuse each further attempt, so that reason counts as final.
    const bool seatHeld = services_.protocol >= 2 && resumeToken_ &&
                          (matchUnderWay_ || reconnecting_) &&
                          reason != DisconnectReason::UnsupportedVersion;
    if (seatHeld && (!reconnecting_ || graceLeft_ > 0.0f)) {
        // The server holds the seat for a while: try again, more slowly each time.
        if (!reconnecting_) {
            // The first loss starts the grace period. Losses during the attempts leave it running
            // and only lengthen the pause, so the total time stays bounded however often the
            // connection breaks.
            reconnecting_ = true;
            graceLeft_ = kGraceSeconds;
            retryPause_ = kFirstRetrySeconds;
            Log::Info("online: the connection was lost; taking the seat back");
        } else {
            retryPause_ = std::min(retryPause_ * 2.0f, kLastRetrySeconds);
        }
        retryIn_ = retryPause_;
        // What was queued or awaited belongs to the lost connection. The view of the seat brings
        // the table as it is now, and a message applied on top of that would count a move twice.
        pending_.clear();
        waitingDraw_ = false;
        waitingReshuffle_ = false;
        SetVisible(countdownLabel, false);
        SetStatus(texts_.Reconnecting());
        gameState = GameState::WaitingServer;
        return;
    }
    if (ticket_) {
        // The host could not be reached: search again at home.
        ticket_.reset();
        // The ticket is dropped before the switch, as SwitchServer may call back into this method.
        // AfterHello then searches again under the same name.
        searchOnConnect_ = true;
        SwitchServer(config_.Serv_Address, services_.deployment->serverPort);
        return;
    }
    searchOnConnect_ = false;
    reconnecting_ = false;
    protocol2_ = false;
    if (softSpikes->visible) {
        softSpikes->visible = false;
    }
    HideGameOver();
    SetVisible(continueButton, false);
    SetVisible(scorePanel, false);
    SetVisible(roundPointsLabel, false);
    // A match cut off by the connection is not counted.
    matchUnderWay_ = false;
    ResetGameOver();
    // The text and the state come last because ResetGameOver sets both for a connected lobby.
    SetStatus(texts_.ConnectionEnded(reason));
    gameState = GameState::Disconnected;
}

void GameClient::OnNetworkError(int socketError) {
    Log::Debug("Error de red " + std::to_string(socketError));
}

void GameClient::OnConnectionRequest() {
    Log::Debug("Conexión entrante rechazada");
}

// --- Receiving -----------------------------------------------------------------------------------

void GameClient::OnNetworkReceive(NetPeerId /*peer*/, std::span<const std::uint8_t> message) {
    if (message.empty()) {
        return;
    }
    // The observer sees each message that is not empty, before it is read, and also those that are
    // later queued or ignored.
    if (onMessage_) {
        onMessage_(message, Protocol());
    }
    NetDataReader reader(message);
    Log::Debug("Bytes recibidos: " + std::to_string(reader.AvailableBytes()));
    // A message begins with a tag of four bytes; anything shorter cannot be told apart and is
    // dropped.
    if (reader.AvailableBytes() < 4) {
        return;
    }
    Dispatch(reader, message);
}

// Picks the messages that change the round on the table. Those must wait until the cards are
// dealt; the others concern the connection, the lobby or the match as a whole and are handled at
// once.
bool GameClient::TableMessage(NetworkTags tag) const {
    switch (tag) {
        case NetworkTags::PlayCard:
        case NetworkTags::PickTableCard:
        case NetworkTags::PickDeckCard:
        case NetworkTags::ShuffleDiscardedCards:
        case NetworkTags::Close:
        case NetworkTags::LayoffCard:
        case NetworkTags::FinishLayoffCard:
        case NetworkTags::RoundEnd:
        case NetworkTags::EndMatch:
            return true;
        default:
            return false;
    }
}

void GameClient::Dispatch(NetDataReader& reader, std::span<const std::uint8_t> message) {
    const std::int32_t value = reader.GetInt();
    // Tested before the cast, so that a number from the network never becomes a tag that does not
    // exist.
    if (value < 0 || value >= NetworkTagsCount) {
        return;
    }
    const auto tag = static_cast<NetworkTags>(value);
    if (TableMessage(tag)) {
        // The opponent may move before this device has finished dealing: keep the moves, in
        // order, until the table is ready.
        const bool dealing = gameState == GameState::Coin || gameState == GameState::Shuffling ||
                             gameState == GameState::DealCards;
        // A queue that is not empty keeps growing even after the deal is over. If move A still
        // waits when B arrives, applying B directly would put it before A.
        if (dealing || !pending_.empty()) {
            // The bytes are copied because the span belongs to the caller and may not outlive this
            // call.
            pending_.push_back({tag, {message.begin(), message.end()}});
            return;
        }
        // The end of the match may arrive after the player left the round's points.
        if (!roundOnTable_ && !(tag == NetworkTags::EndMatch && matchUnderWay_)) {
            Log::Debug("Mensaje de mesa sin partida: " + std::to_string(value));
            return;
        }
        ApplyTableMessage(tag, reader);
        return;
    }
    switch (tag) {
        case NetworkTags::On_Player_Disconnected:
            SetVisible(softSpikes, false);
            // The opponent's departure wins the match for this player, unless a result is already
            // known.
            if (!MatchAlreadyOver(value)) {
                EndMatch(TurnGame::SinglePlayer, texts_.OpponentDisconnected());
            }
            break;
        case NetworkTags::Welcome:
            Log::Debug("Bienvenida del servidor");
            break;
        case NetworkTags::Hello:
            ReceiveHello(reader);
            break;
        case NetworkTags::Refused:
            ReceiveRefused(reader);
            break;
        case NetworkTags::ResumeToken:
            ReceiveResumeToken(reader.GetString());
            break;
        case NetworkTags::Resume:
            ReceiveResume(reader);
            break;
        case NetworkTags::SeatView:
            ReceiveSeatView(reader);
            break;
        case NetworkTags::OpponentStatus:
            ReceiveOpponentStatus(reader);
            break;
        case NetworkTags::Identity:
            ReceiveIdentity(reader);
            break;
        case NetworkTags::LastMatches:
            ReceiveLastMatches(reader);
            break;
        case NetworkTags::Leaderboard:
            ReceiveLeaderboard(reader);
            break;
        case NetworkTags::Redirect:
            ReceiveRedirect(reader);
            break;
        case NetworkTags::Ticket:
            ReceiveTicketAnswer(reader);
            break;
        case NetworkTags::Rematch: {
            const std::int32_t state = reader.GetInt();
            if (!reader.Failed()) {
                ReceiveRematch(state);
            }
            break;
        }
        case NetworkTags::Player_Ready:
            SetVisible(softSpikes, true);
            SetStatus(texts_.FindingMatch());
            break;
        case NetworkTags::GameSetup:
            ReceiveGameSetup(reader);
            break;
        case NetworkTags::TimeExceeded:
            // The message tells that the opponent's time ran out, so the win goes to this player.
            // This device's own time-out is found by RunTurnTimer.
            if (!MatchAlreadyOver(value)) {
                EndMatch(TurnGame::SinglePlayer, texts_.OpponentTimeExpired());
            }
            break;
        case NetworkTags::ErrorMatch: {
            const std::int32_t code = reader.GetInt();
            ReceiveErrorMatch(code);
            break;
        }
        default:
            break;
    }
}

// Also true when no match is under way, so a stray message about an ending changes nothing in the
// lobby and counts no win.
bool GameClient::MatchAlreadyOver(std::int32_t tag) const {
    // The opponent's departure or time-out may cross this device's own end of the match
    // (its time ran out, or the points decided it) on the wire; the result already known
    // stands.
    if (gameState != GameState::GameOver && matchUnderWay_) {
        return false;
    }
    Log::Debug("Partida ya terminada: " + std::to_string(tag));
    return true;
}

void GameClient::DrainPending() {
    // Both conditions are tested again for each message, because applying one may end the round or
    // empty the queue.
    while (!pending_.empty() && roundOnTable_) {
        // Moved out of the queue before it is applied: EndMatch and ResetRound clear pending_, and
        // the message would vanish while it is being read.
        Pending next = std::move(pending_.front());
        pending_.pop_front();
        NetDataReader reader(next.bytes);
        // Skips the tag, which Dispatch has already read and stored beside the bytes.
        reader.GetInt();
        ApplyTableMessage(next.tag, reader);
    }
    // What is left belongs to a round that is gone and must not be applied to the next one.
    if (!roundOnTable_) {
        pending_.clear();
    }
}

void GameClient::ApplyTableMessage(NetworkTags tag, NetDataReader& reader) {
    switch (tag) {
        case NetworkTags::PlayCard:
        case NetworkTags::PickTableCard:
        case NetworkTags::PickDeckCard: {
            const std::string cardId = reader.GetString();
            // Under protocol 2 the same tag has two meanings: with a card id it answers this
            // seat's own draw, without one it tells that the opponent drew a card which stays
            // hidden.
            if (protocol2_ && tag == NetworkTags::PickDeckCard && !cardId.empty()) {
                ReceiveOwnDraw(cardId);
                break;
            }
            // Called before the move is checked against the table, so the observer also hears of
            // moves that are refused below. This seat's own draw has left by the branch above.
            if (onMoveReceived) {
                onMoveReceived(tag, cardId);
            }
            if (tag == NetworkTags::PlayCard) {
                // A card the opponent drew from the stock shows its face only now.
                if (protocol2_) {
                    // The result is not tested here: if the card could not be revealed,
                    // RivalPlayCard does not find it in the hand and reports the error itself.
                    RevealRivalCard(cardId);
                }
                RivalPlayCard(cardId);
            } else if (tag == NetworkTags::PickTableCard) {
                RivalPickUsedCard(cardId);
            } else if (protocol2_) {
                // A card left the stock for the opponent's hand: the top stand-in goes.
                if (cardsTable.empty()) {
                    Log::Debug("Carta del rival no encontrada");
                    SendErrorMatch();
                    break;
                }
                RivalPickDeckCard(cardsTable.front()->CardID);
            } else {
                RivalPickDeckCard(cardId);
            }
            break;
        }
        case NetworkTags::ShuffleDiscardedCards:
            // Under protocol 2 the new order stays unknown to this device; under protocol 1 the
            // message lists the cards in their new order.
            if (protocol2_) {
                ReceiveReshuffle(reader);
            } else {
                ShuffleDiscardCards(reader.GetStringArray());
            }
            break;
        case NetworkTags::Close:
            ReceiveClose(reader);
            break;
        case NetworkTags::LayoffCard:
            ReceiveLayoff(reader.GetString());
            break;
        case NetworkTags::FinishLayoffCard:
            ReceiveFinishLayoff();
            break;
        case NetworkTags::RoundEnd:
            ReceiveRoundEnd(reader);
            break;
        case NetworkTags::EndMatch:
            ReceiveEndMatch(reader);
            break;
        default:
            break;
    }
}

void GameClient::ReceiveGameSetup(NetDataReader& reader) {
    if (protocol2_) {
        ReceiveSeatDeal(reader);
        return;
    }
    const bool dealer = reader.GetBool();
    const std::vector<std::string> order = reader.GetStringArray();
    const std::int32_t id = reader.GetInt();
    const std::string rival = reader.GetString();
    if (reader.Failed()) {
        Log::Debug("GameSetup incompleto");
        return;
    }
    // The server's extension: the round and both totals (absent for the first round of a
    // server that does not follow a close).
    int round = 1;
    int ownTotal = 0;
    int rivalTotal = 0;
    if (!reader.EndOfData()) {
        const std::int32_t r = reader.GetInt();
        const std::int32_t own = reader.GetInt();
        const std::int32_t other = reader.GetInt();
        // An extension that breaks off leaves the defaults of round 1 and zero totals. A round
        // number of 0 or less counts as 1, which StartRound treats as the start of a match.
        if (!reader.Failed()) {
            round = std::max(1, r);
            ownTotal = own;
            rivalTotal = other;
        }
    }
    StartRound(dealer, order, id, rival, round, ownTotal, rivalTotal);
}

void GameClient::ReceiveSeatDeal(NetDataReader& reader) {
    const bool dealer = reader.GetBool();
    const std::vector<std::string> hand = reader.GetStringArray();
    const std::string firstDiscard = reader.GetString();
    const std::int32_t stockCount = reader.GetInt();
    const std::int32_t id = reader.GetInt();
    const std::string rival = reader.GetString();
    const std::int32_t round = reader.GetInt();
    const std::int32_t ownTotal = reader.GetInt();
    const std::int32_t rivalTotal = reader.GetInt();
    const std::string commitment = reader.GetString();
    const std::int32_t limit = reader.GetInt();
    // The deal's positions: the non-dealer 0-6, the dealer 7-13, the first discard 14, the
    // stock from 15. The positions this seat cannot see get the other cards in a fixed order,
    // as stand-ins.
    std::vector<std::string> unseen;
    // The counts must fit the deck this device built: 7 cards in the hand, and a stock of the deck
    // less two hands and the first discard, so 33 for a deck of 48. UnseenCards then makes sure
    // that the known cards exist and differ.
    const bool valid = !reader.Failed() && hand.size() == static_cast<std::size_t>(HANDSIZE) &&
                       stockCount == Size(deck->_deck) - 2 * HANDSIZE - 1 &&
                       UnseenCards(hand, {firstDiscard}, unseen);
    if (!valid) {
        Log::Debug("GameSetup incompleto");
        SendErrorMatch();
        return;
    }
    std::vector<std::string> order;
    std::size_t nextUnseen = 0;
    const std::size_t ownFirst = dealer ? HANDSIZE : 0;
    // Builds a full deal around the known cards. For a dealer, positions 0 to 6 take unseen[0] to
    // unseen[6], 7 to 13 the own hand, 14 the first discard, and 15 onwards goes on with
    // unseen[7]. There are as many unseen cards as free positions, so the index cannot run past
    // the end.
    for (std::size_t i = 0; i < deck->_deck.size(); ++i) {
        if (i >= ownFirst && i < ownFirst + HANDSIZE) {
            order.push_back(hand[i - ownFirst]);
        } else if (i == 2 * HANDSIZE) {
            order.push_back(firstDiscard);
        } else {
            order.push_back(unseen[nextUnseen++]);
        }
    }
    StartRound(dealer, order, id, rival, std::max(1, round), ownTotal, rivalTotal);
    SetTurnLimit(limit);
    // After StartRound, because its ResetRound empties standIns_. Each card apart from the hand
    // and the first discard is marked as not yet known.
    for (Card* card : deck->_deck) {
        const std::string& cardId = card->CardID;
        if (cardId != firstDiscard && std::find(hand.begin(), hand.end(), cardId) == hand.end()) {
            standIns_.insert(card);
        }
    }
    // The record gets what the server stated, not the made-up order. It runs from here until
    // CheckDeck closes it or a resumed seat cancels it.
    deckCheck_.Begin(commitment, dealer, hand, firstDiscard);
}

void GameClient::StartRound(bool dealer, const std::vector<std::string>& order, std::int32_t id,
                            const std::string& rival, int round, int ownTotal, int rivalTotal) {
    // Both forms of the deal and the restored seat come through here. The old round is cleared
    // first, so the values set below are not wiped again.
    ResetRound();
    HideGameOver();
    SetVisible(continueButton, false);
    SetVisible(scorePanel, false);
    summary.Hide();
    // From now on leaving counts as a loss, and RecordMatch will count one result for this match.
    matchUnderWay_ = true;
    playerIsDealer = dealer;
    deck->Shuffle(order);
    deck->ResetWithoutShuffle();
    // Compared before gameID is overwritten. Later rounds and a restored seat carry the same id,
    // so the token file is written again only for a new match.
    const bool newGame = gameID != id;
    gameID = id;
    if (newGame) {
        StoreToken();
    }
    rematchOffered_ = false;
    opponentName = rival;
    prompts.SetRivalName(opponentName);
    ClearTableNotes();
    roundNumber = round;
    matchWinner.reset();
    // The non-dealer moves first.
    turnGame = dealer ? TurnGame::MachinePlayer : TurnGame::SinglePlayer;
    SetVisible(softSpikes, false);
    SetText(playerNameLabel, playerName);
    SetText(rivalNameLabel, opponentName);
    player.Reset();
    cpu.Reset();
    player.totalPoints = ownTotal;
    cpu.totalPoints = rivalTotal;
    ShowPoints();
    // A new match tosses the coin; later rounds go straight to the shuffle.
    gameState = round <= 1 ? GameState::Coin : GameState::Shuffling;
}

void GameClient::ReceiveErrorMatch(std::int32_t code) {
    SetStatus(texts_.ServerError(code));
    // Refused before a match began, so there is no table to clear and the connection stays useful.
    if (code == static_cast<std::int32_t>(ServerError::NameTaken) && !matchUnderWay_) {
        // Not queued: the player stays in the lobby to choose another name.
        SetVisible(softSpikes, false);
        gameState = GameState::FindMatch;
        return;
    }
    Log::Debug("Error de partida " + std::to_string(code));
    SetVisible(continueButton, true);
    SetVisible(countdownLabel, false);
    SetVisible(softSpikes, false);
    HideCoin();
    pending_.clear();
    waitingReshuffle_ = false;
    // The table is dead from here: later table messages are turned away by Dispatch, and the
    // Continue button leads back to the lobby.
    roundOnTable_ = false;
    // An abandoned match is not counted.
    matchUnderWay_ = false;
    gameState = GameState::ErrorMatch;
}

// --- Frame step ----------------------------------------------------------------------------------

void GameClient::Update(float dt) {
    // The network comes first: Poll calls back into this object, so the steps below work with what
    // has just arrived. They run in a fixed order, with the buttons brought up to date before the
    // keyboard looks at which of them are visible.
    if (endpoint_ != nullptr) {
        endpoint_->Poll(*this);
    }
    // Picks up messages that are still queued although the deal is over. The usual place for this
    // is the end of StepDealCards.
    if (!pending_.empty() && roundOnTable_ && gameState != GameState::Coin &&
        gameState != GameState::Shuffling && gameState != GameState::DealCards) {
        DrainPending();
    }
    StepReconnect(dt);
    StepOpponentAway(dt);
    FollowShape(TableShape());
    SetVisibilityButtons();
    HandlePointer();
    HandleKeyboard();
    DrawRoundMarks();
    badges.Update(cardsTable, usedCardsTable, player, cpu, RoundShows());
    switch (gameState) {
        case GameState::Coin:
            StepCoin();
            break;
        case GameState::Shuffling:
            StepShuffling();
            break;
        case GameState::DealCards:
            StepDealCards();
            break;
        case GameState::Playing:
            StepPlaying(dt);
            break;
        case GameState::DiscardCard:
        case GameState::WaitingServer:
            // RunTurnTimer is not called here, so the turn's clock stands still while the server's
            // answer is awaited. Without a round there are no cards to put in order.
            if (roundOnTable_) {
                ReorderDrawCards();
            }
            break;
        case GameState::LayOff:
            StepLayOff();
            RunTurnTimer(dt);
            break;
        case GameState::RoundEnd:
            StepRoundEnd();
            break;
        case GameState::GameOver:
            // Continue is offered once the cards have come to rest, and the test of its visibility
            // makes this happen once.
            if (!CheckAnimations() && !continueButton->visible) {
                SetVisible(continueButton, true);
            }
            break;
        case GameState::TotalMatches:
            if (!CheckAnimations() && !continueButton->visible) {
                SetVisible(continueButton, true);
                ShowTotalWins();
            }
            break;
        default:
            break;
    }
    // After the state's step, because that may sort the hand or move the chosen card, and the
    // raised card has to follow.
    PlaceDiscardChoice();
    prompts.Update(dt, PromptView());
}

void GameClient::LateUpdate(float /*dt*/) {
    // After every Update, so that the quit dialog leaves this Escape to the panel.
    if (records_->BoardOpen() && GetScene()->Input().GetKeyDown(Key::Escape)) {
        records_->CloseBoard();
    }
}

void GameClient::SetVisibilityButtons() {
    // Works by hiding the move buttons first and showing again what the state allows, in each
    // frame. No other code has to remember to hide them when the turn or the hand changes.
    SetVisible(knockButton, false);
    SetVisible(menosDiezButton, false);
    SetVisible(runColorButton, false);
    SetVisible(shuffleDiscardedCardsButton, false);
    const bool myTurn = gameState == GameState::Playing && turnGame == TurnGame::SinglePlayer;
    // AllowedClose is asked only in the player's own turn, and it names at most one kind of close,
    // so no more than one of the three buttons appears.
    if (auto close = myTurn ? TableRules::AllowedClose(player, cardsThrowPlayer, cardsThrowCpu)
                            : std::nullopt) {
        SetVisible(*close == TableRules::CloseKind::runcolor    ? runColorButton
                   : *close == TableRules::CloseKind::menosdiez ? menosDiezButton
                                                                : knockButton,
                   true);
    }
    SetVisible(sortButton, RoundShows() && !player.handPlayer.empty());
    SetVisible(connectButton, gameState == GameState::Disconnected);
    // Tied to the Continue button, so both choices appear together once the table has come to
    // rest.
    SetVisible(rematchButton,
               gameState == GameState::GameOver && rematchOffered_ && continueButton->visible);
    const bool cancellable =
        gameState == GameState::Connecting || gameState == GameState::waitingMatch;
    SetVisible(cancelButton, cancellable);
    // The spinner is only switched on here. Switching it off is left to whatever ends the waiting,
    // since it also turns while an opponent is sought.
    if (gameState == GameState::Connecting) {
        SetVisible(softSpikes, true);
    }
    const bool lobby = gameState == GameState::FindMatch;
    records_->Update(lobby);
    SetVisible(nameLabel, lobby && !records_->BoardOpen());
    SetVisible(inputField, lobby && !records_->BoardOpen());
    SetVisible(findMatchButton, lobby && !records_->BoardOpen());
    const bool status = gameState == GameState::Netfailed || gameState == GameState::Connecting ||
                        gameState == GameState::FindMatch || gameState == GameState::waitingMatch ||
                        gameState == GameState::GameOver ||
                        gameState == GameState::ConnectionError ||
                        gameState == GameState::ErrorMatch ||
                        gameState == GameState::Disconnected || reconnecting_ || opponentAway_;
    SetVisible(netStatusText, status);
    SetVisible(netStatusPanel, status);
    // The stock is empty and both hands have seven cards, so nobody is between a draw and a
    // discard. Only then can the player ask for the pile to be turned over.
    if (myTurn && cardsTable.empty() && Size(player.handPlayer) == HANDSIZE &&
        Size(cpu.handPlayer) == HANDSIZE) {
        SetVisible(shuffleDiscardedCardsButton, true);
    }
}

void GameClient::HandlePointer() {
    const InputState& input = GetScene()->Input();
    const bool touch = input.touchCount > 0;
    // Clicks and touches count when they are released. If there is a touch, the mouse is not
    // looked at.
    const bool released = touch ? input.GetTouch(0).phase == TouchPhase::Ended : input.mouseUp;
    // Input is dropped while cards move, since a card in flight would be hit where it happens to
    // be, and while the home panel lies over the table.
    if (!released || CheckAnimations() || (homePanel != nullptr && homePanel->IsShown())) {
        return;
    }
    const Vec2 screen = touch ? input.GetTouch(0).position : input.mousePosition;
    HandleInput(GetScene()->ScreenToWorld(screen));
}

void GameClient::HandleKeyboard() {
    if ((homePanel != nullptr && homePanel->IsShown()) || CheckAnimations()) {
        return;
    }
    const TableKeys keys = TableKeys::Read(GetScene()->Input());
    // Enter has two meanings: with a card chosen for the discard it throws that card, otherwise it
    // presses Continue. touchCard is lent for the one call, as if the card had been clicked.
    if (keys.enter && DiscardChoice() != nullptr) {
        touchCard = discardChoice_;
        HandleInputPlayerHand();
        touchCard = nullptr;
        return;
    }
    if (keys.proceed || keys.enter) {
        PressButton(continueButton);
        return;
    }
    if (gameState == GameState::Playing) {
        // The hand is measured before and after, because a draw may be refused or, under protocol
        // 2, come only with the server's answer. Without a new card there is nothing to sort.
        const std::size_t held = player.handPlayer.size();
        // With an empty stock the draw key turns the pile over instead, provided that the button
        // for it is shown.
        if (keys.drawStock && shuffleDiscardedCardsButton->visible) {
            PressButton(shuffleDiscardedCardsButton);
        } else if (keys.drawStock && !cardsTable.empty()) {
            HandleInputDeck();
        } else if (keys.takePile && !usedCardsTable.empty()) {
            HandleInputUsedCards();
        }
        if (player.handPlayer.size() != held) {
            AutoSortHandPlayer();
            // A close key in the same frame presses the close the hand allows now.
            SetVisibilityButtons();
        }
    }
    // The state is read again, because a key handled above may have sent the game to
    // WaitingServer, where a close is no longer possible.
    PressCloseKey(keys, gameState == GameState::Playing);
}

void GameClient::PressButton(GameObject* button) {
    // A button that is not shown cannot be pressed by a key either, so the rules in
    // SetVisibilityButtons hold for the keyboard too.
    if (button != nullptr && button->visible) {
        button->GetButton().Click();
    }
}

void GameClient::StepCoin() {
    if (!coin->visible) {
        coin->visible = true;
        NamedAnimation& animation = coin->Animation();
        animation.Play(playerIsDealer ? T::CoinAnimFront : T::CoinAnimFace);
    }
    // Moves on in the same frame; the waiting for the coin to stop is done by StepShuffling.
    gameState = GameState::Shuffling;
}

void GameClient::StepShuffling() {
    const NamedAnimation& animation = coin->Animation();
    const bool coinTurning = coin->visible && (animation.IsInState(T::CoinAnimFront) ||
                                               animation.IsInState(T::CoinAnimFace));
    // Later rounds come here with the coin hidden, so for them only the cards have to be at rest.
    if (coinTurning || CheckAnimations()) {
        return;
    }
    gameState = GameState::DealCards;
    coin->visible = false;
    if (sound) {
        GetScene()->PlaySound(T::ShuffleSoundPath);
    }
    if (!reducedMotion) {
        deck->ShowShuffleAnimation();
    }
    ShowAlert(texts_.ShuffleAlert(playerIsDealer));
}

void GameClient::StepDealCards() {
    // Runs over several frames, one hand at a time: the test for an empty hand lets each be dealt
    // once, and CheckAnimations holds the second back until the first has arrived. The non-dealer
    // is served first, which matches the order of the deal, where its cards stand at positions 0
    // to 6.
    if (playerIsDealer) {
        if (!CheckAnimations() && cpu.handPlayer.empty()) {
            DealToCpu();
            ReorderDrawCards();
        }
        if (!CheckAnimations() && player.handPlayer.empty()) {
            DealToPlayer();
        }
    } else {
        if (!CheckAnimations() && player.handPlayer.empty()) {
            DealToPlayer();
        }
        if (!CheckAnimations() && cpu.handPlayer.empty()) {
            DealToCpu();
            ReorderDrawCards();
        }
    }
    // Until both hands are dealt and at rest the state remains DealCards, so arriving table
    // messages go on being queued.
    if (CheckAnimations() || player.handPlayer.empty() || cpu.handPlayer.empty()) {
        return;
    }
    InitDeal();
    gameState = GameState::Playing;
    turnGame = playerIsDealer ? TurnGame::MachinePlayer : TurnGame::SinglePlayer;
    ShowAlert(texts_.DealAlert(playerIsDealer));
    player.FindBestPlay();
    cpu.FindBestPlay();
    AutoSortHandPlayer();
    ReorderDrawCards();
    // Must be set before DrainPending, which throws the queue away when no round is on the table.
    // The state is Playing by now, so the opponent's early moves are applied to a finished deal.
    roundOnTable_ = true;
    DrainPending();
}

void GameClient::StepPlaying(float dt) {
    ReorderDrawCards();
    RunTurnTimer(dt);
}

void GameClient::RunTurnTimer(float dt) {
    const bool ownClock = (gameState == GameState::Playing && turnGame == TurnGame::SinglePlayer) ||
                          gameState == GameState::LayOff;
    if (!ownClock) {
        // The label's visibility tells whether the clock was running, so it is wound back to a
        // full turn once, when the player's turn has ended.
        if (countdownLabel->visible) {
            elapsedPlayerTime = turnLimit_;
            countdownLabel->visible = false;
            SetText(countdownLabel, std::to_string(static_cast<int>(turnLimit_)));
            countdownLabel->Label().color = Color::White();
        }
        return;
    }
    elapsedPlayerTime -= dt;
    countdownLabel->visible = true;
    // Fractions are cut off, so 0 shows during the last second. With a limit of 60 the number
    // turns yellow at 40 and red at 20.
    SetText(countdownLabel, std::to_string(static_cast<int>(std::trunc(elapsedPlayerTime))));
    // Red in the last third of the turn, yellow in the second.
    if (elapsedPlayerTime <= turnLimit_ / 3.0f) {
        countdownLabel->Label().color = Color::Red();
    } else if (elapsedPlayerTime <= turnLimit_ * 2.0f / 3.0f) {
        countdownLabel->Label().color = kYellow;
    }
    if (elapsedPlayerTime > 0.0f) {
        return;
    }
    if (gameState == GameState::LayOff) {
        // The lay-off's time is over: it ends as if the player had pressed Continue.
        ContinueClick();
        return;
    }
    // The match ends here without waiting for an answer. If the opponent's departure crosses this
    // on the wire, MatchAlreadyOver keeps the result.
    EndMatch(TurnGame::MachinePlayer, texts_.TimeExpired());
    writer_.Reset();
    writer_.PutInt(Tag(NetworkTags::TimeExceeded));
    writer_.PutInt(gameID);
    Send(writer_);
}

TableLayout::Shape GameClient::TableShape() const {
    const Scene* scene = GetScene();
    if (scene == nullptr) {
        return TableLayout::Shape::Wide;
    }
    // The table follows the screen's shape while cards are shown, and also while they are dealt
    // and after the match. The lobby keeps the wide layout on any screen.
    switch (gameState) {
        case GameState::Shuffling:
        case GameState::DealCards:
        case GameState::GameOver:
            return TableLayout::ShapeFor(scene->ScreenSize());
        default:
            return RoundShows() ? TableLayout::ShapeFor(scene->ScreenSize())
                                : TableLayout::Shape::Wide;
    }
}

void GameClient::PlaceOwnObjects() {
    using Spot = TableLayout::Spot;
    PlaceAt(sortButton, Spot::SortButton);
    PlaceAt(rematchButton, Spot::RematchButton);
    PlaceAt(playerNameLabel, Spot::PlayerName);
    PlaceAt(rivalNameLabel, Spot::RivalName);
    PlaceAt(countdownLabel, Spot::Countdown);
    PlaceAt(coin, Spot::Coin);
    if (homePanel != nullptr) {
        PlaceAt(homePanel->backButton, Spot::MenuButton);
    }
}

bool GameClient::RoundShows() const {
    switch (gameState) {
        case GameState::Playing:
        case GameState::DiscardCard:
        case GameState::LayOff:
        case GameState::RoundEnd:
            return true;
        case GameState::WaitingServer:
            // WaitingServer is used both during a round and while a connection is being restored,
            // so only roundOnTable_ tells whether there are cards to show.
            return roundOnTable_;
        default:
            return false;
    }
}

void GameClient::DrawRoundMarks() {
    // Three states can follow a close, and cpuRevealed_ has to be set as well: marking the melds
    // earlier would show what the hidden hand holds.
    const bool closed =
        cpuRevealed_ && (gameState == GameState::LayOff || gameState == GameState::WaitingServer ||
                         gameState == GameState::RoundEnd);
    const bool scored = gameState == GameState::RoundEnd && roundScored && IsVisible(scorePanel);
    // Only what the server revealed is marked: the opponent's hand once it is turned up.
    rivalMarks.Update(cpu, MarkHeights(TableLayout::Row::Rival), closed,
                      scored ? &rivalDeadwood_ : nullptr);
    playerMarks.Update(player, MarkHeights(TableLayout::Row::Player), scored,
                       scored ? &playerDeadwood_ : nullptr);
}

RoundSummary::Facts GameClient::SummaryFacts() const {
    // Both enumerations list the closes in the wire's order.
    return RoundFacts::Gather(
        summary, opponentName, player, cpu,
        {playerWhoCloseGame == TurnGame::SinglePlayer,
         static_cast<TableRules::CloseKind>(closeGameType), playerLaidOff_, rivalLaidOff_});
}

void GameClient::SortClick() {
    // Online the row has no order of the player's own: the button turns between rank and suit.
    const bool bySuit = RowOrder() == HandOrder::Kind::Rank;
    // The two flags are set as opposites, which keeps the rule that exactly one of them is true.
    sortByRank = !bySuit;
    sortBySuit = bySuit;
    SetText(sortButton, HandOrder::Caption(RowOrder(), texts_.Spanish()));
    AutoSortHandPlayer();
}

void GameClient::SetTurnLimit(std::int32_t seconds) {
    // A limit that would end every turn at once is not one: the table keeps its own.
    turnLimit_ = seconds > 0 ? static_cast<float>(seconds) : kTurnSeconds;
    // Puts a full turn on the clock. A caller that joins a turn already running has to set the
    // remaining time afterwards.
    elapsedPlayerTime = turnLimit_;
}

void GameClient::StepLayOff() {
    ReorderDrawCards();
    if (!CheckAnimations() && !continueButton->visible) {
        SetVisible(continueButton, true);
    }
}

void GameClient::StepRoundEnd() {
    ReorderDrawCards();
    // ReceiveFinishLayoff enters this state before the points have arrived. Continue therefore
    // waits for roundScored as well as for the cards to come to rest.
    if (CheckAnimations() || continueButton->visible || !roundScored) {
        return;
    }
    SetVisible(continueButton, true);
}

// --- Lobby and alerts ----------------------------------------------------------------------------

void GameClient::InputFieldValueChangeCheck(const std::string& text) {
    // The colour is only a warning while typing; PlayerIsReady is what refuses the name.
    inputField->GetInputField().textColor =
        OnlineNameRule::HasForbiddenCharacter(text) ? Color::Red() : Color::Black();
}

void GameClient::PlayerIsReady() {
    const std::string name = inputField->GetInputField().Text();
    if (name.empty()) {
        // An alert already on the screen is left to finish, so repeated clicks do not start its
        // time anew.
        if (!alertMsg->visible) {
            StartAlert(texts_.PutAName(), {}, kLobbyAlertSeconds);
        }
        return;
    }
    if (OnlineNameRule::HasForbiddenCharacter(name)) {
        if (!alertMsg->visible) {
            StartAlert(texts_.InvalidName(), {}, kLobbyAlertSeconds);
        }
        return;
    }
    // The name is checked first, so a bad name is reported even without a connection. From here on
    // the player counts as queued, and Cancel is the way out.
    if (!connected) {
        Log::Debug("No estás conectado");
        return;
    }
    gameState = GameState::waitingMatch;
    playerName = name;
    writer_.Reset();
    writer_.PutInt(Tag(NetworkTags::Player_Ready));
    if (!writer_.PutString(playerName)) {
        return;
    }
    Send(writer_);
    SetStatus(texts_.FindingMatch());
    // Stored only after it passed the checks and was sent, so a refused name does not come back at
    // the next start.
    services_.store->SetString(SettingsKeys::PlayerName, playerName);
    services_.store->Save();
}

void GameClient::CancelClick() {
    if (gameState != GameState::waitingMatch && gameState != GameState::Connecting) {
        return;
    }
    SetVisible(softSpikes, false);
    // The connection is given up on both ways below, so Send must drop whatever else is tried
    // before a new one is up.
    connected = false;
    serverPeerKnown_ = false;
    if (gameState == GameState::waitingMatch) {
        // The server drops a peer that leaves from its queue: a fresh connection takes the
        // player out of it and back to the lobby.
        ConnectToServer();
        return;
    }
    if (endpoint_ != nullptr) {
        // Stopping breaks off the attempt; starting again leaves the endpoint running, which
        // ConnectToServer requires at the next click.
        endpoint_->Stop();
        endpoint_->Start();
    }
    SetStatus(texts_.ConnectCancelled());
    gameState = GameState::Disconnected;
}

void GameClient::ShowAlert(const std::string& msg) {
    StartAlert(msg, {});
}

void GameClient::ShowAlert(const std::string& msg, NetworkTags serverMsg) {
    StartAlert(msg, [this, serverMsg] {
        // A match that ended or was abandoned meanwhile has nothing more to tell.
        if (gameState != GameState::DiscardCard) {
            return;
        }
        // The message goes out when the banner has had its time, and not at the click. Until then
        // the state is DiscardCard, in which the table takes no clicks; afterwards it waits for
        // the server.
        writer_.Reset();
        writer_.PutInt(Tag(serverMsg));
        Send(writer_);
        gameState = GameState::WaitingServer;
    });
}

void GameClient::StartAlert(const std::string& msg, std::function<void()> afterwards,
                            float seconds) {
    alertMsg->visible = true;
    // The previous alert may have left the banner grown to 1.1, so each one starts from its normal
    // size.
    alertMsg->scale = Vec3(1.0f, 1.0f, 1.0f);
    SetText(alertMsg, msg);
    Tweener& tweens = GetScene()->Tweens();
    // Without motion the tween only times the banner.
    const Vec3 grown = reducedMotion ? alertMsg->scale : Vec3(1.1f, 1.1f, 1.0f);
    Tween grow = tweens.ScaleTo(*alertMsg, grown, seconds);
    GameObject* banner = alertMsg;
    grow.OnComplete([&tweens, banner, afterwards = std::move(afterwards)] {
        // Kill may drop this callback: keep what runs next.
        const std::function<void()> then = afterwards;
        tweens.Kill(*banner);
        banner->visible = false;
        // Lobby and deal alerts come without a next step, and an empty function must not be
        // called.
        if (then) {
            then();
        }
    });
}

// --- Drawing -------------------------------------------------------------------------------------

void GameClient::ReorderDrawCards() {
    OrderTableCards(gameState == GameState::Playing || gameState == GameState::RoundEnd);
}

// --- The player's input --------------------------------------------------------------------------

void GameClient::HandleInput(Vec2 pos) {
    // After a close the player can touch only the own hand, to lay cards off. touchCard is valid
    // during this one call and is cleared on the ways out below, so no later step acts on an old
    // click.
    if (gameState == GameState::LayOff) {
        if (FindTouchCardHandPlayer(pos)) {
            HandleInputPlayerHand();
        }
        touchCard = nullptr;
        return;
    }
    if (gameState != GameState::Playing) {
        return;
    }
    // The hand is tested first, then the top of the pile, then the stock, so where they overlap on
    // the screen the hand wins.
    if (FindTouchCardHandPlayer(pos)) {
        if (!ChooseDiscard()) {
            HandleInputPlayerHand();
        }
    } else if (!usedCardsTable.empty() && usedCardsTable.back()->IntersectWith(pos)) {
        touchCard = usedCardsTable.back();
        HandleInputUsedCards();
        AutoSortHandPlayer();
    } else if (!cardsTable.empty() && cardsTable.front()->IntersectWith(pos)) {
        touchCard = cardsTable.front();
        HandleInputDeck();
        AutoSortHandPlayer();
    }
    touchCard = nullptr;
}

bool GameClient::FindTouchCardHandPlayer(Vec2 pos) {
    // Searched from the end of the row, so where two cards overlap the later one is taken.
    for (int i = Size(player.handPlayer) - 1; i >= 0; --i) {
        Card* card = player.handPlayer[static_cast<std::size_t>(i)];
        if (card->IntersectWith(pos)) {
            touchCard = card;
            return true;
        }
    }
    return false;
}

bool GameClient::ChoosingDiscard() const {
    // Eight cards in the player's own turn mean that a card was drawn and one has to go. With
    // seven, a click on the hand has nothing to choose.
    return access_.confirmDiscard && gameState == GameState::Playing &&
           turnGame == TurnGame::SinglePlayer && Size(player.handPlayer) == HANDSIZE + 1;
}

const Card* GameClient::DiscardChoice() const {
    // discardChoice_ may still hold a card from a moment ago, so readers come through here and get
    // null once the choice no longer applies.
    return ChoosingDiscard() ? discardChoice_ : nullptr;
}

// True means that the click was used up by choosing. False lets HandleInput go on, which throws
// the card on the second click or shows why the move is not possible.
bool GameClient::ChooseDiscard() {
    // The first click on a card only chooses it; a click on the chosen card (or Enter) throws it.
    if (!ChoosingDiscard() || touchCard == discardChoice_ ||
        !TableRules::MayDiscard(player, touchCard)) {
        return false;
    }
    discardChoice_ = touchCard;
    return true;
}

void GameClient::PlaceDiscardChoice() {
    const bool inHand = std::find(player.handPlayer.begin(), player.handPlayer.end(),
                                  discardChoice_) != player.handPlayer.end();
    // The choice lapses when the turn moves on or the card leaves the hand. A null choice is not
    // found in the hand either, so it simply stays null.
    if (!ChoosingDiscard() || !inHand) {
        discardChoice_ = nullptr;
    }
    // The card keeps its own position beside that of its object; both are set together, so that
    // hit tests and later moves start from what is seen.
    auto setY = [](Card* card, float y) {
        card->Position.y = y;
        card->Object()->position.y = y;
    };
    if (raisedChoice_ != nullptr && raisedChoice_ != discardChoice_) {
        // A card that has been moved since (thrown, sorted) stands where the move took it.
        if (!raisedChoice_->IsAnimate() && std::fabs(raisedChoice_->Object()->position.y -
                                                     (raisedFromY_ + kChoiceRaise)) < 1e-3f) {
            // A card lifted from 1.0 stands at 1.3. If it is still there, it goes back to 1.0; if
            // its height differs by 0.001 or more, something else has placed it, and it is left
            // alone.
            setY(raisedChoice_, raisedFromY_);
        }
        raisedChoice_ = nullptr;
    }
    // A sort takes the chosen card back into the row: it is raised again where it comes to rest.
    if (raisedChoice_ != nullptr && raisedChoice_->IsAnimate()) {
        raisedChoice_ = nullptr;
    }
    if (discardChoice_ != nullptr && raisedChoice_ == nullptr && !discardChoice_->IsAnimate()) {
        // The height in the row is noted before the card is lifted, since it cannot be told
        // afterwards whether the card has been raised.
        raisedFromY_ = discardChoice_->Object()->position.y;
        setY(discardChoice_, raisedFromY_ + kChoiceRaise);
        raisedChoice_ = discardChoice_;
    }
    if (choiceGlow_ != nullptr) {
        choiceGlow_->visible = discardChoice_ != nullptr;
        if (discardChoice_ != nullptr) {
            const Vec3 at = discardChoice_->Object()->position;
            choiceGlow_->position = Vec3(at.x, at.y, at.z);
        }
    }
}

void GameClient::HandleInputPlayerHand() {
    if (touchCard == nullptr) {
        return;
    }
    // A click on the hand has three outcomes: a discard in the own turn, a lay-off after the
    // opponent's close, or a hint that the move is not possible now.
    if (gameState == GameState::Playing && turnGame == TurnGame::SinglePlayer &&
        TableRules::MayDiscard(player, touchCard)) {
        Card* card = touchCard;
        // Both sides' discards are counted because AllowedClose takes them into account.
        cardsThrowPlayer += 1;
        RemoveCard(player.handPlayer, card);
        usedCardsTable.push_back(card);
        card->StartTransition(timeTransition, DiscardPilePosition());
        lastPlayerDiscard = card;
        // The melds are worked out anew after the card has left, and before the sort, which
        // follows them.
        player.FindBestPlay();
        AutoSortHandPlayer();
        SendDiscardCard(card->CardID);
        // The turn passes at once without waiting for an answer. If the server objects, its
        // ErrorMatch message ends the match.
        turnGame = TurnGame::MachinePlayer;
        return;
    }
    // Only the side that did not close may lay cards off. The cards join the closer's melds, which
    // is why the opponent's hand is sorted again below.
    if (gameState == GameState::LayOff && playerWhoCloseGame == TurnGame::MachinePlayer) {
        Card* card = touchCard;
        if (LayOffCard(player.GetListOfDeadwoodCards(), player, cpu, card)) {
            ++playerLaidOff_;
            SortHandCpu();
            player.FindBestPlay();
            AutoSortHandPlayer();
            ReorderDrawCards();
            SendLayoffCard(card->CardID);
            deckCheck_.OwnLayoff(card->CardID);
        } else {
            prompts.Refuse(TablePrompts::Refusal::CannotLayOff);
        }
        return;
    }
    if (gameState == GameState::Playing) {
        // The hint depends on whose turn it is. A click on the hand in the own turn that throws
        // nothing means that a card has to be drawn first.
        RefuseMove(turnGame == TurnGame::SinglePlayer, TablePrompts::Refusal::DrawFirst);
    }
}

void GameClient::HandleInputUsedCards() {
    if (gameState != GameState::Playing || turnGame != TurnGame::SinglePlayer ||
        usedCardsTable.empty() ||
        !TableRules::MayTakePile(player, usedCardsTable, usedCardsTable.back())) {
        RefuseDraw();
        return;
    }
    // Kept before the move, which takes the card off the pile and would leave another one, or
    // none, on top.
    Card* top = usedCardsTable.back();
    UsedCardToPlayerHand();
    player.FindBestPlay();
    SendPickUsedCard(top->CardID);
}

void GameClient::HandleInputDeck() {
    if (gameState != GameState::Playing || turnGame != TurnGame::SinglePlayer ||
        cardsTable.empty() ||
        !TableRules::MayDrawFromStock(player, cardsTable, cardsTable.front())) {
        RefuseDraw();
        return;
    }
    if (protocol2_) {
        // The server names the card; it is drawn when the answer comes.
        waitingDraw_ = true;
        // Leaving Playing blocks a second draw and each other move until ReceiveOwnDraw brings the
        // card.
        gameState = GameState::WaitingServer;
        writer_.Reset();
        writer_.PutInt(Tag(NetworkTags::PickDeckCard));
        Send(writer_);
        if (onMoveSent) {
            // The observer is told of the draw without a card, because its name is not known yet.
            onMoveSent(NetworkTags::PickDeckCard, "");
        }
        return;
    }
    // Under protocol 1 this device knows the order of the stock, so the card is taken at once and
    // its name is sent.
    Card* card = cardsTable.front();
    cardsTable.erase(cardsTable.begin());
    card->StartFlipDownToUp();
    player.handPlayer.push_back(card);
    player.FindBestPlay();
    SendPickDeckCard(card->CardID);
}

void GameClient::ReceiveOwnDraw(const std::string& cardId) {
    // The order of the tests matters: the stock must hold a card before front() is read, and
    // Reveal comes last because it changes the table. A card that was not asked for is an error.
    if (!waitingDraw_ || cardsTable.empty() || !Reveal(cardId, cardsTable.front())) {
        Log::Debug("Carta robada inesperada: " + cardId);
        SendErrorMatch();
        return;
    }
    waitingDraw_ = false;
    deckCheck_.OwnDraw(cardId);
    Card* card = cardsTable.front();
    cardsTable.erase(cardsTable.begin());
    card->StartFlipDownToUp();
    player.handPlayer.push_back(card);
    player.FindBestPlay();
    // The match may have moved on while the answer was under way, so only the waiting state is
    // turned back into the player's turn.
    if (gameState == GameState::WaitingServer) {
        gameState = GameState::Playing;
    }
    AutoSortHandPlayer();
    ReorderDrawCards();
}

void GameClient::ReceiveReshuffle(NetDataReader& reader) {
    const std::string faceUp = reader.GetString();
    const std::int32_t count = reader.GetInt();
    // The server names the card that stays, and it has to lie in this device's pile. With a pile
    // of 12 the count must be 11 and the stock must be empty; otherwise the two tables have
    // drifted apart.
    Card* stays = GetCardObjectInList(faceUp, usedCardsTable);
    if (reader.Failed() || !cardsTable.empty() || stays == nullptr ||
        count != Size(usedCardsTable) - 1) {
        Log::Debug("Desincronización de cartas");
        SendErrorMatch();
        return;
    }
    // Recorded before the loop, because the check needs the pile as it stood, bottom to top.
    deckCheck_.Reshuffle(GetArrayCardIds(usedCardsTable), faceUp, count);
    // The other cards go face down to the stock in an order this device does not know: they
    // become stand-ins.
    const Vec2 stock = Deck::DeckPosition();
    for (Card* card : usedCardsTable) {
        if (card == stays) {
            continue;
        }
        cardsTable.push_back(card);
        standIns_.insert(card);
        card->StartFlipUpToDown();
        card->StartTransition(timeTransition, stock);
    }
    usedCardsTable.assign(1, stays);
    // Gives the turn back only to the player who asked for the refill. When the opponent did, the
    // state has not changed.
    if (waitingReshuffle_ && gameState == GameState::WaitingServer) {
        gameState = GameState::Playing;
    }
    waitingReshuffle_ = false;
    ReorderDrawCards();
}

// Fills unseen with the deck less the known cards. It returns false when a known card is not in
// the deck or is named twice, since the second removal finds nothing; unseen is then incomplete
// and not to be used.
bool GameClient::UnseenCards(const std::vector<std::string>& hand,
                             const std::vector<std::string>& pile,
                             std::vector<std::string>& unseen) const {
    unseen.clear();
    for (const Card* card : deck->_deck) {
        unseen.push_back(card->CardID);
    }
    // Sorted by id, so the result does not depend on how the deck happened to lie after the
    // previous round.
    std::sort(unseen.begin(), unseen.end());
    for (const std::vector<std::string>* seen : {&hand, &pile}) {
        for (const std::string& card : *seen) {
            if (std::erase(unseen, card) != 1) {
                return false;
            }
        }
    }
    return true;
}

CardList* GameClient::ListHolding(const Card* card) {
    for (CardList* list : {&cardsTable, &usedCardsTable, &player.handPlayer, &cpu.handPlayer}) {
        if (std::find(list->begin(), list->end(), card) != list->end()) {
            return list;
        }
    }
    return nullptr;
}

bool GameClient::Reveal(const std::string& cardId, Card* place) {
    if (place == nullptr) {
        return false;
    }
    Card* real = CardLookup::ById(deck->_deck, cardId);
    if (real == place) {
        standIns_.erase(place);
        return true;
    }
    // Both must still be unknown. A card that has been seen has a fixed place, and naming it
    // elsewhere is a contradiction the caller reports.
    if (real == nullptr || !standIns_.contains(real) || !standIns_.contains(place)) {
        return false;
    }
    // Both lists are looked up before either is written, while each card can still be found where
    // it lies.
    CardList* realList = ListHolding(real);
    CardList* placeList = ListHolding(place);
    if (realList == nullptr || placeList == nullptr) {
        return false;
    }
    *std::find(realList->begin(), realList->end(), real) = place;
    *std::find(placeList->begin(), placeList->end(), place) = real;
    // The lists have been exchanged; now the positions and running moves follow, so that nothing
    // jumps on the table.
    SwapPlaces(*real, *place);
    standIns_.erase(real);
    return true;
}

Card* GameClient::RivalStandIn(const std::vector<std::string>& keep) const {
    for (Card* card : cpu.handPlayer) {
        if (standIns_.contains(card) &&
            std::find(keep.begin(), keep.end(), card->CardID) == keep.end()) {
            return card;
        }
    }
    return nullptr;
}

Card* GameClient::RevealRivalCard(const std::string& cardId, const std::vector<std::string>& keep) {
    if (Card* held = GetCardObjectInList(cardId, cpu.handPlayer)) {
        standIns_.erase(held);
        return held;
    }
    Card* place = RivalStandIn(keep);
    if (place == nullptr || !Reveal(cardId, place)) {
        return nullptr;
    }
    return GetCardObjectInList(cardId, cpu.handPlayer);
}

// --- Sending -------------------------------------------------------------------------------------

void GameClient::Send(const NetDataWriter& writer) {
    // Without a connected peer the message is dropped without a word, so callers that then wait
    // for an answer have to test for the peer first.
    if (endpoint_ == nullptr || !serverPeerKnown_) {
        return;
    }
    endpoint_->Send(writer.Data());
}

void GameClient::SendMove(NetworkTags tag, const std::string& cardId) {
    writer_.Reset();
    writer_.PutInt(Tag(tag));
    if (!writer_.PutString(cardId)) {
        return;
    }
    Send(writer_);
    // The observer hears of draws and discards, but not of lay-offs.
    if (onMoveSent && tag != NetworkTags::LayoffCard) {
        onMoveSent(tag, cardId);
    }
}

void GameClient::SendDiscardCard(const std::string& _cardID) {
    SendMove(NetworkTags::PlayCard, _cardID);
}

void GameClient::SendPickUsedCard(const std::string& _cardID) {
    SendMove(NetworkTags::PickTableCard, _cardID);
}

void GameClient::SendPickDeckCard(const std::string& _cardID) {
    SendMove(NetworkTags::PickDeckCard, _cardID);
}

void GameClient::SendLayoffCard(const std::string& _cardID) {
    SendMove(NetworkTags::LayoffCard, _cardID);
}

void GameClient::SendCloseGame() {
    writer_.Reset();
    writer_.PutInt(Tag(NetworkTags::Close));
    // closeGameType must be set before the call. Only the kind is sent; ReceiveClose brings the
    // close card and the order of the hand.
    writer_.PutInt(static_cast<std::int32_t>(closeGameType));
    Send(writer_);
}

void GameClient::SendShuffleDiscardCards() {
    // Without a peer nobody would answer, and the table would stay in WaitingServer.
    if (!serverPeerKnown_) {
        return;
    }
    gameState = GameState::WaitingServer;
    waitingReshuffle_ = true;
    writer_.Reset();
    writer_.PutInt(Tag(NetworkTags::ShuffleDiscardedCards));
    // Under protocol 1 the pile is sent along with the request; under protocol 2 the request is
    // the tag alone.
    if (!protocol2_ && !writer_.PutStringArray(GetArrayCardIds(usedCardsTable))) {
        return;
    }
    Send(writer_);
}

void GameClient::SendErrorMatch() {
    writer_.Reset();
    writer_.PutInt(Tag(NetworkTags::ErrorMatch));
    Send(writer_);
    // The table is frozen rather than repaired, since this device can no longer tell which side is
    // right. What happens next is up to the server's answer.
    gameState = GameState::WaitingServer;
}

// --- The opponent's moves ------------------------------------------------------------------------

void GameClient::RivalPlayCard(const std::string& _cardID) {
    // Eight cards mean that the opponent has drawn. This and the next test come before the first
    // change, so a refused move leaves the table untouched.
    if (Size(cpu.handPlayer) != HANDSIZE + 1) {
        Log::Debug("No tiene el límite para desechar de 8 cartas");
        SendErrorMatch();
        return;
    }
    Card* card = GetCardObjectInList(_cardID, cpu.handPlayer);
    if (!TableRules::MayDiscard(cpu, card)) {
        Log::Debug("Carta del rival no encontrada");
        SendErrorMatch();
        return;
    }
    RemoveCard(cpu.handPlayer, card);
    // The opponent's cards lie face down, so the discard turns over on its way to the pile.
    card->StartFlipDownToUp();
    card->StartTransition(timeTransition, DiscardPilePosition());
    usedCardsTable.push_back(card);
    cpu.FindBestPlay();
    SortHandCpu();
    // Counted like the player's own discards, as both numbers decide which close is allowed.
    cardsThrowCpu += 1;
    turnGame = TurnGame::SinglePlayer;
    deckCheck_.RivalDiscard(_cardID);
}

void GameClient::RivalPickDeckCard(const std::string& _cardID) {
    // A null result has already been reported by RivalPick, so there is nothing to note or record.
    if (RivalPick(_cardID, cardsTable) != nullptr) {
        prompts.RivalDrew();
        deckCheck_.RivalDraw();
    }
}

void GameClient::RivalPickUsedCard(const std::string& _cardID) {
    if (Card* card = RivalPick(_cardID, usedCardsTable)) {
        // A card from the pile was face up and turns over as it joins the hidden hand.
        card->StartFlipUpToDown();
        NoteRivalTook(*card);
        deckCheck_.RivalTake(_cardID);
    }
}

void GameClient::RefuseDraw() {
    // Outside Playing a click on the stock or the pile has no meaning, so it gets no hint either.
    if (gameState == GameState::Playing) {
        RefuseMove(turnGame == TurnGame::SinglePlayer, TablePrompts::Refusal::AlreadyDrawn);
    }
}

TablePrompts::View GameClient::PromptView() const {
    TablePrompts::View view;
    view.playing = gameState == GameState::Playing;
    view.playerTurn = view.playing && turnGame == TurnGame::SinglePlayer;
    const bool layOff = gameState == GameState::LayOff &&
                        playerWhoCloseGame == TurnGame::MachinePlayer && continueButton->visible;
    view.step = TablePrompts::StepFor(view.playerTurn, Size(player.handPlayer), layOff);
    // A chosen card replaces the usual step, because the next thing to do is to confirm it.
    if (DiscardChoice() != nullptr) {
        view.step = TablePrompts::Step::Confirm;
    }
    // The opponent's clock stops while the server holds its seat.
    view.rivalClock = !opponentAway_;
    return view;
}

Card* GameClient::RivalPick(const std::string& cardId, CardList& from) {
    // The size of the opponent's hand is tested before the card is looked for. Both failures are
    // reported here, so callers only have to test for null.
    if (!TableRules::MayDraw(cpu)) {
        Log::Debug("No tiene el límite para desechar de 7 cartas");
        SendErrorMatch();
        return nullptr;
    }
    Card* card = GetCardObjectInList(cardId, from);
    if (card == nullptr) {
        Log::Debug("Carta del rival no encontrada");
        SendErrorMatch();
        return nullptr;
    }
    RemoveCard(from, card);
    cpu.handPlayer.push_back(card);
    cpu.FindBestPlay();
    SortHandCpu();
    return card;
}

void GameClient::ShuffleDiscardCards(const std::vector<std::string>& _usedCards) {
    if (!cardsTable.empty()) {
        Log::Debug("Desincronización de cartas");
        SendErrorMatch();
        return;
    }
    const Vec2 stock = Deck::DeckPosition();
    bool faulty = false;
    // The list names the cards in the order of the new stock; cards of the pile that it leaves out
    // stay where they are.
    for (const std::string& id : _usedCards) {
        Card* card = GetCardObjectInList(id, usedCardsTable);
        if (card == nullptr) {
            Log::Debug("Error en las cartas al barajar usadas");
            SendErrorMatch();
            faulty = true;
            continue;
        }
        // Since the card leaves the pile at once, an id named twice is not found the second time
        // and counts as an error.
        RemoveCard(usedCardsTable, card);
        cardsTable.push_back(card);
        card->StartFlipUpToDown();
        card->StartTransition(timeTransition, stock);
    }
    // After a reported error the table waits for the server's answer to it.
    if (!faulty && waitingReshuffle_ && gameState == GameState::WaitingServer) {
        // The player still has to draw, now from the new stock.
        gameState = GameState::Playing;
    }
    waitingReshuffle_ = false;
    ReorderDrawCards();
}

// --- Closes --------------------------------------------------------------------------------------

void GameClient::KnockClick() {
    CloseClick(CloseGameType::knock, knockButton);
}

void GameClient::MenosDiezClick() {
    CloseClick(CloseGameType::menosdiez, menosDiezButton);
}

void GameClient::RunColorClick() {
    CloseClick(CloseGameType::runcolor, runColorButton);
}

void GameClient::CloseClick(CloseGameType type, GameObject* button) {
    // The kind and the closer are set before the message is sent, because SendCloseGame reads the
    // kind and ReceiveLayoff later needs both to accept the opponent's cards. The state
    // DiscardCard stops the turn's clock.
    SetVisible(button, false);
    playerWhoCloseGame = TurnGame::SinglePlayer;
    gameState = GameState::DiscardCard;
    closeGameType = type;
    SendCloseGame();
    SetVisible(countdownLabel, false);
    ShowAlert(texts_.CloseAlert(static_cast<int>(type)), NetworkTags::FinishClose);
}

bool GameClient::TakeHandOrder(Player& hand, const std::vector<std::string>& order) {
    // The given order has to name the same cards, each once. Equal sizes together with taking each
    // found card out of rest rule out missing and doubled ones, and a false answer leaves the hand
    // as it was.
    if (order.size() != hand.handPlayer.size()) {
        return false;
    }
    CardList ordered;
    CardList rest = hand.handPlayer;
    for (const std::string& id : order) {
        Card* card = GetCardObjectInList(id, rest);
        if (card == nullptr) {
            return false;
        }
        RemoveCard(rest, card);
        ordered.push_back(card);
    }
    hand.handPlayer = std::move(ordered);
    return true;
}

void GameClient::ReceiveClose(NetDataReader& reader) {
    const std::int32_t type = reader.GetInt();
    const bool mine = reader.GetBool();
    std::string closeId = reader.GetString();
    const std::vector<std::string> closerHand = reader.GetStringArray();
    // The field exists only under protocol 2. The test of the protocol comes first, so an older
    // message is not read past its end and marked as failed.
    const bool cardLaid = protocol2_ && reader.GetBool();
    if (reader.Failed() || type < 0 || type > 2) {
        Log::Debug("Cierre inválido");
        SendErrorMatch();
        return;
    }
    if (protocol2_ && !mine) {
        // The opponent's hand shows; a close card it laid stays a stand-in, face down.
        for (const std::string& id : closerHand) {
            // The shown hand is passed as the cards to keep, so revealing its second card does not
            // push out the first or one still to come.
            if (RevealRivalCard(id, closerHand) == nullptr) {
                Log::Debug("Carta del rival no encontrada");
                SendErrorMatch();
                return;
            }
        }
        if (cardLaid) {
            // The one card of the opponent's hand not in the hand it shows.
            closeId.clear();
            for (const Card* card : cpu.handPlayer) {
                if (std::find(closerHand.begin(), closerHand.end(), card->CardID) ==
                    closerHand.end()) {
                    // With the seven shown cards in place, the eighth is the laid one. Its made-up
                    // id stands in for the close card, so the code below works alike for both
                    // protocols.
                    closeId = card->CardID;
                }
            }
        }
    }
    Player& closer = mine ? static_cast<Player&>(player) : static_cast<Player&>(cpu);
    // Everything is checked before the table changes.
    Card* laid = nullptr;
    if (closeId.empty()) {
        // A close with seven cards: the top discard stands for the close card.
        if (Size(closer.handPlayer) != HANDSIZE || usedCardsTable.empty()) {
            Log::Debug("No tiene el límite para desechar de 7 cartas");
            SendErrorMatch();
            return;
        }
    } else {
        laid = GetCardObjectInList(closeId, closer.handPlayer);
        if (Size(closer.handPlayer) != HANDSIZE + 1 || laid == nullptr) {
            Log::Debug("Carta del rival no encontrada");
            SendErrorMatch();
            return;
        }
    }
    // The new order is tried on a copy, so a mismatch can still be reported without a half-changed
    // table.
    Player rest;
    rest.handPlayer = closer.handPlayer;
    RemoveCard(rest.handPlayer, laid);
    if (!TakeHandOrder(rest, closerHand)) {
        Log::Debug("Desincronización de cartas");
        SendErrorMatch();
        return;
    }
    if (laid == nullptr) {
        // With seven cards nothing is laid: the card on top of the pile is turned over where it
        // lies.
        laid = usedCardsTable.back();
        laid->StartFlipUpToDown();
    } else {
        usedCardsTable.push_back(laid);
        // Only the player's own card is face up and needs turning; the opponent's comes from a
        // hidden hand.
        if (mine) {
            laid->StartFlipUpToDown();
        }
        laid->StartTransition(timeTransition, DiscardPilePosition());
    }
    closeCard = laid;
    closer.handPlayer = rest.handPlayer;
    // The closer's hand is evaluated in the server's order once; lay-offs extend those melds.
    closer.FindBestPlay();
    closeGameType = static_cast<CloseGameType>(type);
    SetVisible(countdownLabel, false);
    // After an own close the state is left alone: the banner started by CloseClick is still
    // running, and it moves the game on.
    if (mine) {
        AutoSortHandPlayer();
        return;
    }
    playerWhoCloseGame = TurnGame::MachinePlayer;
    RevealCpuHand();
    ShowAlert(texts_.CloseAlert(type));
    // A knock lets the other side lay cards off, with a full turn's time for it. After the other
    // two closes the points follow directly.
    if (closeGameType == CloseGameType::knock) {
        elapsedPlayerTime = turnLimit_;
        gameState = GameState::LayOff;
    } else {
        gameState = GameState::WaitingServer;
    }
}

void GameClient::RevealCpuHand() {
    for (Card* card : cpu.handPlayer) {
        card->StartFlipDownToUp();
    }
    SortHandCpu();
    // Tells ReceiveRoundEnd that the hand is already turned up, so that it does not flip it a
    // second time.
    cpuRevealed_ = true;
}

void GameClient::ReceiveLayoff(const std::string& cardId) {
    // The opponent may lay cards off only after this player's knock; after any other close the
    // card has no meld to go to.
    if (playerWhoCloseGame != TurnGame::SinglePlayer || closeGameType != CloseGameType::knock) {
        Log::Debug("Carta puesta sin cierre");
        SendErrorMatch();
        return;
    }
    // As the server: which of the rival's cards are melded depends on the rival's hand order.
    Card* card = protocol2_ ? RevealRivalCard(cardId) : GetCardObjectInList(cardId, cpu.handPlayer);
    if (!LayOffCard(cpu.handPlayer, cpu, player, card)) {
        Log::Debug("Carta del rival no encontrada");
        SendErrorMatch();
        return;
    }
    ++rivalLaidOff_;
    card->StartFlipDownToUp();
    // The card stands on the meld it joined; an order by rank or suit alone would take it away.
    if (sortByMelds) {
        AutoSortHandPlayer();
    } else {
        SortHandPlayer();
    }
    SortHandCpu();
    deckCheck_.RivalLayoff(cardId);
}

void GameClient::ReceiveFinishLayoff() {
    SetVisible(continueButton, false);
    SetVisible(countdownLabel, false);
    gameState = GameState::RoundEnd;
}

void GameClient::ReceiveRoundEnd(NetDataReader& reader) {
    const std::int32_t type = reader.GetInt();
    const bool mine = reader.GetBool();
    const std::int32_t ownRound = reader.GetInt();
    const std::int32_t rivalRound = reader.GetInt();
    const std::int32_t ownTotal = reader.GetInt();
    const std::int32_t rivalTotal = reader.GetInt();
    std::vector<std::string> rivalHand = reader.GetStringArray();
    const std::string seed = protocol2_ ? reader.GetString() : std::string();
    if (reader.Failed() || type < 0 || type > 2) {
        Log::Debug("Fin de ronda incompleto");
        return;
    }
    if (protocol2_) {
        for (const std::string& id : rivalHand) {
            // The result is not tested, because a card that could not be revealed shows up as a
            // difference in the comparison below.
            RevealRivalCard(id, rivalHand);
        }
        CheckDeck(seed, rivalHand);
    }
    std::vector<std::string> held = GetArrayCardIds(cpu.handPlayer);
    std::sort(held.begin(), held.end());
    std::sort(rivalHand.begin(), rivalHand.end());
    // Both lists are sorted, so only the cards count and not their order. A difference means that
    // the table shown here is not the one the server scored.
    if (held != rivalHand) {
        Log::Debug("Desincronización de cartas");
        SendErrorMatch();
        return;
    }
    // After the player's own close the hand is still hidden. Its melds are worked out before it is
    // turned up, as the sort follows them.
    if (!cpuRevealed_) {
        cpu.FindBestPlay();
        RevealCpuHand();
    }
    // The server's word on the kind, the closer and the points replaces what this device had
    // noted.
    closeGameType = static_cast<CloseGameType>(type);
    playerWhoCloseGame = mine ? TurnGame::SinglePlayer : TurnGame::MachinePlayer;
    player.roundPoints = ownRound;
    cpu.roundPoints = rivalRound;
    player.totalPoints = ownTotal;
    cpu.totalPoints = rivalTotal;
    ShowPoints();
    SetVisible(scorePanel, true);
    // Taken after the hands have their final form, as the marks and the summary rest on these
    // lists.
    playerDeadwood_ = player.GetListOfDeadwoodCards();
    rivalDeadwood_ = cpu.GetListOfDeadwoodCards();
    summary.Show(SummaryFacts());
    SetVisible(countdownLabel, false);
    // Opens the way for StepRoundEnd to offer Continue, and tells ContinueClick to ask the server
    // for the next round.
    roundScored = true;
    gameState = GameState::RoundEnd;
}

void GameClient::CheckDeck(const std::string& seedHex, const std::vector<std::string>& rivalHand) {
    // There is no record under protocol 1 or after a seat was taken back, and then no verdict is
    // given.
    if (!deckCheck_.Active()) {
        return;
    }
    std::string failure = deckCheck_.Finish(seedHex, rivalHand);
    if (failure.empty()) {
        Log::Info("deck check passed");
    } else {
        Log::Info("deck check FAILED: " + failure);
    }
    // The outcome is logged and kept, with an empty text for a pass. It has no influence on the
    // points or the winner.
    lastDeckCheck_ = std::move(failure);
}

void GameClient::ReceiveEndMatch(NetDataReader& reader) {
    const bool won = reader.GetBool();
    const std::int32_t reason = reader.GetInt();
    const std::int32_t ownTotal = reader.GetInt();
    const std::int32_t rivalTotal = reader.GetInt();
    if (reader.Failed()) {
        Log::Debug("Fin de partida incompleto");
        return;
    }
    if (MatchAlreadyOver(Tag(NetworkTags::EndMatch))) {
        return;
    }
    ForgetToken();
    opponentAway_ = false;
    // Set before the banner is shown. The other ends of a match, such as a time-out found here,
    // make no offer.
    rematchOffered_ = protocol2_;
    const TurnGame winner = won ? TurnGame::SinglePlayer : TurnGame::MachinePlayer;
    // When something other than the points decided the match there is no score to look at, so the
    // result shows at once.
    if (reason != static_cast<std::int32_t>(MatchEnd::Points)) {
        EndMatch(winner, texts_.MatchDecided(reason, won));
        return;
    }
    player.totalPoints = ownTotal;
    cpu.totalPoints = rivalTotal;
    ShowPoints();
    // Counted now, although the banner may come later. If the player leaves while looking at the
    // points, nothing is counted a second time.
    RecordMatch(winner);
    if (gameState == GameState::RoundEnd && roundScored) {
        // Ended on points: the banner shows when the player leaves the round's points.
        matchWinner = winner;
        return;
    }
    // The player has already left the round's points.
    EndMatch(winner, texts_.RoundPoints(player.totalPoints, opponentName, cpu.totalPoints));
}

// --- Continue, the end of a match and resets -----------------------------------------------------

void GameClient::ContinueClick() {
    // One button serves several states, and the state decides what it means. In states not listed
    // a click does nothing.
    switch (gameState) {
        case GameState::DiscardCard:
            SetVisible(continueButton, false);
            gameState = GameState::RoundEnd;
            break;
        case GameState::LayOff:
            SetVisible(continueButton, false);
            SetVisible(countdownLabel, false);
            writer_.Reset();
            writer_.PutInt(Tag(NetworkTags::FinishLayoffCard));
            Send(writer_);
            gameState = GameState::WaitingServer;
            break;
        case GameState::RoundEnd: {
            SetVisible(continueButton, false);
            std::optional<TurnGame> winner = matchWinner;
            if (!winner && !roundScored) {
                // Without the server's scoring the totals decide, as against the computer.
                const int p = player.totalPoints;
                const int c = cpu.totalPoints;
                // More than 100 points lose and fewer than -100 win. With 50 against 101 the
                // player wins, with 50 against -101 the opponent does. The player's own total
                // above 100 is tested first, so it decides when both are above.
                if (p > 100) {
                    winner = TurnGame::MachinePlayer;
                } else if (!(p >= -100 && c >= -100 && c <= 100)) {
                    winner = c < -100 ? TurnGame::MachinePlayer : TurnGame::SinglePlayer;
                }
            }
            if (winner) {
                EndMatch(*winner,
                         texts_.RoundPoints(player.totalPoints, opponentName, cpu.totalPoints));
            } else {
                // Read before ResetRound, which clears roundScored.
                const bool serverRound = roundScored;
                ResetRound();
                if (serverRound) {
                    // The next round is dealt from the server's next order.
                    writer_.Reset();
                    writer_.PutInt(Tag(NetworkTags::RoundEnd));
                    Send(writer_);
                    gameState = GameState::WaitingServer;
                } else {
                    gameState = GameState::Shuffling;
                }
            }
            SetVisible(scorePanel, false);
            summary.Hide();
            break;
        }
        case GameState::GameOver:
            // On to the online record, then the lobby.
            HideGameOver();
            // This also sets the lobby state, so the state for the totals has to be set after it.
            ResetGameOver();
            gameState = GameState::TotalMatches;
            SetVisible(continueButton, false);
            ShowPoints();
            break;
        case GameState::TotalMatches:
            HideTotalWins();
            SetVisible(continueButton, false);
            gameState = GameState::FindMatch;
            // The server may have a new rating after the match, and the newest entry of the list
            // brings it.
            AskLastMatches();
            break;
        case GameState::ErrorMatch:
            ResetGameOver();
            SetVisible(continueButton, false);
            gameState = GameState::FindMatch;
            break;
        default:
            break;
    }
}

void GameClient::EndMatch(TurnGame winner, const std::string& status) {
    // Does nothing if the result was already counted, so this method can follow ReceiveEndMatch's
    // own call without counting twice.
    RecordMatch(winner);
    ForgetToken();
    opponentAway_ = false;
    playerWhoWinMatch = winner;
    matchWinner.reset();
    roundOnTable_ = false;
    gameState = GameState::GameOver;
    SetStatus(status);
    SetVisible(countdownLabel, false);
    HideCoin();
    // Moves still waiting belong to the finished match. With roundOnTable_ false, later ones are
    // turned away as well.
    pending_.clear();
    waitingReshuffle_ = false;
    ShowGameOver();
}

void GameClient::RecordMatch(TurnGame winner) {
    // The flag makes sure that a match is counted once, however many ways lead to its end.
    if (!matchUnderWay_) {
        return;
    }
    matchUnderWay_ = false;
    // A player with a rating must expect a new one, and the next list of matches will supply it.
    ratingChanged_ = rating_.has_value();
    if (winner == TurnGame::SinglePlayer) {
        totalWinMatchesPlayer += 1;
    } else {
        totalWinMatchesCpu += 1;
    }
    // Set before SaveDataWinner, which reads the winner from here.
    playerWhoWinMatch = winner;
    SaveDataWinner();
}

void GameClient::ShowGameOver() {
    SetVisible(trophyPanel, true);
    SetVisible(localizedStringWin, true);
    SetText(localizedStringWin, texts_.MatchResult(playerWhoWinMatch == TurnGame::SinglePlayer));
}

void GameClient::HideGameOver() {
    SetVisible(trophyPanel, false);
    SetVisible(localizedStringWin, false);
}

void GameClient::ShowTotalWins() {
    SetVisible(totalWinsPanel, true);
    SetVisible(totalWinsPlayerLabel, true);
    SetVisible(totalWinsCpuLabel, true);
    SetText(totalWinsPlayerLabel, std::to_string(totalWinsPlayer));
    SetText(totalWinsCpuLabel, std::to_string(totalWinsOpponents));
}

void GameClient::HideTotalWins() {
    SetVisible(totalWinsPanel, false);
    SetVisible(totalWinsPlayerLabel, false);
    SetVisible(totalWinsCpuLabel, false);
}

void GameClient::HideCoin() {
    // The coin is null until Awake has found it in the scene.
    if (coin != nullptr) {
        coin->visible = false;
        coin->Animation().Stop();
    }
}

void GameClient::SaveDataWinner() {
    if (playerWhoWinMatch == TurnGame::MachinePlayer) {
        totalWinsOpponents += 1;
    } else {
        totalWinsPlayer += 1;
    }
    services_.store->SetInt(SettingsKeys::PlayerWinsOnline, totalWinsPlayer);
    services_.store->SetInt(SettingsKeys::PlayerLosesOnline, totalWinsOpponents);
    // Written out at once, so a crash after the match does not lose the result. The totals are
    // then read back, so memory and store agree.
    services_.store->Save();
    LoadDataWinner();
}

void GameClient::LoadDataWinner() {
    totalWinsPlayer = services_.store->GetInt(SettingsKeys::PlayerWinsOnline, 0);
    totalWinsOpponents = services_.store->GetInt(SettingsKeys::PlayerLosesOnline, 0);
}

void GameClient::ResetRound() {
    deck->Reset();
    player.Reset();
    cpu.Reset();
    cardsTable.clear();
    usedCardsTable.clear();
    cardsThrowPlayer = 0;
    cardsThrowCpu = 0;
    playerLaidOff_ = 0;
    rivalLaidOff_ = 0;
    playerDeadwood_.clear();
    rivalDeadwood_.clear();
    // A full turn by the limit in force, which a restored or new deal may change afterwards
    // through SetTurnLimit.
    elapsedPlayerTime = turnLimit_;
    touchCard = nullptr;
    closeCard = nullptr;
    roundOnTable_ = false;
    roundScored = false;
    cpuRevealed_ = false;
    waitingReshuffle_ = false;
    waitingDraw_ = false;
    standIns_.clear();
    pending_.clear();
    ClearTableNotes();
    HideCoin();
    HideTotalWins();
    SetVisible(countdownLabel, false);
    SetText(countdownLabel, "60");
    countdownLabel->Label().color = Color::White();
}

// Clears the whole match on top of the round and ends in the lobby state. Callers that are headed
// for another state or status text have to set it after this call.
void GameClient::ResetGameOver() {
    ResetRound();
    SetVisible(scorePanel, false);
    summary.Hide();
    player.totalPoints = 0;
    cpu.totalPoints = 0;
    ShowPoints();
    matchWinner.reset();
    roundNumber = 0;
    rematchOffered_ = false;
    opponentAway_ = false;
    SetText(rivalNameLabel, "");
    // The text is changed only while the endpoint runs, so the message about a failed network
    // start stays readable.
    if (endpoint_ != nullptr && endpoint_->IsRunning()) {
        SetStatus(texts_.Connected());
    }
    gameState = GameState::FindMatch;
}

// --- Helpers -------------------------------------------------------------------------------------

std::vector<std::string> GameClient::GetArrayCardIds(const CardList& goList) {
    std::vector<std::string> ids;
    ids.reserve(goList.size());
    for (const Card* card : goList) {
        ids.push_back(card->CardID);
    }
    return ids;
}

Card* GameClient::GetCardObjectInList(const std::string& _cardID, const CardList& _list) {
    // The result is null when no card in the list has the id, and callers use that as their test
    // for a table that no longer agrees with the server's.
    return CardLookup::ById(_list, _cardID);
}

void GameClient::ShowPoints() {
    SetText(playerPointsLabel, std::to_string(player.totalPoints));
    SetText(cpuPointsLabel, std::to_string(cpu.totalPoints));
}

void GameClient::SetStatus(const std::string& text) {
    SetText(netStatusText, text);
}
