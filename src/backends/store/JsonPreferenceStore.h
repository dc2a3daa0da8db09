#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "backends/store/PreferenceValues.h"
#include "platform/PreferenceStore.h"

// The preference store as the JSON file settings.json in the data directory.
//
// Each key maps to {"type": "int" | "float" | "text", "value": ...}, so an integer stays an
// integer and a float stays a float even when it is integral. A hand-edited plain number,
// text or boolean is read too: a number reads as an integer when integral and as a float, a
// boolean as 1 or 0. Entries of any other shape are logged, read as missing and written back
// unchanged, so no save drops them.
//
// Save replaces the file atomically (temporary file in the same folder, fsync, rename, fsync of
// the folder), so a crash at any point leaves either the old or the new settings. When
// settings.json is a symbolic link, the file at the end of its links is the one read, replaced
// and moved aside, and the links stay.
//
// A file that does not parse, is not a JSON object, is nested deeper than kMaxNesting or holds
// an entry of unknown shape larger than kMaxUnknownEntryBytes is moved aside to
// <file>.corrupt-<UTC time> and the store starts empty. A file that exists but cannot be read
// is left alone: the store starts empty and refuses to save over it. Errors are logged, never
// thrown.
//
// Used from the game thread only.
class JsonPreferenceStore : public PreferenceStore {
  public:
    static constexpr const char* kFileName = "settings.json";
    // A file nested deeper than this, the top object counting one, is treated as corrupt.
    static constexpr int kMaxNesting = 16;
    // The largest entry of unknown shape, as compact JSON, that is kept; a larger one makes the
    // file count as corrupt.
    static constexpr std::size_t kMaxUnknownEntryBytes = 4096;

    enum class OpenResult { Missing, Loaded, MovedAside, Unreadable };

    // Reads directory/settings.json. The directory should exist (DataDirectory creates it).
    explicit JsonPreferenceStore(std::filesystem::path directory);

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override;
    float GetFloat(std::string_view key, float defaultValue) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue) const override;

    void SetInt(std::string_view key, std::int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;

    bool HasKey(std::string_view key) const override;
    // Writes the file when anything changed since the last successful save.
    void Save() override;

    OpenResult OpenedAs() const { return openResult_; }
    // Where a corrupt file was moved, when it was.
    const std::filesystem::path& MovedAsideTo() const { return movedAsideTo_; }
    // False after a save that did not reach the disk; true before any save.
    bool LastSaveSucceeded() const { return lastSaveSucceeded_; }
    // Changes not yet on disk.
    bool HasUnsavedChanges() const { return dirty_; }

  protected:
    // Called when the temporary file is complete and synced, just before it replaces the old
    // file. Returning false stops the save at that point, as a crash there would (tests).
    virtual bool BeforeReplace(const std::filesystem::path& tempFile);

  private:
    void Open();
    static void RemoveStaleTempFiles(const std::filesystem::path& file);
    bool MoveAside(const std::filesystem::path& file, const std::string& reason);
    void Store(std::string_view key, PreferenceValue value);
    std::string Serialize() const;
    bool WriteReplacing(const std::string& text);

    std::filesystem::path directory_;
    std::filesystem::path path_;
    std::filesystem::path movedAsideTo_;
    PreferenceValues values_;
    // Entries of a shape the store does not know, as JSON text, kept for the next save.
    std::map<std::string, std::string, std::less<>> unknownEntries_;
    OpenResult openResult_ = OpenResult::Missing;
    bool dirty_ = false;
    bool savesRefused_ = false;
    bool refusalLogged_ = false;
    bool lastSaveSucceeded_ = true;
};
