#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "records/QueuedRecordStore.h"

// The server's record store: the database (`database`, else a SQLite file in `dataFolder`)
// behind a QueuedRecordStore whose journal lies in `dataFolder`, so that results are kept
// while the database is down. Makes the folder (mode 0700) when it is missing; throws
// std::runtime_error when it cannot. The database itself is opened by the queue's writer, so
// a database that is down does not stop the server from starting.
std::shared_ptr<QueuedRecordStore> OpenServerStore(const std::filesystem::path& dataFolder,
                                                   const std::optional<std::string>& database,
                                                   QueuedRecordStore::Options options = {});

// The names of the files in the data folder.
inline constexpr const char* kServerDatabaseFile = "tolvena.sqlite";
inline constexpr const char* kServerJournalFile = "results.journal";
