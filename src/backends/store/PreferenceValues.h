#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// A plain number read from a hand-edited settings file, whose type the file does not say.
// It reads as an integer when it is integral and fits 32 bits, and as a float when it fits one.
struct PreferenceNumber {
    double value = 0.0;
    bool operator==(const PreferenceNumber&) const = default;
};

using PreferenceValue = std::variant<std::int32_t, float, std::string, PreferenceNumber>;

// The float nearest to a finite double, or nullopt when it rounds beyond the float range.
std::optional<float> NarrowToFloat(double value);

// The typed key-value map behind the preference stores. A read of a missing key or of a value
// of another type gives the caller's default.
class PreferenceValues {
  public:
    using Map = std::map<std::string, PreferenceValue, std::less<>>;

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const;
    float GetFloat(std::string_view key, float defaultValue) const;
    std::string GetString(std::string_view key, std::string_view defaultValue) const;
    bool Has(std::string_view key) const;

    // Stores the value; false when the key already held exactly this value and type.
    bool Set(std::string_view key, PreferenceValue value);

    const Map& All() const { return values_; }
    void Clear() { values_.clear(); }

  private:
    const PreferenceValue* Find(std::string_view key) const;

    Map values_;
};
