#pragma once

#include <string>

#include "records/SqlRecordStore.h"

// The record store in one SQLite file, written in WAL mode with full syncs; a write waits up
// to kBusyTimeoutMs for another connection's write to end.
class SqliteRecordStore : public SqlRecordStore {
  public:
    static constexpr int kBusyTimeoutMs = 5000;

    explicit SqliteRecordStore(const std::string& path, const RecordStoreOptions& options = {});
};
