#pragma once

#include <memory>
#include <string>

#include "records/SqlRecordStore.h"

// The record store in PostgreSQL, given a libpq connection string ("postgresql://..." or
// "postgres://..."), so that several server processes share players, ratings and matches.
// A lost connection is made again at the next call.
class PostgresRecordStore : public SqlRecordStore {
  public:
    explicit PostgresRecordStore(const std::string& connection,
                                 const RecordStoreOptions& options = {});
};

// One connection to PostgreSQL, for the server's other shared tables (the waiting list).
std::unique_ptr<SqlConnection> ConnectPostgres(const std::string& connection);
