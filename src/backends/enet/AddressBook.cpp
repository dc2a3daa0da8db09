/*
 * Keeps one record per source address and uses it to decide whether a connect attempt may proceed.
 * Attempt finds or makes the record, checks the backoff, refills and spends tokens, and last
 * compares the peer count with its cap. AddPeer and RemovePeer keep that count, and LogDue limits
 * log lines from the same record. Callers pass in the time, and records are swept when the table
 * is full or when Expire is called.
 */
#include "backends/enet/AddressBook.h"

#include <algorithm>

AddressBook::Entry* AddressBook::Touch(const AddressKey& address, Clock::time_point now) {
    auto it = entries_.find(address);
    if (it == entries_.end()) {
        if (entries_.size() >= limits_.maxEntries) {
            // The sweep walks the whole table, so here it runs only when a new address finds no
            // room.
            Expire(now);
            if (entries_.size() >= limits_.maxEntries) {
                return nullptr;
            }
        }
        Entry fresh;
        // A new address starts with a full bucket, so its first burst passes without waiting.
        fresh.tokens = limits_.attemptBurst;
        fresh.refilled = now;
        fresh.lastAttempt = now;
        it = entries_.emplace(address, fresh).first;
    }
    it->second.lastSeen = now;
    return &it->second;
}

void AddressBook::Refill(Entry& entry, Clock::time_point now) const {
    const double seconds = std::chrono::duration<double>(now - entry.refilled).count();
    if (seconds > 0) {
        // With the default limits, 4 tokens and 3 seconds give 7; a long pause stops at 16.
        entry.tokens =
            std::min(limits_.attemptBurst, entry.tokens + seconds * limits_.attemptsPerSecond);
        entry.refilled = now;
    }
}

AddressBook::Verdict AddressBook::Attempt(const AddressKey& address, Clock::time_point now) {
    Entry* entry = Touch(address, now);
    if (entry == nullptr) {
        return Verdict::Full;
    }
    // Attempts while backing off count too: only an address that stops trying starts afresh.
    const bool quiet = now - entry->lastAttempt > 2 * limits_.longestBackoff;
    // Overwritten only after the quiet test above, which needs the time of the previous attempt.
    entry->lastAttempt = now;
    if (quiet) {
        entry->backoffLevel = 0;
    }
    if (now < entry->blockedUntil) {
        return Verdict::BackingOff;
    }
    Refill(*entry, now);
    if (entry->tokens < 1.0) {
        // The wait doubles level - 1 times: with the default limits level 1 waits 1 s, level 3
        // waits 4 s, and level 7 reaches the 64 s ceiling. Capping the level at 30 keeps the
        // counter bounded.
        entry->backoffLevel = std::min(entry->backoffLevel + 1, 30);
        auto wait = limits_.firstBackoff;
        for (int i = 1; i < entry->backoffLevel && wait < limits_.longestBackoff; ++i) {
            wait *= 2;
        }
        entry->blockedUntil = now + std::min(wait, limits_.longestBackoff);
        return Verdict::BackingOff;
    }
    // The token is spent even when the answer is TooMany, so retrying at the peer cap still leads
    // to backoff.
    entry->tokens -= 1.0;
    return entry->peers >= limits_.peersPerAddress ? Verdict::TooMany : Verdict::Allow;
}

void AddressBook::AddPeer(const AddressKey& address, Clock::time_point now) {
    if (Entry* entry = Touch(address, now)) {
        ++entry->peers;
    }
}

void AddressBook::RemovePeer(const AddressKey& address, Clock::time_point now) {
    auto it = entries_.find(address);
    if (it != entries_.end() && it->second.peers > 0) {
        --it->second.peers;
        it->second.lastSeen = now;
    }
}

int AddressBook::Peers(const AddressKey& address) const {
    auto it = entries_.find(address);
    return it == entries_.end() ? 0 : it->second.peers;
}

bool AddressBook::LogDue(const AddressKey& address, Clock::time_point now,
                         std::uint64_t& suppressed) {
    auto it = entries_.find(address);
    if (it == entries_.end()) {
        suppressed = 0;
        return false;  // an address that never proved itself: only the summary counts it
    }
    Entry& entry = it->second;
    // The logged flag lets the first refusal through whatever the clock reads, since lastLogged
    // has no meaning until then.
    if (entry.logged && now - entry.lastLogged < limits_.logInterval) {
        ++entry.unlogged;
        return false;
    }
    suppressed = entry.unlogged;
    entry.unlogged = 0;
    entry.logged = true;
    entry.lastLogged = now;
    return true;
}

bool AddressBook::Idle(const Entry& entry, Clock::time_point now) const {
    // Dropping a blocked entry would end its backoff early, as the address would return with a
    // full bucket.
    return entry.peers == 0 && now >= entry.blockedUntil &&
           now - entry.lastSeen >= limits_.idleExpiry;
}

void AddressBook::Expire(Clock::time_point now) {
    std::erase_if(entries_, [&](const auto& item) { return Idle(item.second, now); });
}
