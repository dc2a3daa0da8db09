/*
 * Reads and sets work on a live map in memory, and a save copies that map whole into a snapshot
 * that later sets leave alone. Every setter also goes through one counting step, even when the
 * value it stores was already there.
 */
#include "backends/store/MemoryPreferenceStore.h"

std::int32_t MemoryPreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    return values_.GetInt(key, defaultValue);
}

float MemoryPreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    return values_.GetFloat(key, defaultValue);
}

std::string MemoryPreferenceStore::GetString(std::string_view key,
                                             std::string_view defaultValue) const {
    return values_.GetString(key, defaultValue);
}

void MemoryPreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    values_.Set(key, value);
    Wrote();
}

void MemoryPreferenceStore::SetFloat(std::string_view key, float value) {
    values_.Set(key, value);
    Wrote();
}

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
    values_.Set(key, std::string(value));
    Wrote();
}

bool MemoryPreferenceStore::HasKey(std::string_view key) const {
    return values_.Has(key);
}

void MemoryPreferenceStore::Save() {
    ++saveCount_;
    // The snapshot now covers the earlier writes: three sets and a save leave 3 total writes and 0
    // unsaved.
    unsavedWrites_ = 0;
    saved_ = values_;
}

void MemoryPreferenceStore::Wrote() {
    ++writeCount_;
    ++unsavedWrites_;
}
