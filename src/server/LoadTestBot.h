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

// Figures shared by all the bots of one load test.
struct LoadTestStats {
    using Clock = std::chrono::steady_clock;

    int connected = 0;
    int matchesStarted = 0;
    int matchesFinished = 0;
    int roundsScored = 0;
    int movesSent = 0;
    int reshuffles = 0;
    int errors = 0;       // ErrorMatch received: the server refused a bot's move
    int disconnects = 0;  // connections lost or refused
    // Time from a bot's discard to its opponent's receipt, in milliseconds.
    std::vector<double> relayMilliseconds;
    // Discards on their way: (game id, round, card) -> sending time.
    std::map<std::tuple<std::int32_t, std::int32_t, std::string>, Clock::time_point> inFlight;
};

// A protocol-level player for load tests: it connects, asks for matches again and again, and
// plays legal moves at a set pace: it draws from the stock, discards the card its evaluation
// would lay down to close (its highest unmelded card), closes when its hand allows, never lays
// off, and acknowledges every round. It keeps its own copy of the table from the messages.
class LoadTestBot final : public NetworkEventHandler {
  public:
    using Clock = std::chrono::steady_clock;

    // A bot that does not close plays until the stock runs out and has to ask for a reshuffle.
    LoadTestBot(std::unique_ptr<NetworkEndpoint> endpoint, std::string name,
                std::chrono::milliseconds moveDelay, LoadTestStats& stats, bool closes = true);

    bool Connect(const std::string& address, int port, const std::string& key);
    // Delivers the endpoint's events and makes the next move when its delay has passed.
    void Update(Clock::time_point now);
    void Stop() { endpoint_->Stop(); }

    void OnPeerConnected(NetPeerId peer) override;
    void OnPeerDisconnected(NetPeerId peer, DisconnectReason reason) override;
    void OnNetworkReceive(NetPeerId peer, std::span<const std::uint8_t> message) override;

  private:
    enum class State { Offline, Lobby, Playing, Closing, RoundOver };

    void HandleSetup(const std::vector<std::string>& order, bool deals, std::int32_t gameId,
                     std::int32_t round);
    void MakeMove();
    void Send(const std::vector<std::uint8_t>& bytes);
    Card* CardOf(const std::string& id) const;
    static bool Take(std::vector<std::string>& list, const std::string& id);

    std::unique_ptr<NetworkEndpoint> endpoint_;
    std::string name_;
    std::chrono::milliseconds moveDelay_;
    bool closes_;
    LoadTestStats& stats_;
    std::vector<std::unique_ptr<Card>> cards_;
    std::map<std::string, Card*> byId_;
    Player hand_;

    State state_ = State::Offline;
    bool myTurn_ = false;
    std::int32_t gameId_ = 0;
    std::int32_t round_ = 0;
    std::vector<std::string> stock_;
    std::vector<std::string> pile_;
    int myThrows_ = 0;
    int opponentThrows_ = 0;
    bool waitingReshuffle_ = false;
    bool wantsMatch_ = false;
    Clock::time_point nextMove_{};
};
