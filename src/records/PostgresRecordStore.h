#pragma once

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
