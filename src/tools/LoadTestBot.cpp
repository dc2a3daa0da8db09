/*
 * Plays one seat of a two-player card game at the level of messages. Poll delivers the endpoint's
 * events, which ReadMessage turns into changes of state and of the bot's copy of the table; Act
 * then sends a match request or a move once nextMove_ is reached. The bots share one
 * LoadTestStats, where the sender files each draw or discard by game, round and place, and the
 * receiver looks up the same place. This holds only while both sides count the same moves. In
 * protocol 1 the bot knows the order of the stock, in protocol 2 only its size.
 */
#include "tools/LoadTestBot.h"

#include <algorithm>

#include "cards/DeckCatalog.h"
#include "protocol/NetDataReader.h"
#include "protocol/NetDataWriter.h"
#include "protocol/NetworkTags.h"
#include "shuffle/DeckShuffler.h"

namespace {

// A null text leaves the string field out, while an empty text still writes one. The first
// Identity request relies on this, as its token is empty.
std::vector<std::uint8_t> Message(NetworkTags tag, const std::string* text = nullptr) {
    NetDataWriter writer;
    writer.PutInt(static_cast<std::int32_t>(tag));
    if (text != nullptr) {
        (void)writer.PutString(*text);
    }
    return std::vector<std::uint8_t>(writer.Data().begin(), writer.Data().end());
}

std::int32_t Tag(NetworkTags tag) {
    return static_cast<std::int32_t>(tag);
}

}  // namespace

// Received moves are erased by HandleRelayed, so what remains is still on its way or went missing.
// A cutoff somewhat in the past keeps recent moves out of the count.
int LoadTestStats::Lost(Clock::time_point before) const {
    return static_cast<int>(std::count_if(inFlight.begin(), inFlight.end(), [&](const auto& entry) {
        return entry.second.at < before;
    }));
}

LoadTestBot::LoadTestBot(std::unique_ptr<NetworkEndpoint> endpoint, std::string name,
                         LoadTestPace pace, std::uint64_t seed, LoadTestStats& stats, bool closes)
    : endpoint_(std::move(endpoint)),
      name_(std::move(name)),
      pace_(pace),
      random_(seed),
      closes_(closes),
      stats_(stats),
      cards_(DeckCatalog::MakeCards(DeckShuffler::DeckSize, DeckShuffler::TypeJoker)) {
    // cards_ owns the cards; byId_ and the hand only borrow pointers to them.
    for (const auto& card : cards_) {
        byId_[card->CardID] = card.get();
    }
    hand_.CloseLimitNumber = 5;
    hand_.SixCardsLimit = 1;
}

bool LoadTestBot::Connect(const std::string& address, int port, const std::string& key) {
    return endpoint_->Start() && endpoint_->Connect(address, port, key);
}

// Gives null for an id that is not in the deck, which the callers use to reject a bad message.
Card* LoadTestBot::CardOf(const std::string& id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

// Removes the first match only and leaves the list as it was when the id is absent.
bool LoadTestBot::Take(std::vector<std::string>& list, const std::string& id) {
    auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

void LoadTestBot::Send(const std::vector<std::uint8_t>& bytes) {
    // Only messages that the endpoint accepted are counted.
    if (endpoint_->Send(bytes)) {
        ++stats_.messagesSent;
    }
}

void LoadTestBot::SendMove(std::int32_t tag, const std::string& card) {
    const auto tagValue = static_cast<NetworkTags>(tag);
    // Filed before sending, so that the receipt cannot come ahead of its entry. A move that fails
    // to go out stays here and is later counted by Lost.
    stats_.inFlight[{gameId_, round_, tableMoves_++}] = {tag, card, Clock::now()};
    Send(Message(tagValue, &card));
}

void LoadTestBot::Schedule() {
    const auto low = static_cast<int>(pace_.minimum.count());
    // A maximum below the minimum is raised to it: 200 and 100 give Range(200, 201).
    const auto high = static_cast<int>(std::max(pace_.maximum, pace_.minimum).count());
    nextMove_ = now_ + std::chrono::milliseconds(random_.Range(low, high + 1));
}

void LoadTestBot::OnPeerConnected(NetPeerId) {
    ++stats_.connected;
    // Protocol 2 has to wait for the server's Hello before the lobby; protocol 1 has no such
    // exchange and enters at once.
    if (protocol_ == 2) {
        NetDataWriter hello;
        hello.PutInt(Tag(NetworkTags::Hello));
        hello.PutInt(1);
        hello.PutInt(2);
        (void)hello.PutString("tolvena-loadtest");
        Send(std::vector<std::uint8_t>(hello.Data().begin(), hello.Data().end()));
        state_ = State::Greeting;
        return;
    }
    EnterLobby();
}

// Match requests are not paced: nextMove_ is set to the current time, so the next Act sends one.
// wantsMatch_ keeps it from being sent again while the bot waits.
void LoadTestBot::EnterLobby() {
    state_ = State::Lobby;
    wantsMatch_ = true;
    nextMove_ = now_;
}

void LoadTestBot::OnPeerDisconnected(NetPeerId, DisconnectReason) {
    ++stats_.disconnects;
    // Act does nothing in this state, so the bot stays idle until a new connection is reported.
    state_ = State::Offline;
}

void LoadTestBot::HandleSetup(const std::vector<std::string>& order, bool deals,
                              std::int32_t gameId, std::int32_t round) {
    // The fixed offsets below rely on a full deck: 0 to 6 is the hand of the player who does not
    // deal, 7 to 13 the dealer's, 14 the first discard, and the stock follows.
    if (order.size() != cards_.size()) {
        return;
    }
    const auto mine = order.begin() + (deals ? 7 : 0);
    HandleSeatSetup(std::vector<std::string>(mine, mine + 7), order[14],
                    static_cast<int>(order.size()) - 15, deals, gameId, round);
    // Must come after HandleSeatSetup, which clears stock_.
    stock_.assign(order.begin() + 15, order.end());
}

void LoadTestBot::HandleSeatSetup(const std::vector<std::string>& hand, const std::string& discard,
                                  int stockCount, bool deals, std::int32_t gameId,
                                  std::int32_t round) {
    // A wrong hand size or an unknown card drops the whole setup before anything has changed.
    if (hand.size() != 7 ||
        std::any_of(hand.begin(), hand.end(), [&](const std::string& id) { return !CardOf(id); })) {
        return;
    }
    // Later rounds belong to a match that was already counted.
    if (round <= 1) {
        ++stats_.matchesStarted;
    }
    gameId_ = gameId;
    round_ = round;
    // Both bots restart at 0 with each round, which keeps their places in step.
    tableMoves_ = 0;
    hand_.Reset();
    for (const std::string& id : hand) {
        hand_.handPlayer.push_back(CardOf(id));
    }
    hand_.FindBestPlay();
    pile_.assign(1, discard);
    stock_.clear();
    stockCount_ = stockCount;
    awaitingDraw_ = false;
    myThrows_ = 0;
    opponentThrows_ = 0;
    waitingReshuffle_ = false;
    // The player who did not deal moves first; the dealer waits for a relayed discard.
    myTurn_ = !deals;
    state_ = State::Playing;
    if (myTurn_) {
        Schedule();
    }
}

void LoadTestBot::TakeIntoHand(const std::string& card) {
    Card* drawn = CardOf(card);
    if (drawn == nullptr) {
        return;
    }
    hand_.handPlayer.push_back(drawn);
    // The evaluation is renewed after each change of the hand, before MakeMove asks whether it can
    // close or what to discard.
    hand_.FindBestPlay();
}

void LoadTestBot::HandleRelayed(std::int32_t tag, const std::string& card) {
    // The place is used up whether or not the move matches, just as the sender used it up. A
    // mismatched entry stays in the map, so Lost can count it too.
    auto it = stats_.inFlight.find({gameId_, round_, tableMoves_++});
    if (it == stats_.inFlight.end() || it->second.tag != tag || it->second.card != card) {
        ++stats_.outOfSequence;
    } else {
        stats_.relayMilliseconds.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - it->second.at).count());
        ++stats_.movesRelayed;
        stats_.inFlight.erase(it);
    }
    if (tag == Tag(NetworkTags::PickDeckCard)) {
        // In protocol 2 stock_ is empty, so this finds nothing and only the count falls.
        Take(stock_, card);
        --stockCount_;
    } else if (tag == Tag(NetworkTags::PickTableCard)) {
        Take(pile_, card);
    } else {
        pile_.push_back(card);
        ++opponentThrows_;
        // Only a discard passes the turn; after a draw the opponent still has to throw.
        myTurn_ = true;
        Schedule();
    }
}

void LoadTestBot::OnNetworkReceive(NetPeerId, std::span<const std::uint8_t> message) {
    NetDataReader reader(message);
    ReadMessage(reader.GetInt(), reader);
}

void LoadTestBot::ReadMessage(std::int32_t tag, NetDataReader& reader) {
    const bool two = protocol_ == 2;
    switch (static_cast<NetworkTags>(tag)) {
        case NetworkTags::Hello:
            reader.GetInt();
            // The state check ignores a repeated Hello, which would otherwise put a playing bot
            // back in the lobby.
            if (reader.Failed() || state_ != State::Greeting) {
                break;
            }
            if (presentsIdentity_) {
                Send(Message(NetworkTags::Identity, &token_));
                state_ = State::Identifying;
                break;
            }
            EnterLobby();
            break;
        case NetworkTags::Identity: {
            // A new token when one was issued now, then the rating and record (not needed).
            const std::string token = reader.GetString();
            if (reader.Failed() || state_ != State::Identifying) {
                break;
            }
            // An empty answer leaves the known token in place for the next connect.
            if (!token.empty()) {
                token_ = token;
            }
            ++stats_.identified;
            EnterLobby();
            break;
        }
        case NetworkTags::GameSetup: {
            const bool deals = reader.GetBool();
            if (two) {
                const auto hand = reader.GetStringArray();
                const std::string discard = reader.GetString();
                const std::int32_t stock = reader.GetInt();
                const std::int32_t gameId = reader.GetInt();
                // Not used, but it has to be read to reach the round behind it.
                reader.GetString();
                const std::int32_t round = reader.GetInt();
                if (!reader.Failed()) {
                    HandleSeatSetup(hand, discard, stock, deals, gameId, round);
                }
                break;
            }
            const auto order = reader.GetStringArray();
            const std::int32_t gameId = reader.GetInt();
            reader.GetString();
            const std::int32_t round = reader.GetInt();
            if (!reader.Failed()) {
                HandleSetup(order, deals, gameId, round);
            }
            break;
        }
        case NetworkTags::PickDeckCard:
        case NetworkTags::PickTableCard:
        case NetworkTags::PlayCard: {
            const std::string card = reader.GetString();
            if (reader.Failed()) {
                break;
            }
            // SendMove already took a place for this draw, so the answer must not go through
            // HandleRelayed, which would take a second one and put the two bots out of step.
            if (two && awaitingDraw_ && tag == Tag(NetworkTags::PickDeckCard)) {
                // The answer to this bot's own draw.
                awaitingDraw_ = false;
                --stockCount_;
                TakeIntoHand(card);
                Schedule();
                break;
            }
            HandleRelayed(tag, card);
            break;
        }
        case NetworkTags::ShuffleDiscardedCards: {
            if (two) {
                const std::string faceUp = reader.GetString();
                const std::int32_t count = reader.GetInt();
                if (reader.Failed()) {
                    break;
                }
                // Protocol 2 names only the card left face up and the new stock size, so the rest
                // of the pile is forgotten.
                pile_.assign(1, faceUp);
                stockCount_ = count;
            } else {
                const auto stock = reader.GetStringArray();
                // Cards that went back into the stock leave the pile: pile A, B, C with stock B, A
                // leaves C.
                for (const std::string& id : stock) {
                    Take(pile_, id);
                }
                stock_ = stock;
                stockCount_ = static_cast<int>(stock.size());
            }
            // Only the bot that asked counts the reshuffle and goes on with its turn.
            if (waitingReshuffle_) {
                ++stats_.reshuffles;
                Schedule();
            }
            waitingReshuffle_ = false;
            break;
        }
        case NetworkTags::Close: {
            reader.GetInt();
            const bool iClosed = reader.GetBool();
            const std::string closeCard = reader.GetString();
            // The closer's last card lands on the pile; the bot's own close adds nothing here.
            if (!closeCard.empty() && !iClosed) {
                pile_.push_back(closeCard);
            }
            state_ = State::Closing;
            // Each side answers in its own way: the closer confirms the close, and the other
            // reports at once that it is done laying off.
            if (iClosed) {
                Send(Message(NetworkTags::FinishClose));
            } else {
                Send(Message(NetworkTags::FinishLayoffCard));
            }
            break;
        }
        case NetworkTags::RoundEnd:
            ++stats_.roundsScored;
            state_ = State::RoundOver;
            // Echoing the tag acknowledges the round. The bot then stays in RoundOver until
            // another setup or the end of the match.
            Send(Message(NetworkTags::RoundEnd));
            break;
        // All three endings count as a finished match and lead straight to the next request.
        case NetworkTags::EndMatch:
        case NetworkTags::TimeExceeded:
        case NetworkTags::On_Player_Disconnected:
            ++stats_.matchesFinished;
            EnterLobby();
            break;
        case NetworkTags::ErrorMatch:
        case NetworkTags::Refused:
            ++stats_.errors;
            // After a refusal the bot gives up the match and asks for a new one, so it keeps
            // producing load.
            EnterLobby();
            break;
        default:
            break;
    }
}

void LoadTestBot::Poll(Clock::time_point now) {
    // Set before polling, because the handlers schedule the next move from now_.
    now_ = now;
    endpoint_->Poll(*this);
}

void LoadTestBot::Act(Clock::time_point now) {
    now_ = now;
    if (now < nextMove_) {
        return;
    }
    if (state_ == State::Lobby && wantsMatch_) {
        wantsMatch_ = false;
        Send(Message(NetworkTags::Player_Ready, &name_));
        return;
    }
    // While a reshuffle or a drawn card is outstanding it is still the bot's turn, so both flags
    // are needed to stop a second request.
    if (state_ == State::Playing && myTurn_ && !waitingReshuffle_ && !awaitingDraw_) {
        MakeMove();
    }
}

void LoadTestBot::Update(Clock::time_point now) {
    Poll(now);
    Act(now);
}

// The size of the hand tells the phase: with seven cards the bot has to draw, with eight it has to
// discard. Closing is tried first in both, once each player has thrown at least one card.
void LoadTestBot::MakeMove() {
    const bool bothThrew = myThrows_ >= 1 && opponentThrows_ >= 1;
    auto tryClose = [&] {
        if (!closes_ || !bothThrew || !hand_.CanClose()) {
            return false;
        }
        NetDataWriter writer;
        writer.PutInt(Tag(NetworkTags::Close));
        // IsRunColor is tested first, so a hand with both flags sends 2.
        writer.PutInt(hand_.IsRunColor ? 2 : hand_.IsMenosDiez ? 1 : 0);
        Send(std::vector<std::uint8_t>(writer.Data().begin(), writer.Data().end()));
        // Stops further moves until the server's answer sets the next state.
        state_ = State::Closing;
        myTurn_ = false;
        return true;
    };
    if (hand_.handPlayer.size() == 7) {
        if (tryClose()) {
            return;
        }
        // The turn is kept and the hand stays at seven, so once the reshuffle arrives the next
        // MakeMove comes back here and draws.
        if (stockCount_ <= 0) {
            NetDataWriter writer;
            writer.PutInt(Tag(NetworkTags::ShuffleDiscardedCards));
            // Only protocol 1 sends the pile along, since there the bot keeps the order of the
            // cards itself.
            if (protocol_ == 1) {
                (void)writer.PutStringArray(pile_);
            }
            Send(std::vector<std::uint8_t>(writer.Data().begin(), writer.Data().end()));
            waitingReshuffle_ = true;
            return;
        }
        if (protocol_ == 2) {
            // The opponent is sent "a card": the empty text, which is what the relay check
            // expects.
            awaitingDraw_ = true;
            SendMove(Tag(NetworkTags::PickDeckCard), std::string());
            return;
        }
        // In protocol 1 the front of stock_ is the next card, so the bot takes it without waiting
        // for an answer and sends its id.
        const std::string top = stock_.front();
        stock_.erase(stock_.begin());
        --stockCount_;
        TakeIntoHand(top);
        SendMove(Tag(NetworkTags::PickDeckCard), top);
        // The discard is a move of its own, made by a later Act after another pause.
        Schedule();
        return;
    }
    if (tryClose()) {
        return;
    }
    Card* discard = hand_.GetCardCloseGame();
    // Without a suggestion the last card of the hand goes, so the turn still ends with a discard.
    if (discard == nullptr) {
        discard = hand_.handPlayer.back();
    }
    const std::string id = discard->CardID;
    hand_.handPlayer.erase(std::find(hand_.handPlayer.begin(), hand_.handPlayer.end(), discard));
    // Evaluates the seven cards that stay, since the next turn may try to close before drawing.
    hand_.FindBestPlay();
    pile_.push_back(id);
    ++myThrows_;
    // Nothing is scheduled here; the opponent's relayed discard gives the turn back.
    myTurn_ = false;
    SendMove(Tag(NetworkTags::PlayCard), id);
}
