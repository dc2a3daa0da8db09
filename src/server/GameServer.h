#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/NetworkEndpoint.h"
#include "platform/RandomSource.h"
#include "platform/RateLimiter.h"
#include "protocol/ServerError.h"
#include "server/MatchTable.h"

class NetDataReader;
class NetDataWriter;

// Tunables of the game server's logic.
struct GameServerSettings {
    std::string serverName = "Tolvena";
    int turnSeconds = 60;
    // Added to every time limit for the latency between the devices and the server.
    int graceMilliseconds = 3000;
    // Extra time for the first turn of a round: coin, shuffle animation and deal.
    int dealMilliseconds = 15000;
    // Per peer: sustained messages a second and the burst allowed.
    double messagesPerSecond = 10.0;
    double messageBurst = 30.0;
    // Malformed or unexpected messages tolerated before the peer is disconnected.
    int maxViolations = 8;
};

// The game server's logic, independent of the transport: it receives the events of a
// NetworkHost (whose peers have already presented the key), keeps the lobby and a first come,
// first served queue, pairs players, deals every round from a fresh shuffled order, checks
// every move against the match's table before relaying it, enforces the turn limit, and ends
// matches on points, time-outs, departures and errors. Call Tick regularly for the timers.
// The wire format is in docs/protocol.md.
class GameServer final : public NetworkEventHandler {
  public:
    using Clock = std::chrono::steady_clock;
    using NowFunction = std::function<Clock::time_point()>;

    GameServer(NetworkHost& host, GameServerSettings settings, RandomSource& random,
               NowFunction now = &Clock::now);
    ~GameServer() override;

    void OnPeerConnected(NetPeerId peer) override;
    void OnPeerDisconnected(NetPeerId peer, DisconnectReason reason) override;
    void OnNetworkReceive(NetPeerId peer, std::span<const std::uint8_t> message) override;

    // Runs the time limits that have expired. Costs only the matches whose limit has passed.
    void Tick();
    // When the next time limit expires (none while no match runs).
    std::optional<Clock::time_point> NextDeadline() const;

    int PeerCount() const { return static_cast<int>(sessions_.size()); }
    int WaitingCount() const { return static_cast<int>(queue_.size()); }
    int MatchCount() const { return static_cast<int>(matches_.size()); }
    // The table of a running match, or none (for tests and tools).
    const MatchTable* FindTable(std::int32_t gameId) const;
    // The game id of the match a peer plays, or 0.
    std::int32_t GameOf(NetPeerId peer) const;

  private:
    struct Session {
        enum class State { Lobby, Queued, Playing } state = State::Lobby;
        std::string name;
        std::int32_t gameId = 0;
        int seat = 0;
        RateLimiter limiter{1.0, 1.0};
        int violations = 0;
    };
    struct Match {
        std::int32_t id = 0;
        std::array<NetPeerId, 2> peers{};
        std::array<std::string, 2> names;
        MatchTable table;
        Clock::time_point deadline;
    };

    void Dispatch(NetPeerId peer, Session& session, NetDataReader& reader);
    void HandlePlayerReady(NetPeerId peer, Session& session, const std::string& name);
    void HandleTableMove(Match& match, int seat, std::int32_t tag, const std::string& cardId);
    void HandleReshuffle(Match& match, int seat, const std::vector<std::string>& pile);
    void HandleClose(Match& match, int seat, std::int32_t closeType);
    void HandleLayoff(Match& match, int seat, const std::string& cardId);

    void TryPair();
    void StartMatch(NetPeerId first, NetPeerId second);
    void StartRound(Match& match, int dealer);
    void SendGameSetup(const Match& match, int seat, const std::vector<std::string>& order);
    void ScoreIfReady(Match& match);
    void Score(Match& match);
    void EndByTime(Match& match, int loser);
    void Abandon(Match& match, ServerError code);
    void EndMatch(std::int32_t gameId);
    void Leave(NetPeerId peer);
    void Violation(NetPeerId peer, Session& session, const char* what);
    void Drop(NetPeerId peer, DisconnectReason reason);

    Match* MatchOf(const Session& session);
    void Send(NetPeerId peer, const NetDataWriter& writer);
    void SendTag(NetPeerId peer, std::int32_t tag);
    void SendError(NetPeerId peer, ServerError code);
    Clock::time_point Deadline(int extraMilliseconds) const;
    void SetDeadline(Match& match, Clock::time_point deadline);

    NetworkHost& host_;
    GameServerSettings settings_;
    RandomSource& random_;
    NowFunction now_;
    std::unordered_map<NetPeerId, Session> sessions_;
    std::deque<NetPeerId> queue_;
    std::unordered_map<std::int32_t, std::unique_ptr<Match>> matches_;
    // Every running match once, by its deadline.
    std::set<std::pair<Clock::time_point, std::int32_t>> deadlines_;
};
