/*
 * Pairs a player who waits alone here with one waiting in another server process, through a shared
 * PostgreSQL list. Update publishes the lone player, then tries to claim someone else's row, and
 * withdraws the player once a second one waits here. The claiming side hosts; the claimed side
 * finds a notice, issues a ticket and redirects its player, whose ticket the host's process passes
 * to Redeem. Database work runs on the worker, and its results run in Poll, inside Update, so
 * entries_ stays on the owner's thread and needs no lock.
 */
#include "server/CrossPairing.h"

#include <sodium.h>

#include <future>
#include <vector>

#include "platform/Log.h"
#include "protocol/PairingAddress.h"
#include "records/PostgresRecordStore.h"

namespace {

constexpr auto kCleanupEvery = std::chrono::seconds(30);
// Connection and Run share this limit, because an outage would otherwise log a line at each poll.
constexpr auto kWarningEvery = std::chrono::seconds(10);

std::int64_t RandomSlot() {
    std::uint64_t bits = 0;
    randombytes_buf(&bits, sizeof bits);
    // The shift leaves 63 bits, so the slot is never negative as a signed 64-bit number.
    return static_cast<std::int64_t>(bits >> 1);
}

TicketRefusal Refusal(TicketRedemption::Outcome outcome) {
    switch (outcome) {
        case TicketRedemption::Outcome::Expired:
            return TicketRefusal::Expired;
        case TicketRedemption::Outcome::Used:
            return TicketRefusal::Used;
        case TicketRedemption::Outcome::Unknown:
        // Accepted stands here to complete the switch; Redeem deals with it before calling this.
        case TicketRedemption::Outcome::Accepted:
            break;
    }
    return TicketRefusal::Invalid;
}

}  // namespace

CrossPairing::CrossPairing(Settings settings)
    : settings_(std::move(settings)), process_(TicketBook::NewTicket().substr(0, 32)) {
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium failed to initialise");
    }
}

CrossPairing::~CrossPairing() {
    std::promise<void> removed;
    // Removal goes through the worker because db_ is used there, and after the jobs already
    // queued, so a row published by one of them is removed too.
    work_.Submit([this, &removed] {
        if (SqlConnection* db = Connection()) {
            try {
                SharedWaitingList(*db, process_).RemoveAll();
            } catch (const RecordStoreError& e) {
                Log::Warning(std::string("pairing: the waiting players were not taken off the "
                                         "shared list: ") +
                             e.what());
            }
        }
        removed.set_value();
        return std::function<void()>([] {});
    });
    // The wait is needed twice over: the job refers to a local promise, and the worker drops jobs
    // it has not started when it is stopped.
    removed.get_future().wait();
}

// Runs on the worker. It connects on first use and returns null on failure, dropping the
// connection so that the next job tries afresh. The tables are migrated once per object, or again
// if that threw.
SqlConnection* CrossPairing::Connection() {
    try {
        if (!db_) {
            db_ = ConnectPostgres(settings_.database);
        }
        if (!migrated_) {
            MigratePairingTables(*db_);
            migrated_ = true;
        }
        return db_.get();
    } catch (const RecordStoreError& e) {
        if (Clock::now() - lastWarning_ >= kWarningEvery) {
            lastWarning_ = Clock::now();
            Log::Warning(std::string("pairing: the shared waiting list is unavailable: ") +
                         e.what());
        }
        db_.reset();
        return nullptr;
    }
}

// Runs `work` on the worker and `done` later on the owner's thread. `done` is also called when the
// database was unreachable or `work` threw a RecordStoreError, then with no value, so states set
// before the call can be undone there. `work` should use copies and not the members, which the
// owner may be changing.
template <class Result>
void CrossPairing::Run(std::function<Result(SqlConnection&)> work,
                       std::function<void(std::optional<Result>)> done) {
    work_.Submit([this, work = std::move(work), done = std::move(done)] {
        std::optional<Result> result;
        if (SqlConnection* db = Connection()) {
            try {
                result = work(*db);
            } catch (const RecordStoreError& e) {
                if (Clock::now() - lastWarning_ >= kWarningEvery) {
                    lastWarning_ = Clock::now();
                    Log::Warning(std::string("pairing: the shared waiting list failed: ") +
                                 e.what());
                }
            }
        }
        return std::function<void()>([done, result] { done(result); });
    });
}

// An answer can arrive after its player was forgotten and published again under the same peer id.
// With generation 5 now stored, an answer for generation 4 finds nothing and cannot alter the
// newer entry.
CrossPairing::Entry* CrossPairing::Find(NetPeerId peer, std::uint64_t generation) {
    auto it = entries_.find(peer);
    return it == entries_.end() || it->second.generation != generation ? nullptr : &it->second;
}

void CrossPairing::RemoveRow(std::int64_t row) {
    const std::string process = process_;
    Run<bool>(
        [process, row](SqlConnection& db) {
            SharedWaitingList(db, process).Remove(row);
            return true;
        },
        [](std::optional<bool>) {});
}

void CrossPairing::Update(const std::deque<NetPeerId>& queue,
                          const std::function<Clock::time_point(NetPeerId)>& queuedAt,
                          Clock::time_point now) {
    // Set before Poll, because the answer to a claim counts the host's deadline from it. Polling
    // comes next so that the decisions below see the newest states.
    lastNow_ = now;
    work_.Poll();
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Once erased, the player counts as open again and can be published anew. An opponent who
        // still turns up is refused with OpponentGone.
        if (it->second.state == Entry::State::Hosting && it->second.until <= now) {
            Log::Info("pairing: the opponent from another process did not come");
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // The players that could still be paired here: those not promised elsewhere. One being
    // withdrawn counts, or two players who both waited long would take turns on the list.
    std::vector<NetPeerId>& open = open_;
    // The member vector is reused so that its memory is kept between updates.
    open.clear();
    for (NetPeerId peer : queue) {
        auto it = entries_.find(peer);
        if (it == entries_.end() || it->second.state == Entry::State::Publishing ||
            it->second.state == Entry::State::Published ||
            it->second.state == Entry::State::Withdrawing) {
            open.push_back(peer);
        }
    }
    if (open.size() == 1) {
        const NetPeerId lone = open.front();
        // A new player is published after the set waiting time; a published one tries a claim.
        // While an answer about publishing or withdrawing is outstanding, nothing is done.
        auto it = entries_.find(lone);
        if (it == entries_.end()) {
            if (now - queuedAt(lone) >= std::chrono::milliseconds(settings_.loneMilliseconds)) {
                Publish(lone, now);
            }
        } else if (it->second.state == Entry::State::Published && now >= nextClaim_) {
            Claim(lone, it->second, now);
        }
    } else {
        // With two or more open players, published ones are taken off the list, so that no other
        // process claims somebody who can be paired here.
        for (NetPeerId peer : open) {
            auto it = entries_.find(peer);
            if (it != entries_.end() && it->second.state == Entry::State::Published) {
                Withdraw(peer, it->second);
            }
        }
    }
    // polling_ allows one look at a time, so a slow database does not gather a backlog of them.
    if (now >= nextPoll_ && !polling_) {
        nextPoll_ = now + std::chrono::milliseconds(settings_.pollMilliseconds);
        LookForClaims();
    }
    if (now >= nextCleanup_) {
        nextCleanup_ = now + kCleanupEvery;
        Run<bool>(
            [](SqlConnection& db) {
                TicketBook(db).Cleanup();
                return true;
            },
            [](std::optional<bool>) {});
    }
}

// Creates the entry before the database is asked, so the next Update does not publish the same
// player twice. When there is no description no entry is made, and a later Update tries again.
void CrossPairing::Publish(NetPeerId peer, Clock::time_point now) {
    std::optional<WaitingPlayer> player = hooks_.describe ? hooks_.describe(peer) : std::nullopt;
    if (!player) {
        return;
    }
    player->localKey = static_cast<std::int64_t>(peer);
    const std::uint64_t generation = nextGeneration_++;
    entries_[peer] = Entry{Entry::State::Publishing, generation, 0, 0, now};
    const std::string process = process_;
    const std::string address = settings_.publicAddress;
    Run<std::int64_t>(
        [process, address, player = *player](SqlConnection& db) {
            return SharedWaitingList(db, process).Publish(player, address);
        },
        [this, peer, generation](std::optional<std::int64_t> row) {
            // The row may have been written after its player was forgotten. Nobody here would then
            // answer for it, so it is removed.
            Entry* entry = Find(peer, generation);
            if (entry == nullptr || entry->state != Entry::State::Publishing) {
                if (row) {
                    RemoveRow(*row);  // the player left meanwhile
                }
                return;
            }
            if (!row) {
                // The database is down: the player waits here, and tries again later.
                entries_.erase(peer);
                return;
            }
            entry->row = *row;
            entry->state = Entry::State::Published;
        });
}

// Another process may claim the row first, so the database decides. True means the row is off the
// list; false means the claim won, and the entry must stay for Answer to match with the notice.
void CrossPairing::Withdraw(NetPeerId peer, Entry& entry) {
    entry.state = Entry::State::Withdrawing;
    const std::uint64_t generation = entry.generation;
    const std::string process = process_;
    const std::int64_t row = entry.row;
    Run<bool>(
        [process, row](SqlConnection& db) { return SharedWaitingList(db, process).Withdraw(row); },
        [this, peer, generation](std::optional<bool> withdrawn) {
            Entry* entry = Find(peer, generation);
            if (entry == nullptr) {
                return;
            }
            if (withdrawn && !*withdrawn) {
                entry->state = Entry::State::Claimed;  // its notice follows
            } else {
                // Off the list, or the database is down (the row goes stale).
                entries_.erase(peer);
            }
        });
}

void CrossPairing::Claim(NetPeerId peer, Entry& entry, Clock::time_point now) {
    // Spaces claim attempts by the poll interval, whether or not they succeed.
    nextClaim_ = now + std::chrono::milliseconds(settings_.pollMilliseconds);
    // Claiming takes the player out of the open ones, so Update neither withdraws nor claims again
    // before the answer.
    entry.state = Entry::State::Claiming;
    // The slot goes into the claim and comes back with the redeemed ticket, where it tells Redeem
    // which host was meant.
    entry.slot = RandomSlot();
    const std::uint64_t generation = entry.generation;
    const std::string process = process_;
    const std::string address = settings_.publicAddress;
    const std::int64_t row = entry.row;
    const std::int64_t slot = entry.slot;
    Run<std::optional<WaitingPlayer>>(
        [process, address, row, slot](SqlConnection& db) {
            return SharedWaitingList(db, process).Claim(row, 2, address, slot);
        },
        [this, peer, generation](std::optional<std::optional<WaitingPlayer>> claimed) {
            Entry* entry = Find(peer, generation);
            if (entry == nullptr) {
                return;  // gone: its opponent's ticket finds no host and is refused
            }
            // The outer optional is empty when the database failed, the inner one when there was
            // nobody to claim. Both put the player back to Published, to try again later.
            if (claimed && *claimed) {
                entry->state = Entry::State::Hosting;
                // A host no longer answers for its old row, so Answer must not match it.
                entry->row = 0;
                // Measured from Update's own time, since Update compares the deadline with the
                // `now` it is given.
                entry->until = lastNow_ + std::chrono::milliseconds(settings_.hostWaitMilliseconds);
                Log::Info("pairing: hosting a match with a player from another process");
                return;
            }
            entry->state = Entry::State::Published;
        });
}

void CrossPairing::LookForClaims() {
    // Cleared first thing in the answer, which also comes after a failure; otherwise one outage
    // would stop all later looks.
    polling_ = true;
    const std::string process = process_;
    Run<std::vector<ClaimNotice>>(
        [process](SqlConnection& db) {
            SharedWaitingList list(db, process);
            list.Heartbeat();
            return list.Claims();
        },
        [this](std::optional<std::vector<ClaimNotice>> notices) {
            polling_ = false;
            for (const ClaimNotice& notice : notices.value_or(std::vector<ClaimNotice>{})) {
                Answer(notice);
            }
        });
}

// Matches a notice to the player behind the row. Published is accepted beside Claimed because the
// notice is often the first sign of a claim.
void CrossPairing::Answer(const ClaimNotice& notice) {
    std::string host;
    int port = 0;
    const bool usable = ParsePairingAddress(notice.hostAddress, host, port);
    for (auto& [peer, entry] : entries_) {
        if (entry.row != notice.row) {
            continue;
        }
        if (entry.state != Entry::State::Published && entry.state != Entry::State::Claimed) {
            return;  // an answer of ours is on its way; the next look sees the claim again
        }
        if (!usable) {
            Log::Warning("pairing: another process claimed a player with an unusable address");
            RemoveRow(notice.row);
            entries_.erase(peer);
            // The loop must end here, as erasing the entry invalidates its position in the map.
            return;
        }
        entry.state = Entry::State::Ticketing;
        // Copied because `peer` and `entry` refer into the map, and the entry may be gone when the
        // answer comes.
        const NetPeerId player = peer;
        const std::uint64_t generation = entry.generation;
        const std::string ticket = TicketBook::NewTicket();
        Run<bool>(
            [ticket, notice](SqlConnection& db) { return TicketBook(db).Issue(ticket, notice); },
            [this, player, generation, host, port, ticket](std::optional<bool> issued) {
                if (Find(player, generation) == nullptr) {
                    return;
                }
                entries_.erase(player);
                // The player is sent away only once the ticket is stored. If that failed, the
                // entry is gone but the player was not redirected, so Update can publish them
                // again.
                if (issued.value_or(false) && hooks_.redirect) {
                    hooks_.redirect(player, host, port, ticket);
                }
            });
        return;
    }
    RemoveRow(notice.row);  // the player has left
}

void CrossPairing::Forget(NetPeerId peer) {
    auto it = entries_.find(peer);
    if (it == entries_.end()) {
        return;
    }
    // Published is the state in which the row is known and no answer about it is outstanding, so
    // it can be removed at once.
    if (it->second.state == Entry::State::Published) {
        RemoveRow(it->second.row);
    }
    // A row being published is removed when its answer comes; a claimed one when its notice
    // finds the player gone.
    entries_.erase(it);
}

// Ends in a seat or a refusal: Unavailable without a database answer, OpponentGone for a good
// ticket whose host has left or timed out, and otherwise the reason the ticket was turned down.
void CrossPairing::Redeem(NetPeerId peer, const std::string& ticket) {
    const std::string process = process_;
    Run<TicketRedemption>(
        [ticket, process](SqlConnection& db) { return TicketBook(db).Redeem(ticket, process); },
        [this, peer](std::optional<TicketRedemption> redemption) {
            if (!redemption) {
                if (hooks_.refuse) {
                    hooks_.refuse(peer, TicketRefusal::Unavailable);
                }
                return;
            }
            if (redemption->outcome == TicketRedemption::Outcome::Accepted) {
                for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                    // The state is checked as well as the slot, because an entry whose claim
                    // failed returns to Published with its slot still set.
                    if (it->second.state == Entry::State::Hosting &&
                        it->second.slot == redemption->slot) {
                        // The id is copied before erasing destroys it, and the entry goes before
                        // the hook runs, so the hook finds the host already off the books.
                        const NetPeerId host = it->first;
                        entries_.erase(it);
                        if (hooks_.seat) {
                            hooks_.seat(host, peer, redemption->player);
                        }
                        return;
                    }
                }
                if (hooks_.refuse) {
                    hooks_.refuse(peer, TicketRefusal::OpponentGone);
                }
                return;
            }
            if (hooks_.refuse) {
                hooks_.refuse(peer, Refusal(redemption->outcome));
            }
        });
}
