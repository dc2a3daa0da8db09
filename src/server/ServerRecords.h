#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/NetworkEndpoint.h"
#include "protocol/NetDataWriter.h"
#include "records/RecordStore.h"

// The game server's side of lasting players: identity tokens, reserved names, rated match
// results, the leaderboard and last matches.
//
// The game thread never waits for the database: lookups run on a worker thread of this object
// and their answers (callbacks) run in Poll, on the game thread. Results go to the store's
// RecordMatch at once; give it a QueuedRecordStore so that this never waits either.
// Everything but the worker is for the game thread only.
class ServerRecords {
  public:
    // An encoded answer for the peer that asked.
    using Reply = std::function<void(const NetDataWriter&)>;
    // Whether the name was given to the player (false: another token holds it).
    using NameDone = std::function<void(bool accepted)>;

    static constexpr int kLeaderboardTop = 20;
    static constexpr int kLastMatches = 10;

    explicit ServerRecords(std::shared_ptr<RecordStore> store);
    ~ServerRecords();
    ServerRecords(const ServerRecords&) = delete;
    ServerRecords& operator=(const ServerRecords&) = delete;

    // Identity from `peer` with its token, or "" for a device without one (a new token is
    // issued). False for a malformed token (nothing is answered). The answer comes in Poll.
    bool Identify(NetPeerId peer, const std::string& token, Reply reply);
    bool IsIdentified(NetPeerId peer) const { return peers_.count(peer) != 0; }
    // Reserves `name` for the identified peer's token. A database that cannot be reached
    // accepts the name and leaves the peer unrated.
    void ClaimName(NetPeerId peer, const std::string& name, NameDone done);
    // Whether a session without identity may use `name`: not when a token holds it. A database
    // that cannot be reached accepts it.
    void CheckNameFree(const std::string& name, NameDone done);
    void Leaderboard(NetPeerId peer, Reply reply);
    void LastMatches(NetPeerId peer, Reply reply);
    // The rated player the peer plays as (identified and its name claimed), or none.
    std::optional<PlayerId> PlayerOf(NetPeerId peer) const;
    // The peer's rating, or none while it is unrated.
    std::optional<double> RatingOf(NetPeerId peer) const;
    void Forget(NetPeerId peer);
    // The hash of the peer's identity token, when it sent one.
    std::optional<TokenHash> TokenOf(NetPeerId peer) const;
    // The peer plays as a player another process identified (it came with a ticket).
    void Adopt(NetPeerId peer, const TokenHash& hash, std::optional<PlayerId> player,
               std::optional<double> rating);

    // Hands a decided match to the store (logged, not thrown, when the store refuses it).
    void RecordMatch(const MatchRecord& match);
    // A new match id for a MatchRecord: 32 random hex digits.
    static std::string NewMatchId();

    // Runs the answers that are ready. Game thread.
    void Poll();
    // Forgets every peer and drops the answers not yet run (their callbacks never run): for a
    // server that stops while this object lives on.
    void DropAnswers();
    // Whether lookups are still running (their answers come in a later Poll).
    bool Pending() const;

    RecordStore& Store() { return *store_; }
    // Results waiting for the database (a QueuedRecordStore's queue; 0 for another store).
    std::size_t QueueDepth() const;

  private:
    struct PeerIdentity {
        TokenHash hash;
        std::uint64_t generation = 0;  // tells a newer Identity of the same peer apart
        std::optional<PlayerId> player;
        std::optional<double> rating;
    };

    // Runs `work` on the worker, then `done` in Poll.
    void Submit(std::function<std::function<void()>()> work);
    void WorkerLoop();
    PeerIdentity* Find(NetPeerId peer, std::uint64_t generation);

    std::shared_ptr<RecordStore> store_;
    std::unordered_map<NetPeerId, PeerIdentity> peers_;
    std::uint64_t nextGeneration_ = 1;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<std::uint64_t, std::function<std::function<void()>()>>> work_;
    // Answers with the epoch they were asked in; DropAnswers starts a new epoch.
    std::deque<std::pair<std::uint64_t, std::function<void()>>> done_;
    std::uint64_t epoch_ = 0;
    int running_ = 0;  // lookups submitted whose answers have not been run
    bool stopping_ = false;
    std::thread worker_;
};
