#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "backends/enet/AddressKey.h"

// What the server knows of each source address, across connections: how many peers it holds,
// its connect attempts (a token bucket; past a burst the address backs off for a time that
// doubles each time it runs the bucket dry again, up to a ceiling, and starts afresh once it
// has made no attempt for twice the ceiling), and when a refusal of it was last logged. Entries are
// made only for connects that passed the gate; idle ones expire and the table is bounded.
class AddressBook {
  public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        int peersPerAddress = 16;
        double attemptsPerSecond = 1.0;
        double attemptBurst = 16.0;
        std::chrono::milliseconds firstBackoff{1000};
        std::chrono::milliseconds longestBackoff{64000};
        std::chrono::seconds idleExpiry{120};
        std::size_t maxEntries = 65536;
        std::chrono::seconds logInterval{10};
    };

    enum class Verdict {
        Allow,       // the attempt may go on to ENet
        BackingOff,  // too many attempts: the address waits
        TooMany,     // the address holds its cap of peers
        Full,        // no room to track another address
    };

    explicit AddressBook(Limits limits) : limits_(limits) {}

    // A connect attempt from `address`. It takes a token when the address is not backing
    // off, and every attempt keeps a backing-off address from starting afresh.
    Verdict Attempt(const AddressKey& address, Clock::time_point now);
    void AddPeer(const AddressKey& address, Clock::time_point now);
    void RemovePeer(const AddressKey& address, Clock::time_point now);
    int Peers(const AddressKey& address) const;

    // Called for each refusal of `address`: true when a log line is due (at most one per
    // address per interval), with the refusals left unlogged since the last line.
    bool LogDue(const AddressKey& address, Clock::time_point now, std::uint64_t& suppressed);

    // Forgets the addresses that hold no peer, are not backing off and were last seen
    // longer ago than the idle expiry.
    void Expire(Clock::time_point now);
    std::size_t Size() const { return entries_.size(); }
    const Limits& Settings() const { return limits_; }

  private:
    struct Entry {
        int peers = 0;
        double tokens = 0.0;
        Clock::time_point refilled{};
        int backoffLevel = 0;
        Clock::time_point blockedUntil{};
        Clock::time_point lastAttempt{};
        Clock::time_point lastSeen{};
        Clock::time_point lastLogged{};
        bool logged = false;
        std::uint64_t unlogged = 0;
    };

    Entry* Touch(const AddressKey& address, Clock::time_point now);
    void Refill(Entry& entry, Clock::time_point now) const;
    bool Idle(const Entry& entry, Clock::time_point now) const;

    Limits limits_;
    std::unordered_map<AddressKey, Entry, AddressKeyHash> entries_;
};
