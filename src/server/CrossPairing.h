#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/NetworkEndpoint.h"
#include "protocol/NetworkTags.h"
#include "records/PairingBoard.h"
#include "server/BackgroundWork.h"

class SqlConnection;

// Pairing across the server processes of one PostgreSQL database. A player who waits alone on
// this process for a while is put on the shared waiting list; this process then claims the
// row of a player who has waited longer on another process and hosts the match, or another
// process claims its row, and the player is sent there with a one-time ticket. Players who can
// be paired here are taken off the list first, so local pairing is as fast as without it.
//
// The database is used only on a worker thread of this object; the rest, including every
// callback, runs on the game thread.
class CrossPairing {
  public:
    using Clock = std::chrono::steady_clock;

    struct Settings {
        // A libpq connection string (may hold a password: never logged).
        std::string database;
        // "HOST:PORT": where clients reach this process.
        std::string publicAddress;
        // How long a lone player waits before it goes on the shared list.
        int loneMilliseconds = 1500;
        // How often rows are refreshed and claims looked for.
        int pollMilliseconds = 250;
        // How long a claimed player waits here for its opponent's ticket: no longer than a
        // ticket lives. Then it is free again, first in the queue.
        int hostWaitMilliseconds = static_cast<int>(TicketBook::kLifeMilliseconds);
    };

    // What the game server does for this object.
    struct Hooks {
        // A waiting protocol-2 player as the list shows it (name, rated player), or none.
        std::function<std::optional<WaitingPlayer>(NetPeerId)> describe;
        // Send the waiting player to the host with the ticket; it leaves this process's queue.
        std::function<void(NetPeerId, const std::string& host, int port, const std::string& ticket)>
            redirect;
        // The ticket of `guest` is good: start its match with `host`, the player waiting for
        // it (unless the guest is gone or the ticket's player does not pass the rules).
        std::function<void(NetPeerId host, NetPeerId guest, const WaitingPlayer& player)> seat;
        // The answer to a ticket that was refused (the reason is shown to the player).
        std::function<void(NetPeerId, TicketRefusal)> refuse;
    };

    explicit CrossPairing(Settings settings);
    // Takes this process's rows off the shared list (after a crash they expire instead).
    ~CrossPairing();
    CrossPairing(const CrossPairing&) = delete;
    CrossPairing& operator=(const CrossPairing&) = delete;

    void Attach(Hooks hooks) { hooks_ = std::move(hooks); }

    // Runs the answers of the database and the timers; `queue` is the protocol-2 queue, with
    // when each player joined it. Game thread.
    void Update(const std::deque<NetPeerId>& queue,
                const std::function<Clock::time_point(NetPeerId)>& queuedAt, Clock::time_point now);
    // Whether the player may be paired here now (it is neither on the list nor promised to a
    // match of another process).
    bool Free(NetPeerId peer) const { return entries_.count(peer) == 0; }
    // The player left the queue (paired, gone): its row is taken off the list.
    void Forget(NetPeerId peer);
    // A ticket presented by a new session.
    void Redeem(NetPeerId peer, const std::string& ticket);
    bool Pending() const { return work_.Running() > 0; }
    // This process's name on the shared list (random, made at start).
    const std::string& Process() const { return process_; }

  private:
    struct Entry {
        enum class State {
            Publishing,
            Published,
            Withdrawing,
            Claiming,
            Claimed,
            Ticketing,
            Hosting
        };
        State state = State::Publishing;
        std::uint64_t generation = 0;
        std::int64_t row = 0;
        std::int64_t slot = 0;
        Clock::time_point until;
    };

    // Runs `work` with the connection on the worker (none while the database is down), then
    // `done` with its result on the game thread.
    template <class Result>
    void Run(std::function<Result(SqlConnection&)> work,
             std::function<void(std::optional<Result>)> done);
    SqlConnection* Connection();
    Entry* Find(NetPeerId peer, std::uint64_t generation);
    void Publish(NetPeerId peer, Clock::time_point now);
    void Withdraw(NetPeerId peer, Entry& entry);
    void Claim(NetPeerId peer, Entry& entry, Clock::time_point now);
    void LookForClaims();
    void Answer(const ClaimNotice& notice);
    void RemoveRow(std::int64_t row);

    Settings settings_;
    Hooks hooks_;
    std::string process_;
    std::unordered_map<NetPeerId, Entry> entries_;
    // The queue's players that could still be paired here, rebuilt every tick in place.
    std::vector<NetPeerId> open_;
    std::uint64_t nextGeneration_ = 1;
    Clock::time_point lastNow_;
    Clock::time_point nextPoll_;
    Clock::time_point nextClaim_;
    Clock::time_point nextCleanup_;
    bool polling_ = false;

    // The worker's own.
    std::unique_ptr<SqlConnection> db_;
    bool migrated_ = false;
    Clock::time_point lastWarning_;
    BackgroundWork work_;
};
