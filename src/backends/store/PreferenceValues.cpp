/*
 * Implements the typed lookup and change detection behind the preference stores. Reads go through
 * one lookup and then check which type is held; only a plain number is converted, so a stored
 * integer read as a float gives the default. Set uses a stricter comparison than the variant's own
 * equality to decide whether anything changed.
 */
#include "backends/store/PreferenceValues.h"

#include <cmath>
#include <limits>

namespace {

// Bitwise comparison so that NaN equals NaN and 0.0f differs from -0.0f.
bool SameValue(const PreferenceValue& a, const PreferenceValue& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (const float* fa = std::get_if<float>(&a)) {
        const float fb = std::get<float>(b);
        return std::signbit(*fa) == std::signbit(fb) &&
               ((std::isnan(*fa) && std::isnan(fb)) || *fa == fb);
    }
    if (const auto* na = std::get_if<PreferenceNumber>(&a)) {
        return na->value == std::get<PreferenceNumber>(b).value;
    }
    return a == b;
}

}  // namespace

std::optional<float> NarrowToFloat(double value) {
    // Below this, a double rounds to at most the largest float.
    constexpr double kLimit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
    // The limit lies halfway between the largest float and 2^128, where rounding would give
    // infinity. So 3.4028235e38 still narrows to the largest float, while 1e39 gives nullopt.
    if (std::isfinite(value) && std::fabs(value) < kLimit) {
        return static_cast<float>(value);
    }
    return std::nullopt;
}

const PreferenceValue* PreferenceValues::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::int32_t PreferenceValues::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const PreferenceValue* value = Find(key);
    if (value == nullptr) {
        return defaultValue;
    }
    if (const auto* i = std::get_if<std::int32_t>(value)) {
        return *i;
    }
    if (const auto* n = std::get_if<PreferenceNumber>(value)) {
        const double d = n->value;
        // The range is checked before the cast because converting an out-of-range double to an
        // integer is undefined. A plain 3.0 reads as 3, while 3.5 and 2147483648 give the default.
        if (std::isfinite(d) && std::trunc(d) == d &&
            d >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
            d <= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
            return static_cast<std::int32_t>(d);
        }
    }
    return defaultValue;
}

float PreferenceValues::GetFloat(std::string_view key, float defaultValue) const {
    const PreferenceValue* value = Find(key);
    if (value == nullptr) {
        return defaultValue;
    }
    if (const auto* f = std::get_if<float>(value)) {
        return *f;
    }
    if (const auto* n = std::get_if<PreferenceNumber>(value)) {
        if (std::optional<float> f = NarrowToFloat(n->value)) {
            return *f;
        }
    }
    return defaultValue;
}

std::string PreferenceValues::GetString(std::string_view key, std::string_view defaultValue) const {
    const PreferenceValue* value = Find(key);
    if (value != nullptr) {
        if (const auto* s = std::get_if<std::string>(value)) {
            return *s;
        }
    }
    return std::string(defaultValue);
}

bool PreferenceValues::Has(std::string_view key) const {
    return Find(key) != nullptr;
}

bool PreferenceValues::Set(std::string_view key, PreferenceValue value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
        return true;
    }
    // A change of type alone counts as a change: integer 1 set over a plain number 1 replaces it
    // and returns true.
    if (SameValue(it->second, value)) {
        return false;
    }
    it->second = std::move(value);
    return true;
}
