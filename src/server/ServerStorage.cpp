/*
 * Prepares the data folder and builds the queued store over it; the database spec is settled here,
 * but opening it is left to a callback.
 */
#include "server/ServerStorage.h"

#include <stdexcept>
#include <system_error>

std::shared_ptr<QueuedRecordStore> OpenServerStore(const std::filesystem::path& dataFolder,
                                                   const std::optional<std::string>& database,
                                                   QueuedRecordStore::Options options) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A failed query also counts as no folder; create_directories then sets the error anew.
    if (!fs::is_directory(dataFolder, ec)) {
        fs::create_directories(dataFolder, ec);
        if (ec) {
            throw std::runtime_error("cannot make the data folder " + dataFolder.string() + ": " +
                                     ec.message());
        }
        fs::permissions(dataFolder, fs::perms::owner_all, ec);
    }
    const std::string spec =
        database ? *database : "sqlite:" + (dataFolder / kServerDatabaseFile).string();
    // The callback holds its own copy of spec, so it can run after this call has returned.
    return std::make_shared<QueuedRecordStore>([spec] { return OpenRecordStore(spec); },
                                               dataFolder / kServerJournalFile, options);
}
