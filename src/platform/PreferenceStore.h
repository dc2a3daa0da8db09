#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The key-value store of settings and totals that outlives every scene.
//
// Each key holds one value of one type: a 32-bit integer, a single-precision float or a text.
// A get returns the caller's default when the key is missing or holds another type, so readers
// keep their own defaults and clamps. Set changes the value in memory only; Save makes every
// pending change persistent. The game follows each write with a Save. No operation throws or
// reports an error to the game: failures are logged by the implementation.
//
//     store.SetFloat(SettingsKeys::Velocity, slider.value);
//     store.Save();
//     float velocity = store.GetFloat(SettingsKeys::Velocity, 0.5f);
class PreferenceStore {
  public:
    virtual ~PreferenceStore() = default;

    virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) const = 0;

    virtual void SetInt(std::string_view key, std::int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    // Whether any value, of any type, is stored under the key.
    virtual bool HasKey(std::string_view key) const = 0;

    // Writes all pending changes to persistent storage.
    virtual void Save() = 0;
};
