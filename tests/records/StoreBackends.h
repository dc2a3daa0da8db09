#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PostgresCluster.h"
#include "records/IdentityToken.h"
#include "records/RecordStore.h"
#include "store/TempFolder.h"

// The databases the store tests run against: a SQLite file in a temporary folder, and a fresh
// database of the test program's PostgreSQL cluster.
struct SqliteBackend {
    TempFolder folder;
    std::string spec;

    bool Prepare(std::string& /*why*/) {
        spec = "sqlite:" + (folder / "records.db").string();
        return true;
    }
};

struct PostgresBackend {
    std::string spec;
    PostgresCluster* cluster = nullptr;

    bool Prepare(std::string& why) {
        cluster = PostgresCluster::Shared(why);
        if (cluster == nullptr) {
            return false;
        }
        spec = cluster->CreateDatabase();
        why = "CREATE DATABASE failed";
        return !spec.empty();
    }
};

template <class Backend>
class StoreTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!backend_.Prepare(why)) {
            GTEST_SKIP() << why;
        }
    }
    std::unique_ptr<RecordStore> Open() { return OpenRecordStore(backend_.spec); }

    Backend backend_;
};

using StoreBackends = testing::Types<SqliteBackend, PostgresBackend>;

class BackendNames {
  public:
    template <class T>
    static std::string GetName(int /*index*/) {
        return std::is_same_v<T, SqliteBackend> ? "Sqlite" : "Postgres";
    }
};

// A new player with a fresh token; its id.
inline PlayerId NewPlayer(RecordStore& store, const std::string& name) {
    const NameClaim claim = store.ClaimName(IdentityToken::Hash(IdentityToken::Generate()), name);
    EXPECT_TRUE(claim.Accepted()) << name << ": " << claim.reason;
    return claim.player;
}

inline MatchRecord Match(const std::string& id, PlayerId first, PlayerId second, MatchResult result,
                         MatchEnding ending = MatchEnding::Points) {
    MatchRecord match;
    match.id = id;
    match.players = {first, second};
    match.result = result;
    match.ending = ending;
    match.endedAt = 1'700'000'000;
    match.rounds = {{{12, -10}, CloseKind::MenosDiez, 1, "00ff"},
                    {{25, 3}, CloseKind::Knock, 1, "a1b2c3"},
                    {{70, 0}, CloseKind::RunColor, 1, "ffee"}};
    return match;
}
