#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/RecordStore.h"

// A value bound to or read from SQL: NULL, an integer, a real or a text.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;
using SqlRow = std::vector<SqlValue>;

// Readers of a column; they throw RecordStoreError (Rejected) on a value of another type.
std::int64_t SqlInt(const SqlValue& value);
double SqlReal(const SqlValue& value);
const std::string& SqlText(const SqlValue& value);
bool SqlIsNull(const SqlValue& value);

// Thrown for a transaction that lost a race (a unique key taken meanwhile, a serialisation
// failure, a deadlock): it was rolled back, and running it again sees the winner's data.
class SqlConflict : public RecordStoreError {
  public:
    explicit SqlConflict(const std::string& message) : RecordStoreError(Kind::Rejected, message) {}
};

// A dialect's names for the column types of the schema.
struct SqlTypes {
    const char* key;      // a row id the database assigns
    const char* integer;  // 64 bits
    const char* real;     // a double
};

// One connection to a database of one dialect. Statements use $1, $2, ... for their
// parameters, always bound, never spliced into the text. Not thread-safe: its owner
// serialises the calls. Failures throw RecordStoreError or SqlConflict.
class SqlConnection {
  public:
    virtual ~SqlConnection() = default;

    // `write`: the transaction will write, so it takes the write lock at once where the
    // database has one.
    virtual void Begin(bool write) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;
    virtual std::vector<SqlRow> Query(std::string_view sql,
                                      const std::vector<SqlValue>& params) = 0;
    // Runs constant statements without parameters (the migrations).
    virtual void ExecuteScript(std::string_view sql) = 0;

    // Within a transaction: waits until no other connection migrates the schema.
    virtual void LockMigrations() = 0;
    virtual const SqlTypes& Types() const = 0;
    // What ends a SELECT whose rows the transaction will update: " FOR UPDATE", or "" where
    // a write transaction already locks the whole database.
    virtual std::string_view RowLock() const = 0;
};
