/*
 * Picks the store by the prefix of `spec` and opens it: the SQLite store gets the text after
 * "sqlite:", the PostgreSQL store the whole string, since libpq reads the URL itself.
 */
#include "records/RecordStore.h"

#include "records/PostgresRecordStore.h"
#include "records/SqliteRecordStore.h"

std::unique_ptr<RecordStore> OpenRecordStore(const std::string& spec,
                                             const RecordStoreOptions& options) {
    using Kind = RecordStoreError::Kind;
    constexpr std::string_view kSqlite = "sqlite:";
    if (spec.starts_with(kSqlite)) {
        const std::string path = spec.substr(kSqlite.size());
        if (path.empty()) {
            throw RecordStoreError(Kind::Rejected, "sqlite: needs a file, as in sqlite:PATH");
        }
        return std::make_unique<SqliteRecordStore>(path, options);
    }
    if (spec.starts_with("postgresql://") || spec.starts_with("postgres://")) {
        return std::make_unique<PostgresRecordStore>(spec, options);
    }
    // Only the scheme is repeated: the rest may hold a password.
    const std::size_t colon = spec.find(':');
    const std::string shown = colon == std::string::npos ? "" : " '" + spec.substr(0, colon) + ":'";
    throw RecordStoreError(Kind::Rejected,
                           "unknown database" + shown + ": use sqlite:PATH or postgresql://...");
}
