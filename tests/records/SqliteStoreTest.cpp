// What only the SQLite file shows: its mode, its schema table, what it holds, and how a spec
// names a database.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "StoreBackends.h"
#include "records/SqliteRecordStore.h"

namespace {

// A plain connection to the test's file, for looking in and for breaking it.
class RawSqlite {
  public:
    explicit RawSqlite(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~RawSqlite() { sqlite3_close(db_); }
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    std::string One(const std::string& sql) {
        std::string value;
        sqlite3_exec(
            db_, sql.c_str(),
            [](void* out, int, char** columns, char**) {
                *static_cast<std::string*>(out) = columns[0] != nullptr ? columns[0] : "NULL";
                return 0;
            },
            &value, nullptr);
        return value;
    }
    bool Run(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

  private:
    sqlite3* db_ = nullptr;
};

class SqliteStoreTest : public testing::Test {
  protected:
    std::string File() const { return (folder_ / "records.db").string(); }
    std::unique_ptr<RecordStore> Open() { return OpenRecordStore("sqlite:" + File()); }

    TempFolder folder_;
};

TEST_F(SqliteStoreTest, FileIsInWalModeAndMigratedOnce) {
    Open();
    Open();
    RawSqlite raw(File());
    EXPECT_EQ(raw.One("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.One("SELECT COUNT(*) FROM schema_version"), "1");
    EXPECT_EQ(raw.One("SELECT version FROM schema_version"), "1");
}

TEST_F(SqliteStoreTest, NewerSchemaIsRefused) {
    Open();
    {
        RawSqlite raw(File());
        ASSERT_TRUE(raw.Run("INSERT INTO schema_version (version) VALUES (2)"));
    }
    try {
        Open();
        FAIL() << "opened a newer schema";
    } catch (const RecordStoreError& e) {
        EXPECT_EQ(e.GetKind(), RecordStoreError::Kind::Rejected);
        EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
    }
}

TEST_F(SqliteStoreTest, OnlyTheTokensHashIsStored) {
    const std::string token = IdentityToken::Generate();
    {
        auto store = Open();
        store->ClaimName(IdentityToken::Hash(token), "Ana");
    }
    std::string everything = TempFolder::ReadFile(File());
    everything += TempFolder::ReadFile(File() + "-wal");
    EXPECT_EQ(everything.find(token), std::string::npos);
    EXPECT_NE(everything.find(IdentityToken::Hash(token).Hex()), std::string::npos);
}

// A write that fails halfway (here: the rounds' table is gone) leaves no trace of the match.
TEST_F(SqliteStoreTest, FailedWriteLeavesNothingBehind) {
    auto store = Open();
    const PlayerId a = NewPlayer(*store, "A");
    const PlayerId b = NewPlayer(*store, "B");
    {
        RawSqlite raw(File());
        ASSERT_TRUE(raw.Run("DROP TABLE rounds"));
    }
    EXPECT_THROW(store->RecordMatch(Match("m", a, b, MatchResult::FirstWon)), RecordStoreError);
    RawSqlite raw(File());
    EXPECT_EQ(raw.One("SELECT COUNT(*) FROM matches"), "0");
    EXPECT_EQ(raw.One("SELECT COUNT(*) FROM match_players"), "0");
    EXPECT_EQ(raw.One("SELECT MAX(matches) FROM ratings"), "0");
    EXPECT_EQ(raw.One("SELECT MAX(rating) FROM ratings"), "1500.0");
}

TEST_F(SqliteStoreTest, WithoutCreateAMissingFileIsAnError) {
    RecordStoreOptions options;
    options.create = false;
    EXPECT_THROW(OpenRecordStore("sqlite:" + File(), options), RecordStoreError);
    EXPECT_FALSE(std::filesystem::exists(File()));
    Open();
    EXPECT_NO_THROW(OpenRecordStore("sqlite:" + File(), options));
}

TEST(OpenRecordStore, BadSpecsAreClearErrorsThatHideTheRest) {
    const struct {
        const char* spec;
        const char* message;
    } cases[] = {
        {"", "unknown database: use sqlite:PATH or postgresql://..."},
        {"sqlite:", "sqlite: needs a file, as in sqlite:PATH"},
        {"mysql://root:hunter2@db/x",
         "unknown database 'mysql:': use sqlite:PATH or postgresql://..."},
        {"records.db", "unknown database: use sqlite:PATH or postgresql://..."},
    };
    for (const auto& c : cases) {
        try {
            OpenRecordStore(c.spec);
            ADD_FAILURE() << c.spec;
        } catch (const RecordStoreError& e) {
            EXPECT_EQ(e.GetKind(), RecordStoreError::Kind::Rejected);
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // A database that cannot be reached: its password is not in the message.
    try {
        OpenRecordStore("postgresql://tolvena:hunter2@127.0.0.1:1/x");
        ADD_FAILURE() << "connected to port 1";
    } catch (const RecordStoreError& e) {
        EXPECT_EQ(e.GetKind(), RecordStoreError::Kind::Unavailable);
        EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos) << e.what();
    }
    EXPECT_THROW(OpenRecordStore("sqlite:/nonexistent-folder/x.db"), RecordStoreError);
}

}  // namespace
