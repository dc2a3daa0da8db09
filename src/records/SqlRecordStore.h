#pragma once

#include <memory>
#include <mutex>

#include "records/RecordStore.h"
#include "records/SqlConnection.h"

// The record store over one SQL connection: the same statements for every dialect. Runs the
// missing migrations when made. Calls are serialised by a mutex of the object; several objects
// (or processes) on one database are kept consistent by the database's transactions and row
// locks.
class SqlRecordStore : public RecordStore {
  public:
    SqlRecordStore(std::unique_ptr<SqlConnection> connection, const RecordStoreOptions& options);

    NameClaim ClaimName(const TokenHash& tokenHash, const std::string& name) override;
    std::optional<PlayerRecord> FindPlayer(const TokenHash& tokenHash) override;
    bool IsNameHeld(const std::string& name) override;
    std::optional<PlayerRecord> GetPlayer(PlayerId id) override;
    RecordOutcome RecordMatch(const MatchRecord& match) override;
    std::vector<LeaderboardEntry> Leaderboard(int top) override;
    std::optional<LeaderboardEntry> PlaceOf(PlayerId id) override;
    std::vector<StoredMatch> LastMatches(PlayerId id, int count) override;
    int SchemaVersion() override;

    static constexpr std::size_t kMaxNameBytes = 64;

  private:
    // Runs `work` in one transaction, again when it lost a race (at most a few times).
    template <class Work>
    auto Transact(bool write, Work work) -> decltype(work());

    void Migrate();
    int StoredSchemaVersion();
    NameClaim ClaimNameOnce(const TokenHash& tokenHash, const std::string& name);
    std::optional<PlayerRecord> SelectPlayer(const char* where, const SqlValue& key);
    StoredMatch LoadMatch(const SqlRow& head);

    std::mutex mutex_;
    std::unique_ptr<SqlConnection> db_;
    Glicko2 glicko_;
};
