#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/IdentityToken.h"
#include "records/RecordTypes.h"

// A failure of a store. Unavailable: the database cannot be reached or written now (down,
// busy, full, a lost connection); the same call may succeed later. Rejected: the database
// refuses this data and always will (a bad record, an unknown player, a newer schema).
class RecordStoreError : public std::runtime_error {
  public:
    enum class Kind { Unavailable, Rejected };

    RecordStoreError(Kind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    Kind GetKind() const { return kind_; }

  private:
    Kind kind_;
};

// Lasting players, ratings and decided matches behind one small interface.
//
// Every method may be called from any thread: each store object serialises its own calls.
// Methods throw RecordStoreError when the database fails; nothing else is thrown for data
// that comes from the database.
class RecordStore {
  public:
    static constexpr int kSchemaVersion = 1;

    virtual ~RecordStore() = default;

    // Gives `name` to the player with the token whose hash is `tokenHash`, making the player
    // at the first claim. A name belongs to one
    // token: another token asking for it is refused with NameRefusal::Taken. A player who
    // takes a new name gives up the old one.
    virtual NameClaim ClaimName(const TokenHash& tokenHash, const std::string& name) = 0;
    virtual std::optional<PlayerRecord> FindPlayer(const TokenHash& tokenHash) = 0;
    // Whether a token holds `name`.
    virtual bool IsNameHeld(const std::string& name) = 0;
    virtual std::optional<PlayerRecord> GetPlayer(PlayerId id) = 0;

    // Stores a decided match and both players' new ratings in one transaction. A match whose
    // id is already stored changes nothing (AlreadyRecorded), so a result may be written again.
    virtual RecordOutcome RecordMatch(const MatchRecord& match) = 0;

    // The best `top` players who have played, best first.
    virtual std::vector<LeaderboardEntry> Leaderboard(int top) = 0;
    // A player's own place; empty for a player who has not played.
    virtual std::optional<LeaderboardEntry> PlaceOf(PlayerId id) = 0;
    // A player's last `count` matches, the latest first.
    virtual std::vector<StoredMatch> LastMatches(PlayerId id, int count) = 0;

    // The version of the schema the database has (after the migrations at open).
    virtual int SchemaVersion() = 0;
};

struct RecordStoreOptions {
    double tau = Glicko2::kDefaultTau;
    // false: a SQLite file that does not exist is an error instead of a new database.
    bool create = true;
};

// Opens "sqlite:PATH", "postgresql://..." or "postgres://..." and runs the migrations the
// database lacks. Throws RecordStoreError (Rejected for a bad spec). Messages never repeat a
// connection string, which may hold a password.
std::unique_ptr<RecordStore> OpenRecordStore(const std::string& spec,
                                             const RecordStoreOptions& options = {});

// The reason shown to a player refused a name.
const char* NameRefusalReason(NameRefusal refusal);
