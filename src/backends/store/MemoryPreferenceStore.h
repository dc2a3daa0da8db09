#pragma once

#include "backends/store/PreferenceValues.h"
#include "platform/PreferenceStore.h"

// A preference store that lives in memory only, for tests and tools. It counts writes and
// saves so a test can check that every write is followed by a save.
class MemoryPreferenceStore final : public PreferenceStore {
  public:
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override;
    float GetFloat(std::string_view key, float defaultValue) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue) const override;

    void SetInt(std::string_view key, std::int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;

    bool HasKey(std::string_view key) const override;
    void Save() override;

    // Every set since construction, and every save.
    int WriteCount() const { return writeCount_; }
    int SaveCount() const { return saveCount_; }
    // Sets made after the last save (zero right after a save).
    int UnsavedWriteCount() const { return unsavedWrites_; }
    // Values as of the last save (what a restart would see).
    const PreferenceValues& Saved() const { return saved_; }
    const PreferenceValues& Values() const { return values_; }

  private:
    void Wrote();

    PreferenceValues values_;
    PreferenceValues saved_;
    int writeCount_ = 0;
    int saveCount_ = 0;
    int unsavedWrites_ = 0;
};
