/*
 * Hashes and compares connection keys, without keeping any state.
 */
#include "platform/ConnectionKey.h"

namespace {
constexpr std::string_view kPrefix = "tolvena-key:";
}

// The prefix is mixed in before the key, so both ends must use the same prefix to get equal
// hashes.
std::uint32_t ConnectionKey::Hash(std::string_view key) {
    std::uint32_t hash = 2166136261u;
    auto mix = [&hash](std::string_view bytes) {
        for (char c : bytes) {
            hash ^= static_cast<std::uint8_t>(c);
            hash *= 16777619u;
        }
    };
    mix(kPrefix);
    mix(key);
    return hash;
}

// The loop covers the whole presented key even after a difference, wrapping round the expected
// one. "abcabc" against "abc" matches byte for byte, so only the length flag refuses it.
bool ConnectionKey::Matches(std::string_view presented, std::string_view expected) {
    std::uint8_t difference = presented.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < presented.size(); ++i) {
        const char e = expected.empty() ? '\0' : expected[i % expected.size()];
        difference |= static_cast<std::uint8_t>(presented[i] ^ e);
    }
    return difference == 0;
}
