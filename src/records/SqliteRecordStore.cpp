#include "records/SqliteRecordStore.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>

#include "platform/Log.h"

namespace {

using Kind = RecordStoreError::Kind;

class SqliteConnection : public SqlConnection {
  public:
    SqliteConnection(const std::string& path, bool create) {
        // Without this check a missing file would fail in the open below and be reported as
        // Unavailable, as if waiting could help, instead of Rejected.
        if (!create && !std::filesystem::exists(path)) {
            throw RecordStoreError(Kind::Rejected, "no SQLite database at " + path);
        }
        const int flags =
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
        const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
        if (code != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails. The message must be
            // copied out of it before it is closed, and it must be closed here because the
            // destructor does not run for a constructor that throws.
            const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw RecordStoreError(Kind::Unavailable,
                                   "cannot open the SQLite database " + path + ": " + message);
        }
        // Fail needs the extended codes to tell a duplicate key from other broken constraints.
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, SqliteRecordStore::kBusyTimeoutMs);
        ExecuteScript("PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL");
        const auto mode = Query("PRAGMA journal_mode = WAL", {});
        if (mode.empty() || SqlText(mode[0].at(0)) != "wal") {
            Log::Warning("records: " + path + " is not in WAL mode");
        }
    }
    ~SqliteConnection() override {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalised ones.
        for (auto& [sql, statement] : statements_) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(db_);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // BEGIN IMMEDIATE takes the write lock at once, so the busy timeout is spent here. A plain
    // BEGIN that turns to writing later can fail with SQLITE_BUSY after its reads.
    void Begin(bool write) override { ExecuteScript(write ? "BEGIN IMMEDIATE" : "BEGIN"); }
    void Commit() override { ExecuteScript("COMMIT"); }
    void Rollback() noexcept override {
        // SQLite ends the transaction by itself after some errors, such as a full disk, and a
        // second ROLLBACK would then fail. sqlite3_exec is called directly because ExecuteScript
        // may throw.
        if (sqlite3_get_autocommit(db_) == 0) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }

    std::vector<SqlRow> Query(std::string_view sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* statement = Prepare(sql);
        sqlite3_reset(statement);
        // A reset keeps the old bindings, so without this a parameter left out now would silently
        // reuse the value of an earlier call.
        sqlite3_clear_bindings(statement);
        for (std::size_t i = 0; i < params.size(); ++i) {
            Bind(statement, i + 1, params[i]);
        }
        std::vector<SqlRow> rows;
        for (;;) {
            const int code = sqlite3_step(statement);
            if (code == SQLITE_DONE) {
                break;
            }
            if (code != SQLITE_ROW) {
                // The statement stays in the cache, so it is reset before the throw; left in
                // mid-run it could keep its locks.
                sqlite3_reset(statement);
                Fail(code);
            }
            rows.push_back(ReadRow(statement));
        }
        sqlite3_reset(statement);
        return rows;
    }

    void ExecuteScript(std::string_view sql) override {
        // sqlite3_exec wants a terminating zero, which a string_view does not promise.
        const std::string text(sql);
        const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) {
            Fail(code);
        }
    }

    // A write transaction (BEGIN IMMEDIATE) holds the database's one write lock.
    void LockMigrations() override {}
    const SqlTypes& Types() const override {
        static constexpr SqlTypes kTypes = {"INTEGER PRIMARY KEY", "INTEGER", "REAL"};
        return kTypes;
    }
    std::string_view RowLock() const override { return ""; }

  private:
    sqlite3_stmt* Prepare(std::string_view sql) {
        auto found = statements_.find(sql);
        if (found != statements_.end()) {
            return found->second;
        }
        sqlite3_stmt* statement = nullptr;
        // The length is passed, so the text needs no terminator. Only the first statement of the
        // text is compiled; several at once belong in ExecuteScript.
        const int code =
            sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
        if (code != SQLITE_OK) {
            Fail(code);
        }
        statements_.emplace(std::string(sql), statement);
        return statement;
    }

    void Bind(sqlite3_stmt* statement, std::size_t number, const SqlValue& value) {
        // SQLite reads $1 as a name and numbers parameters by first appearance: in "VALUES ($2,
        // $1)" the name $2 has index 1. Looking the name up keeps params[0] tied to $1 whatever
        // the order.
        const std::string name = "$" + std::to_string(number);
        const int index = sqlite3_bind_parameter_index(statement, name.c_str());
        if (index == 0) {
            throw RecordStoreError(Kind::Rejected, "a statement lacks the parameter " + name);
        }
        int code = SQLITE_OK;
        if (const auto* i = std::get_if<std::int64_t>(&value)) {
            code = sqlite3_bind_int64(statement, index, *i);
        } else if (const auto* d = std::get_if<double>(&value)) {
            code = sqlite3_bind_double(statement, index, *d);
        } else if (const auto* s = std::get_if<std::string>(&value)) {
            // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string need not outlive
            // the call.
            code = sqlite3_bind_text(statement, index, s->data(), static_cast<int>(s->size()),
                                     SQLITE_TRANSIENT);
        } else {
            code = sqlite3_bind_null(statement, index);
        }
        if (code != SQLITE_OK) {
            Fail(code);
        }
    }

    static SqlRow ReadRow(sqlite3_stmt* statement) {
        SqlRow row;
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) {
            // The type belongs to the stored value, not the column, so it is asked anew for each
            // row.
            switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(statement, c)));
                    break;
                case SQLITE_FLOAT:
                    row.emplace_back(sqlite3_column_double(statement, c));
                    break;
                case SQLITE_NULL:
                    row.emplace_back();
                    break;
                default: {
                    // The text is fetched before its byte count, since fetching may convert the
                    // value. Copying is needed because the pointer dies with the next step or
                    // reset.
                    const auto* text =
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                    row.emplace_back(std::string(text, sqlite3_column_bytes(statement, c)));
                }
            }
        }
        return row;
    }

    [[noreturn]] void Fail(int code) {
        const std::string message = std::string("SQLite: ") + sqlite3_errmsg(db_);
        // The low byte is the primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xff is
        // 19, SQLITE_CONSTRAINT.
        switch (code & 0xff) {
            case SQLITE_CONSTRAINT:
                if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) {
                    throw SqlConflict(message);
                }
                throw RecordStoreError(Kind::Rejected, message);
            case SQLITE_MISMATCH:
            case SQLITE_RANGE:
            case SQLITE_TOOBIG:
            case SQLITE_ERROR:
                throw RecordStoreError(Kind::Rejected, message);
            default:
                // Busy, locked, full, I/O, read-only, corrupt: the data stays to be written later.
                throw RecordStoreError(Kind::Unavailable, message);
        }
    }

    sqlite3* db_ = nullptr;
    // Owns the compiled statements until the destructor. std::less<> lets Prepare search by
    // string_view without building a string.
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

}  // namespace

// The connection is opened while the base's arguments are evaluated, so a file that cannot be
// opened throws before the base touches the schema.
SqliteRecordStore::SqliteRecordStore(const std::string& path, const RecordStoreOptions& options)
    : SqlRecordStore(std::make_unique<SqliteConnection>(path, options.create), options) {}
