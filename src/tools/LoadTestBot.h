#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "cards/Card.h"
#include "hand/Player.h"
#include "platform/NetworkEndpoint.h"
#include "platform/RandomSource.h"
#include "protocol/NetDataReader.h"

// Figures shared by all the bots of one load test.
struct LoadTestStats {
    using Clock = std::chrono::steady_clock;

    // A relayed move on its way: what was sent and when.
    struct SentMove {
        std::int32_t tag = 0;
        std::string card;
        Clock::time_point at;
    };
    // (game id, round, the move's place among the round's table moves).
    using MoveKey = std::tuple<std::int32_t, std::int32_t, int>;

    int connected = 0;
    int matchesStarted = 0;
    int matchesFinished = 0;
    int roundsScored = 0;
    int messagesSent = 0;
    int movesRelayed = 0;  // draws and discards that reached the opponent as sent
    int reshuffles = 0;
    int errors = 0;         // ErrorMatch received: the server refused a bot's move
    int disconnects = 0;    // connections lost or refused
    int outOfSequence = 0;  // a relayed move that was not the next one sent (lost, doubled, late)
    int identified = 0;     // protocol 2: Identity answers received
    // Time from a bot's draw or discard to its opponent's receipt, in milliseconds.
    std::vector<double> relayMilliseconds;
    std::map<MoveKey, SentMove> inFlight;

    // Moves sent before `before` that never arrived.
    int Lost(Clock::time_point before) const;
};

// How long a bot waits before each of its moves: uniform in [minimum, maximum].
struct LoadTestPace {
    std::chrono::milliseconds minimum{0};
    std::chrono::milliseconds maximum{0};
};

// A protocol-level player for load tests: it connects (protocol 1, or protocol 2 with its
// version exchange and per-seat view: its own draws answered by the server, the opponent's as
// "a card", reshuffles as a count), asks for matches again and again, and
// plays legal moves at a jittered pace: it draws from the stock, discards the card its
// evaluation would lay down to close (its highest unmelded card), closes when its hand allows,
// never lays off, and acknowledges every round. In protocol 2 it may present an identity: it
// asks for a token at its first connect and keeps it in memory, so its matches are recorded. It
// keeps its own copy of the table from the messages, and checks that its opponent's moves arrive
// exactly once and in the order sent.
class LoadTestBot final : public NetworkEventHandler {
  public:
    using Clock = std::chrono::steady_clock;

    // A bot that does not close plays until the stock runs out and has to ask for a reshuffle.
    LoadTestBot(std::unique_ptr<NetworkEndpoint> endpoint, std::string name, LoadTestPace pace,
                std::uint64_t seed, LoadTestStats& stats, bool closes = true);

    bool Connect(const std::string& address, int port, const std::string& key);
    // 1 or 2 (the default is 1); set before Connect.
    void SetProtocol(int version) { protocol_ = version; }
    // Protocol 2: sends Identity after the version exchange (set before Connect). The name
    // must then be the bot's own: the server reserves it to the token.
    void PresentIdentity() { presentsIdentity_ = true; }
    // Delivers the endpoint's events, then makes the next move if it is due.
    void Update(Clock::time_point now);
    // The two halves of Update, for drivers that poll only the endpoints with traffic.
    void Poll(Clock::time_point now);
    void Act(Clock::time_point now);
    // When the bot next wants to act (a move or a match request).
    Clock::time_point NextMove() const { return nextMove_; }
    bool InMatch() const {
        return state_ != State::Offline && state_ != State::Greeting &&
               state_ != State::Identifying && state_ != State::Lobby;
    }
    void Stop() { endpoint_->Stop(); }

    void OnPeerConnected(NetPeerId peer) override;
    void OnPeerDisconnected(NetPeerId peer, DisconnectReason reason) override;
    void OnNetworkReceive(NetPeerId peer, std::span<const std::uint8_t> message) override;

  private:
    enum class State { Offline, Greeting, Identifying, Lobby, Playing, Closing, RoundOver };

    void HandleSetup(const std::vector<std::string>& order, bool deals, std::int32_t gameId,
                     std::int32_t round);
    // The seat's own hand, the first discard and the size of the stock (all protocol 2 sends).
    void HandleSeatSetup(const std::vector<std::string>& hand, const std::string& discard,
                         int stockCount, bool deals, std::int32_t gameId, std::int32_t round);
    void TakeIntoHand(const std::string& card);
    void ReadMessage(std::int32_t tag, NetDataReader& reader);
    void HandleRelayed(std::int32_t tag, const std::string& card);
    void EnterLobby();
    void MakeMove();
    void SendMove(std::int32_t tag, const std::string& card);
    void Send(const std::vector<std::uint8_t>& bytes);
    void Schedule();
    Card* CardOf(const std::string& id) const;
    static bool Take(std::vector<std::string>& list, const std::string& id);

    std::unique_ptr<NetworkEndpoint> endpoint_;
    std::string name_;
    LoadTestPace pace_;
    SeededRandom random_;
    bool closes_;
    LoadTestStats& stats_;
    std::vector<std::unique_ptr<Card>> cards_;
    std::map<std::string, Card*> byId_;
    Player hand_;

    State state_ = State::Offline;
    bool myTurn_ = false;
    std::int32_t gameId_ = 0;
    std::int32_t round_ = 0;
    int tableMoves_ = 0;  // draws and discards of both players this round
    int protocol_ = 1;
    bool presentsIdentity_ = false;
    std::string token_;               // the identity token the server issued; empty until then
    std::vector<std::string> stock_;  // protocol 1: the stock's order
    int stockCount_ = 0;
    bool awaitingDraw_ = false;  // protocol 2: the server names the card drawn
    std::vector<std::string> pile_;
    int myThrows_ = 0;
    int opponentThrows_ = 0;
    bool waitingReshuffle_ = false;
    bool wantsMatch_ = false;
    Clock::time_point now_{};
    Clock::time_point nextMove_{};
};
