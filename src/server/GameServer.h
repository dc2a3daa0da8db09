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

#include "metrics/ServerMetrics.h"
#include "platform/NetworkEndpoint.h"
#include "platform/RandomSource.h"
#include "platform/RateLimiter.h"
#include "protocol/NetworkTags.h"
#include "protocol/ServerError.h"
#include "server/CrossPairing.h"
#include "server/MatchTable.h"
#include "server/ServerRecords.h"
#include "shuffle/DeckSeed.h"

class NetDataReader;
class NetDataWriter;

// Where the rounds' decks come from. By default every round is dealt from a fresh seed drawn
// from the server's random source, and its reshuffles follow from that seed (DeckSeed); a test
// may substitute chosen orders.
class DeckSource {
  public:
    virtual ~DeckSource() = default;
    virtual DeckSeed::Bytes NewSeed(RandomSource& random) { return DeckSeed::Draw(random); }
    virtual std::vector<std::string> DealOrder(const DeckSeed::Bytes& seed) {
        return DeckSeed::DealOrder(seed);
    }
    virtual std::vector<std::string> ReshuffleOrder(const DeckSeed::Bytes& seed, int k,
                                                    std::vector<std::string> pile) {
        return DeckSeed::ReshuffleOrder(seed, k, std::move(pile));
    }
};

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
    // Whether clients that speak only protocol 1 (no Hello) are served.
    bool offerProtocol1 = false;
    // How long the seat of a protocol-2 player whose connection dropped is held for it.
    int graceSeconds = 60;
    // How long after a match both players may ask for a rematch.
    int rematchSeconds = 30;
    // The decks; none: DeckSource's seeded decks.
    std::shared_ptr<DeckSource> decks;
    // Lasting players, ratings and matches for protocol-2 sessions that send Identity; none:
    // every match is unrated. Waiting players of similar rating are paired first, but none
    // waits longer than `ratingWaitMilliseconds` for that.
    std::shared_ptr<ServerRecords> records;
    int ratingWaitMilliseconds = 3000;
    // Rated players whose ratings differ by at most this are paired at once.
    double ratingCloseEnough = 100.0;
    // Pairing with the players of other processes on the same PostgreSQL; none: players are
    // paired only with those of this process.
    std::shared_ptr<CrossPairing> crossPairing;
    // What the server counts; none: nothing is counted.
    std::shared_ptr<ServerMetrics> metrics;
};

// The game server's logic, independent of the transport: it receives the events of a
// NetworkHost (whose peers have already presented the key), agrees a protocol version with each
// session, keeps the lobby and a first come, first served queue per version, pairs players,
// deals every round from a fresh seed, checks every move against the match's table before
// relaying it, enforces the turn limit, and ends matches on points, time-outs, departures and
// errors. Protocol 2 sends each seat only what its player may see, holds a dropped player's
// seat for a grace period and offers rematches. Call Tick regularly for the timers. The wire
// format is in docs/protocol.md.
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
    int WaitingCount() const;
    int MatchCount() const { return static_cast<int>(matches_.size()); }
    // The table of a running match, or none (for tests and tools).
    const MatchTable* FindTable(std::int32_t gameId) const;
    // The game id of the match a peer plays, or 0.
    std::int32_t GameOf(NetPeerId peer) const;

  private:
    using TokenHash = std::array<std::uint8_t, 32>;

    struct Session {
        enum class State { Lobby, Queued, Playing } state = State::Lobby;
        // 0 until the session sent Hello or a protocol-1 message.
        int version = 0;
        std::string name;
        std::int32_t gameId = 0;
        int seat = 0;
        RateLimiter limiter{1.0, 1.0};
        int violations = 0;
        // After a protocol-2 match: the opponent a rematch would be with, until when, and
        // whether this player asked for it.
        NetPeerId rematchWith = 0;
        std::int32_t lastGameId = 0;
        Clock::time_point rematchUntil;
        bool rematchAsked = false;
        Clock::time_point queuedAt;
        // A ticket from another process was presented (its answer may be pending).
        bool ticketPresented = false;
    };
    struct Seat {
        NetPeerId peer = 0;  // 0 while the player is away
        std::string name;
        TokenHash token{};
        Clock::time_point graceEnd;
        // Protocol 2, from a close to the next deal: the seat's view just before the close and
        // the messages it was sent since, for a player who comes back.
        std::vector<std::uint8_t> viewBeforeClose;
        std::vector<std::vector<std::uint8_t>> sinceClose;
        // The rated player in this seat (both rated: the match is recorded).
        std::optional<PlayerId> player;
        bool Away() const { return peer == 0; }
    };
    struct Match {
        std::int32_t id = 0;
        int version = 1;
        std::array<Seat, 2> seats;
        MatchTable table;
        DeckSeed::Bytes seed{};
        // The time limit of the current stage (turn, close signals, round end wait). While the
        // player to move is away its turn clock is paused with `pausedLeft` remaining.
        Clock::time_point clock;
        std::optional<Clock::duration> pausedLeft;
        // The earliest of the clock and the grace ends: the match's entry in `deadlines_`.
        Clock::time_point deadline;
        std::vector<RoundRecord> rounds;
    };

    // A seat that was away when its match ended after a close: what it missed, kept until its
    // grace ends.
    struct FinishedSeat {
        Clock::time_point until;
        std::vector<std::uint8_t> view;
        std::vector<std::vector<std::uint8_t>> replay;
    };

    void Dispatch(NetPeerId peer, Session& session, NetDataReader& reader);
    void HandleHello(NetPeerId peer, Session& session, NetDataReader& reader);
    bool AgreeProtocol1(NetPeerId peer, Session& session);
    void HandlePlayerReady(NetPeerId peer, Session& session, const std::string& name);
    void JoinQueue(NetPeerId peer, Session& session, const std::string& name);
    void HandleIdentity(NetPeerId peer, Session& session, NetDataReader& reader);
    // Leaderboard and LastMatches, answered by the records.
    void HandleRecordsQuery(NetPeerId peer, Session& session, NetworkTags tag);
    // The rated pair that `queue` should start now, if any.
    std::optional<std::pair<std::size_t, std::size_t>> RatedPair(
        const std::deque<NetPeerId>& queue) const;
    void RecordResult(const Match& match, int loser, MatchEnd reason);
    void Refusal(const char* reason);
    void UpdateGauges();
    void HandleTableMove(Match& match, int seat, std::int32_t tag, const std::string& cardId);
    void HandleReshuffle(Match& match, int seat, const std::vector<std::string>& pile);
    void HandleClose(Match& match, int seat, std::int32_t closeType);
    void HandleLayoff(Match& match, int seat, const std::string& cardId);
    void HandleResume(NetPeerId peer, Session& session, const std::string& token);
    bool ResumeFinished(NetPeerId peer, const TokenHash& token);
    void HandleRematch(NetPeerId peer, Session& session);
    // Pairing across processes: the hooks of the shared waiting list and a ticket.
    void AttachCrossPairing();
    void HandleTicket(NetPeerId peer, Session& session, NetDataReader& reader);
    void SendTicketAnswer(NetPeerId peer, TicketRefusal refusal);

    void TryPair();
    void PairQueues();
    // A rematch passes the last match's id, which the new one does not take.
    void StartMatch(NetPeerId first, NetPeerId second, int version, std::int32_t previousId = 0);
    void StartRound(Match& match, int dealer);
    void SendGameSetup(Match& match, int seat, const std::vector<std::string>& order);
    NetDataWriter SeatView(const Match& match, int seat) const;
    void ScoreIfReady(Match& match);
    void Score(Match& match);
    void EndByTime(Match& match, int loser);
    // Protocol 1: the match is abandoned with `code` on both seats.
    void Abandon(Match& match, ServerError code);
    // A refused move by `mover`: abandoned (protocol 1) or decided against the mover.
    void Abandon(Match& match, ServerError code, int mover);
    // Protocol 2: the match is decided against `loser`, on both seats.
    void Decide(Match& match, int loser, MatchEnd reason, std::int32_t code = -1);
    void EndMatch(std::int32_t gameId);
    void OpenRematch(Match& match);
    void CloseRematch(NetPeerId peer, Session& session);
    void Leave(NetPeerId peer, bool dropped);
    void SeatAway(Match& match, int seat);
    void Violation(NetPeerId peer, Session& session, const char* what);
    void Drop(NetPeerId peer, DisconnectReason reason);

    Match* MatchOf(const Session& session);
    void Send(NetPeerId peer, const NetDataWriter& writer);
    // To a seat of a match: kept for its replay after a close, not sent while it is away.
    void SendSeat(Match& match, int seat, const NetDataWriter& writer);
    void SendTag(NetPeerId peer, std::int32_t tag);
    void SendError(NetPeerId peer, ServerError code);
    void SendRematch(NetPeerId peer, std::int32_t state);
    Clock::time_point Deadline(int extraMilliseconds) const;
    void SetDeadline(Match& match, Clock::time_point deadline);
    void Reschedule(Match& match);
    Clock::duration TurnLeft(const Match& match) const;
    DeckSource& Decks() { return *settings_.decks; }

    NetworkHost& host_;
    GameServerSettings settings_;
    RandomSource& random_;
    NowFunction now_;
    std::unordered_map<NetPeerId, Session> sessions_;
    // Waiting players, by protocol version.
    std::array<std::deque<NetPeerId>, 3> queues_;
    std::unordered_map<std::int32_t, std::unique_ptr<Match>> matches_;
    // Every running match once, by its deadline.
    std::set<std::pair<Clock::time_point, std::int32_t>> deadlines_;
    // The seat each live resume token (its hash) takes back.
    std::map<TokenHash, std::pair<std::int32_t, int>> tokens_;
    std::map<TokenHash, FinishedSeat> finished_;
    // The same seats, oldest first (the grace is the same for all).
    std::deque<std::pair<Clock::time_point, TokenHash>> finishedOrder_;
    // When the message being handled arrived (the relay latency's start).
    Clock::time_point received_;
};
