/*
 * Makes random tokens, checks their form and hashes them. The functions that need libsodium
 * initialise it themselves, so callers have no set-up to do. The hash is taken over the token's
 * hex text, not over the 32 bytes behind it.
 */
#include "records/IdentityToken.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

void InitSodium() {
    // sodium_init returns 1 when the library is already initialised, so repeated calls are fine
    // and only a negative result is a failure.
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium failed to initialise");
    }
}

std::string Hex(const unsigned char* bytes, std::size_t size) {
    // sodium_bin2hex also writes a closing zero byte: the extra place holds it and pop_back
    // removes it.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

bool IsLowerHexOfLength(std::string_view text, std::size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

std::string IdentityToken::Generate() {
    InitSodium();
    std::array<unsigned char, kBytes> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    std::string token = Hex(bytes.data(), bytes.size());
    sodium_memzero(bytes.data(), bytes.size());
    return token;
}

bool IdentityToken::IsWellFormed(std::string_view token) {
    return IsLowerHexOfLength(token, kBytes * 2);
}

TokenHash IdentityToken::Hash(std::string_view token) {
    InitSodium();
    std::array<unsigned char, crypto_generichash_BYTES> digest{};
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                       0);
    return TokenHash(Hex(digest.data(), digest.size()));
}

std::optional<TokenHash> TokenHash::FromHex(std::string_view hex) {
    // Upper-case digits are refused because hashes are compared as text, so each needs a single
    // spelling.
    if (!IsLowerHexOfLength(hex, crypto_generichash_BYTES * 2)) {
        return std::nullopt;
    }
    return TokenHash(std::string(hex));
}
