/*
 * Keeps database look-ups off the game thread and brings their answers back to it. Submit queues a
 * piece of work, WorkerLoop runs it and queues the closure it returns, and Poll runs that closure
 * on the game thread. Work therefore uses only the store and values copied into it, while peers_
 * is touched before Submit or inside the returned closure. Late answers are recognised by two
 * numbers: the epoch changes when all peers are dropped, the generation when one peer's identity
 * is replaced. Match results skip this path and go straight to the store.
 */
#include "server/ServerRecords.h"

#include <sodium.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "platform/Log.h"
#include "protocol/NetworkTags.h"
#include "records/QueuedRecordStore.h"

namespace {

// The tag comes first as a 32-bit integer; callers append the fields in the order the client reads
// them.
NetDataWriter Message(NetworkTags tag) {
    NetDataWriter writer;
    writer.PutInt(static_cast<std::int32_t>(tag));
    return writer;
}

// Rounds to the nearest whole number, halves away from zero: 1499.5 is sent as 1500.
std::int32_t Rounded(double value) {
    return static_cast<std::int32_t>(std::lround(value));
}

// A store call that may fail: the failure is logged, and `fallback` stands for the answer.
template <typename T, typename Call>
T Guarded(const char* what, T fallback, Call&& call) {
    // Only RecordStoreError turns into the fallback. Other exceptions pass through, and one that
    // left the worker thread would end the process, so a store should report its failures with
    // this type.
    try {
        return call();
    } catch (const RecordStoreError& e) {
        Log::Warning(std::string("records: ") + what + " failed: " + e.what());
        return fallback;
    }
}

// Adds up one seat's points over the rounds; `seat` is an index, 0 or 1. Rounds of 10 and 25
// points give 35, and a match without rounds gives 0.
int SeatTotal(const MatchRecord& match, int seat) {
    int total = 0;
    for (const RoundRecord& round : match.rounds) {
        total += round.points[static_cast<std::size_t>(seat)];
    }
    return total;
}

// LastMatches sends the ending as a plain number, so both enumerations must agree on the values.
// Renumbering one alone stops the build.
static_assert(static_cast<int>(MatchEnding::Points) == static_cast<int>(MatchEnd::Points) &&
              static_cast<int>(MatchEnding::Time) == static_cast<int>(MatchEnd::Time) &&
              static_cast<int>(MatchEnding::Violation) == static_cast<int>(MatchEnd::Violation) &&
              static_cast<int>(MatchEnding::Departure) == static_cast<int>(MatchEnd::Departure) &&
              static_cast<int>(MatchEnding::Concession) == static_cast<int>(MatchEnd::Concession));

// A result that is neither FirstWon nor SecondWon counts as a win for neither seat.
bool SeatWon(MatchResult result, int seat) {
    return (result == MatchResult::FirstWon && seat == 0) ||
           (result == MatchResult::SecondWon && seat == 1);
}

}  // namespace

// The thread may enter WorkerLoop before this constructor returns. worker_ is declared last in the
// class so that the mutex, the queues and the flags exist by then; keep it last.
ServerRecords::ServerRecords(std::shared_ptr<RecordStore> store)
    : store_(std::move(store)), worker_([this] { WorkerLoop(); }) {}

// The flag is set under the mutex so that the worker cannot miss it between testing its condition
// and going to sleep. The join waits for the look-up in hand; queued work is not started and
// remaining answers are not run.
ServerRecords::~ServerRecords() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

// running_ belongs to the game thread and needs no lock; the queue and the epoch are shared with
// the worker or read by it.
void ServerRecords::Submit(std::function<std::function<void()>()> work) {
    ++running_;
    {
        std::lock_guard lock(mutex_);
        work_.emplace_back(epoch_, std::move(work));
    }
    wake_.notify_one();
}

void ServerRecords::WorkerLoop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !work_.empty(); });
        // Tested before the queue is looked at, so stopping does not wait for the backlog.
        if (stopping_) {
            return;
        }
        auto [epoch, work] = std::move(work_.front());
        work_.pop_front();
        // running_ needs no correction for skipped work, because DropAnswers has already set it to
        // 0.
        if (epoch != epoch_) {
            continue;  // asked by a server that has stopped
        }
        // The mutex is free while the store works, so Submit and Poll do not wait for a slow
        // query.
        lock.unlock();
        std::function<void()> done = work();
        lock.lock();
        // The answer keeps the epoch it was asked in, even if that changed meanwhile. Work asked
        // in epoch 0 that ends after DropAnswers made it 1 is queued with 0, and Poll passes over
        // it.
        done_.emplace_back(epoch, std::move(done));
    }
}

void ServerRecords::Poll() {
    std::deque<std::pair<std::uint64_t, std::function<void()>>> ready;
    std::uint64_t epoch = 0;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole queue lets the callbacks run without the mutex. A callback may call
        // Submit, which locks it again.
        ready.swap(done_);
        epoch = epoch_;
    }
    for (auto& [asked, done] : ready) {
        if (asked == epoch) {
            // Counted down before the callback, so Pending no longer includes this answer while it
            // runs. Answers of an older epoch are not counted down: the count was reset without
            // them and would fall below 0.
            --running_;
            done();
        }
    }
}

// Finished answers are cleared here, while queued or running work is caught later by its old
// epoch. Generations are not reset, so a number is not handed out twice.
void ServerRecords::DropAnswers() {
    std::lock_guard lock(mutex_);
    ++epoch_;
    done_.clear();
    running_ = 0;
    peers_.clear();
}

// Includes answers that are finished but still wait for Poll. After DropAnswers it is false even
// if the worker is still busy with an old look-up.
bool ServerRecords::Pending() const {
    return running_ > 0;
}

// Gives null when the peer was forgotten or has identified again since the generation was noted,
// so a late answer cannot write into a newer identity.
ServerRecords::PeerIdentity* ServerRecords::Find(NetPeerId peer, std::uint64_t generation) {
    auto it = peers_.find(peer);
    return it == peers_.end() || it->second.generation != generation ? nullptr : &it->second;
}

bool ServerRecords::Identify(NetPeerId peer, const std::string& token, Reply reply) {
    std::string issued;
    if (token.empty()) {
        // `issued` is filled only for a device without a token; from here on, an empty `issued`
        // means the peer brought its own.
        issued = IdentityToken::Generate();
    } else if (!IdentityToken::IsWellFormed(token)) {
        return false;
    }
    const TokenHash hash = IdentityToken::Hash(issued.empty() ? token : issued);
    const std::uint64_t generation = nextGeneration_++;
    // The entry exists before the look-up is answered, so IsIdentified is true and ClaimName can
    // use the hash at once. Player and rating stay empty until an answer fills them.
    peers_.insert_or_assign(peer, PeerIdentity{hash, generation, std::nullopt, std::nullopt});
    Submit([this, peer, generation, hash, issued = std::move(issued), reply = std::move(reply)] {
        // A token made just now cannot belong to a stored player, so only a token the peer brought
        // is looked up.
        const std::optional<PlayerRecord> found =
            issued.empty() ? Guarded("a player's look-up", std::optional<PlayerRecord>{},
                                     [&] { return store_->FindPlayer(hash); })
                           : std::nullopt;
        return std::function<void()>([this, peer, generation, found, issued, reply] {
            PeerIdentity* identity = Find(peer, generation);
            if (identity == nullptr) {
                return;
            }
            // An unknown token and a failed look-up both answer with the values of a default
            // PlayerRecord.
            const PlayerRecord player = found.value_or(PlayerRecord{});
            if (found) {
                // Known from an earlier session: its matches can be asked for at once.
                identity->player = player.id;
                identity->rating = player.rating.rating;
            }
            NetDataWriter answer = Message(NetworkTags::Identity);
            (void)answer.PutString(issued);
            answer.PutInt(Rounded(player.rating.rating));
            answer.PutInt(Rounded(player.rating.deviation));
            answer.PutInt(player.matches);
            answer.PutInt(player.wins);
            reply(answer);
        });
    });
    return true;
}

// For a peer without identity, `done` runs inside this call; otherwise it runs in a later Poll.
// Callers must cope with both.
void ServerRecords::ClaimName(NetPeerId peer, const std::string& name, NameDone done) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) {
        done(true);
        return;
    }
    const TokenHash hash = it->second.hash;
    const std::uint64_t generation = it->second.generation;
    Submit([this, peer, generation, hash, name, done = std::move(done)] {
        std::optional<NameClaim> claim;
        std::optional<PlayerRecord> player;
        // The claim is stored before the player is read. If only the second call fails, the claim
        // still counts and the peer keeps the rating it had.
        try {
            claim = store_->ClaimName(hash, name);
            if (claim->Accepted()) {
                player = store_->GetPlayer(claim->player);
            }
        } catch (const RecordStoreError& e) {
            Log::Warning(std::string("records: a name claim failed (the player is unrated): ") +
                         e.what());
        }
        return std::function<void()>([this, peer, generation, claim, player, done] {
            if (PeerIdentity* identity = Find(peer, generation)) {
                // Cleared first, so that a refused or failed claim leaves the peer without a
                // player, even if Identify had found one.
                identity->player.reset();
                if (claim && claim->Accepted()) {
                    identity->player = claim->player;
                    if (player) {
                        identity->rating = player->rating.rating;
                    }
                }
            }
            // Runs even if the peer has gone meanwhile. No claim at all means the store failed,
            // which accepts the name; only a refusal gives false.
            done(!claim || claim->Accepted());
        });
    });
}

// A failed look-up counts as not held. Nothing is reserved, so a later ClaimName can still take
// the name.
void ServerRecords::CheckNameFree(const std::string& name, NameDone done) {
    Submit([this, name, done = std::move(done)] {
        const bool held =
            Guarded("a name's look-up", false, [&] { return store_->IsNameHeld(name); });
        return std::function<void()>([held, done] { done(!held); });
    });
}

std::optional<PlayerId> ServerRecords::PlayerOf(NetPeerId peer) const {
    auto it = peers_.find(peer);
    return it == peers_.end() ? std::nullopt : it->second.player;
}

// The player is tested as well because ClaimName can clear it while the old rating stays in the
// entry.
std::optional<double> ServerRecords::RatingOf(NetPeerId peer) const {
    auto it = peers_.find(peer);
    return it == peers_.end() || !it->second.player ? std::nullopt : it->second.rating;
}

// Answers still under way find no entry to update. Replies for the leaderboard and last matches,
// and name callbacks, do not look for one and still run.
void ServerRecords::Forget(NetPeerId peer) {
    peers_.erase(peer);
}

std::optional<TokenHash> ServerRecords::TokenOf(NetPeerId peer) const {
    auto it = peers_.find(peer);
    return it == peers_.end() ? std::nullopt : std::optional<TokenHash>(it->second.hash);
}

// The fresh generation keeps an Identify answer still under way from overwriting the adopted
// player. The store is not asked.
void ServerRecords::Adopt(NetPeerId peer, const TokenHash& hash, std::optional<PlayerId> player,
                          std::optional<double> rating) {
    peers_.insert_or_assign(peer, PeerIdentity{hash, nextGeneration_++, player, rating});
}

void ServerRecords::Leaderboard(NetPeerId peer, Reply reply) {
    // Read before Submit, because the worker must not touch peers_.
    const std::optional<PlayerId> player = PlayerOf(peer);
    Submit([this, player, reply = std::move(reply)] {
        const auto top = Guarded("the leaderboard", std::vector<LeaderboardEntry>{},
                                 [&] { return store_->Leaderboard(kLeaderboardTop); });
        std::optional<LeaderboardEntry> own;
        std::optional<PlayerRecord> self;
        if (player) {
            // A place already carries the player's record. Without one, or when that query fails,
            // the record is fetched separately so that the rating can still be sent.
            own = Guarded("a player's place", std::optional<LeaderboardEntry>{},
                          [&] { return store_->PlaceOf(*player); });
            self = own ? own->player
                       : Guarded("a player's look-up", std::optional<PlayerRecord>{},
                                 [&] { return store_->GetPlayer(*player); });
        }
        NetDataWriter answer = Message(NetworkTags::Leaderboard);
        answer.PutInt(static_cast<std::int32_t>(top.size()));
        for (const LeaderboardEntry& entry : top) {
            (void)answer.PutString(entry.player.name);
            answer.PutInt(Rounded(entry.player.rating.rating));
            answer.PutInt(Rounded(entry.player.rating.deviation));
            answer.PutInt(entry.player.matches);
        }
        // 0 stands for no place, and in the next field for no known rating.
        answer.PutInt(own ? own->place : 0);
        answer.PutInt(self ? Rounded(self->rating.rating) : 0);
        return std::function<void()>([reply, answer] { reply(answer); });
    });
}

void ServerRecords::LastMatches(NetPeerId peer, Reply reply) {
    const std::optional<PlayerId> player = PlayerOf(peer);
    Submit([this, player, reply = std::move(reply)] {
        std::vector<StoredMatch> matches;
        if (player) {
            matches = Guarded("a player's last matches", std::vector<StoredMatch>{},
                              [&] { return store_->LastMatches(*player, kLastMatches); });
        }
        NetDataWriter answer = Message(NetworkTags::LastMatches);
        answer.PutInt(static_cast<std::int32_t>(matches.size()));
        for (const StoredMatch& stored : matches) {
            // Matches are fetched only for a known player, so `player` holds a value here. If the
            // asker is not players[0] it has seat 1, and 1 - me gives the opponent's seat 0.
            const int me = stored.record.players[0] == *player ? 0 : 1;
            const auto mine = static_cast<std::size_t>(me);
            const auto theirs = static_cast<std::size_t>(1 - me);
            (void)answer.PutString(stored.names[theirs]);
            answer.PutBool(SeatWon(stored.record.result, me));
            answer.PutInt(static_cast<std::int32_t>(stored.record.ending));
            answer.PutInt(SeatTotal(stored.record, me));
            answer.PutInt(SeatTotal(stored.record, 1 - me));
            answer.PutInt(Rounded(stored.after[mine].rating));
        }
        return std::function<void()>([reply, answer] { reply(answer); });
    });
}

// Calls the store on the caller's thread, outside the work queue, so DropAnswers does not discard
// a result.
void ServerRecords::RecordMatch(const MatchRecord& match) {
    try {
        (void)store_->RecordMatch(match);
    } catch (const RecordStoreError& e) {
        Log::Error("records: match " + match.id + " not recorded: " + e.what());
    }
}

std::string ServerRecords::NewMatchId() {
    // sodium_init returns 1 when the library is already running, so only a negative result is a
    // failure and repeated calls are fine.
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium cannot start");
    }
    std::array<unsigned char, 16> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    // 16 bytes make 32 hex digits, plus one place for the terminating zero, at which the returned
    // string ends.
    std::array<char, 2 * 16 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    return std::string(hex.data());
}

// The cast gives null for a store without a queue, which is reported as 0.
std::size_t ServerRecords::QueueDepth() const {
    const auto* queued = dynamic_cast<const QueuedRecordStore*>(store_.get());
    return queued != nullptr ? queued->QueueDepth() : 0;
}
