/*
 * Plays online card matches as an automatic client to put load on a server, adding counts and
 * relay times to a LoadTestStats object it holds by reference. Update drives it: polling the
 * endpoint delivers messages to the On... methods, and then at most one paced step is taken.
 * Messages update a local copy of the hand, pile and stock and the turn and state flags, and a
 * close or round end is answered at once. MakeMove chooses the next step from that local copy, so
 * the copy has to follow the same deal and draw order as the server.
 */
#include "server/LoadTestBot.h"

#include <algorithm>

#include "cards/DeckCatalog.h"
#include "online/NetDataReader.h"
#include "online/NetDataWriter.h"
#include "online/NetworkTags.h"
#include "server/DeckShuffler.h"

namespace {

// Puts the tag first as an integer, where OnNetworkReceive also reads it; with no text the message
// is the tag alone.
std::vector<std::uint8_t> Message(NetworkTags tag, const std::string* text = nullptr) {
    NetDataWriter writer;
    writer.PutInt(static_cast<std::int32_t>(tag));
    if (text != nullptr) {
        (void)writer.PutString(*text);
    }
    return std::vector<std::uint8_t>(writer.Data().begin(), writer.Data().end());
}

}  // namespace

LoadTestBot::LoadTestBot(std::unique_ptr<NetworkEndpoint> endpoint, std::string name,
                         std::chrono::milliseconds moveDelay, LoadTestStats& stats, bool closes)
    : endpoint_(std::move(endpoint)),
      name_(std::move(name)),
      moveDelay_(moveDelay),
      closes_(closes),
      stats_(stats),
      cards_(DeckCatalog::MakeCards(DeckShuffler::DeckSize, DeckShuffler::TypeJoker)) {
    // byId_ and the hand keep raw pointers to cards owned by cards_, so cards_ must stay unchanged
    // while the bot lives.
    for (const auto& card : cards_) {
        byId_[card->CardID] = card.get();
    }
    // Limits for the hand's evaluation. If they differ from the table's, the bot can offer closes
    // that are refused.
    hand_.CloseLimitNumber = 5;
    hand_.SixCardsLimit = 1;
}

bool LoadTestBot::Connect(const std::string& address, int port, const std::string& key) {
    return endpoint_->Start() && endpoint_->Connect(address, port, key);
}

Card* LoadTestBot::CardOf(const std::string& id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

bool LoadTestBot::Take(std::vector<std::string>& list, const std::string& id) {
    auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

void LoadTestBot::Send(const std::vector<std::uint8_t>& bytes) {
    // Counts each message the endpoint accepts, so ready and finish signals count as well as card
    // moves.
    if (endpoint_->Send(bytes)) {
        ++stats_.movesSent;
    }
}

void LoadTestBot::OnPeerConnected(NetPeerId) {
    ++stats_.connected;
    state_ = State::Lobby;
    // Only a request: the next Update that is past the move delay sends Player_Ready and clears
    // it.
    wantsMatch_ = true;
}

void LoadTestBot::OnPeerDisconnected(NetPeerId, DisconnectReason) {
    ++stats_.disconnects;
    state_ = State::Offline;
}

void LoadTestBot::HandleSetup(const std::vector<std::string>& order, bool deals,
                              std::int32_t gameId, std::int32_t round) {
    // The fixed positions used below rely on a full deck, so an order of another length is dropped
    // and the current state stays.
    if (order.size() != cards_.size()) {
        return;
    }
    // Later rounds of the same match arrive with a higher number and are not counted as new
    // matches.
    if (round <= 1) {
        ++stats_.matchesStarted;
    }
    gameId_ = gameId;
    round_ = round;
    hand_.Reset();
    // The non-dealer holds positions 0 to 6 and the dealer 7 to 13, so with deals true the range
    // starts at 7. Position 14 opens the pile and 15 is the first stock card.
    const auto mine = order.begin() + (deals ? 7 : 0);
    for (auto it = mine; it != mine + 7; ++it) {
        hand_.handPlayer.push_back(CardOf(*it));
    }
    hand_.FindBestPlay();
    pile_.assign(order.begin() + 14, order.begin() + 15);
    stock_.assign(order.begin() + 15, order.end());
    myThrows_ = 0;
    opponentThrows_ = 0;
    waitingReshuffle_ = false;
    myTurn_ = !deals;
    state_ = State::Playing;
}

void LoadTestBot::OnNetworkReceive(NetPeerId, std::span<const std::uint8_t> message) {
    NetDataReader reader(message);
    const auto tag = static_cast<NetworkTags>(reader.GetInt());
    switch (tag) {
        case NetworkTags::GameSetup: {
            const bool deals = reader.GetBool();
            const auto order = reader.GetStringArray();
            const std::int32_t gameId = reader.GetInt();
            // Read only to move the reader on to the round number behind it.
            reader.GetString();
            const std::int32_t round = reader.GetInt();
            if (!reader.Failed()) {
                HandleSetup(order, deals, gameId, round);
            }
            break;
        }
        case NetworkTags::PickDeckCard:
            Take(stock_, reader.GetString());
            break;
        case NetworkTags::PickTableCard:
            Take(pile_, reader.GetString());
            break;
        case NetworkTags::PlayCard: {
            const std::string card = reader.GetString();
            pile_.push_back(card);
            ++opponentThrows_;
            myTurn_ = true;
            // The throwing bot stored its send time under the same game, round and card. A sample
            // is taken only if both bots share the stats object; otherwise nothing is found.
            auto it = stats_.inFlight.find({gameId_, round_, card});
            if (it != stats_.inFlight.end()) {
                stats_.relayMilliseconds.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - it->second).count());
                stats_.inFlight.erase(it);
            }
            break;
        }
        case NetworkTags::ShuffleDiscardedCards: {
            const auto stock = reader.GetStringArray();
            // What is left in the pile is the face-up card: a pile of a, b, c with new stock a, b
            // leaves c.
            for (const std::string& id : stock) {
                Take(pile_, id);
            }
            stock_ = stock;
            // Only the bot that asked counts it, so one reshuffle is not counted by both players.
            if (waitingReshuffle_) {
                ++stats_.reshuffles;
            }
            waitingReshuffle_ = false;
            break;
        }
        case NetworkTags::Close: {
            reader.GetInt();
            const bool iClosed = reader.GetBool();
            const std::string closeCard = reader.GetString();
            if (!closeCard.empty() && !iClosed) {
                pile_.push_back(closeCard);
            }
            state_ = State::Closing;
            if (iClosed) {
                Send(Message(NetworkTags::FinishClose));
            } else {
                // The bot never lays cards off, so it reports that step as finished at once.
                Send(Message(NetworkTags::FinishLayoffCard));
            }
            break;
        }
        case NetworkTags::RoundEnd:
            ++stats_.roundsScored;
            state_ = State::RoundOver;
            // Sent back as the acknowledgement; play resumes when the next GameSetup arrives.
            Send(Message(NetworkTags::RoundEnd));
            break;
        case NetworkTags::EndMatch:
        case NetworkTags::TimeExceeded:
        case NetworkTags::On_Player_Disconnected:
            ++stats_.matchesFinished;
            state_ = State::Lobby;
            wantsMatch_ = true;
            break;
        case NetworkTags::ErrorMatch:
            ++stats_.errors;
            state_ = State::Lobby;
            wantsMatch_ = true;
            break;
        default:
            break;
    }
}

void LoadTestBot::Update(Clock::time_point now) {
    endpoint_->Poll(*this);
    // Polling comes before this check, so messages are still handled during the pause between
    // moves.
    if (now < nextMove_) {
        return;
    }
    if (state_ == State::Lobby && wantsMatch_) {
        wantsMatch_ = false;
        Send(Message(NetworkTags::Player_Ready, &name_));
        nextMove_ = now + moveDelay_;
        return;
    }
    // A draw leaves myTurn_ true, so a turn takes two passes: draw now, discard at least
    // moveDelay_ later.
    if (state_ == State::Playing && myTurn_ && !waitingReshuffle_) {
        MakeMove();
        nextMove_ = now + moveDelay_;
    }
}

void LoadTestBot::MakeMove() {
    // Closing is offered only after both players have thrown a card this round.
    const bool bothThrew = myThrows_ >= 1 && opponentThrows_ >= 1;
    auto tryClose = [&] {
        if (!closes_ || !bothThrew || !hand_.CanClose()) {
            return false;
        }
        NetDataWriter writer;
        writer.PutInt(static_cast<std::int32_t>(NetworkTags::Close));
        // Run colour is tested first, so it wins when both flags are set; the values match
        // MatchTable's close types.
        writer.PutInt(hand_.IsRunColor ? 2 : hand_.IsMenosDiez ? 1 : 0);
        Send(std::vector<std::uint8_t>(writer.Data().begin(), writer.Data().end()));
        state_ = State::Closing;
        myTurn_ = false;
        return true;
    };
    // Seven cards means the turn has just begun; with eight, the draw is done and a close or
    // discard follows.
    if (hand_.handPlayer.size() == 7) {
        if (tryClose()) {
            return;
        }
        if (stock_.empty()) {
            NetDataWriter writer;
            writer.PutInt(static_cast<std::int32_t>(NetworkTags::ShuffleDiscardedCards));
            (void)writer.PutStringArray(pile_);
            Send(std::vector<std::uint8_t>(writer.Data().begin(), writer.Data().end()));
            waitingReshuffle_ = true;
            return;
        }
        // Copied before the erase, because a reference to the front element would not survive it.
        const std::string top = stock_.front();
        stock_.erase(stock_.begin());
        hand_.handPlayer.push_back(CardOf(top));
        hand_.FindBestPlay();
        Send(Message(NetworkTags::PickDeckCard, &top));
        return;
    }
    if (tryClose()) {
        return;
    }
    Card* discard = hand_.GetCardCloseGame();
    if (discard == nullptr) {
        discard = hand_.handPlayer.back();
    }
    const std::string id = discard->CardID;
    hand_.handPlayer.erase(std::find(hand_.handPlayer.begin(), hand_.handPlayer.end(), discard));
    hand_.FindBestPlay();
    pile_.push_back(id);
    ++myThrows_;
    myTurn_ = false;
    // Stored before sending, so the entry exists by the time the other bot receives the card.
    stats_.inFlight[{gameId_, round_, id}] = Clock::now();
    Send(Message(NetworkTags::PlayCard, &id));
}
