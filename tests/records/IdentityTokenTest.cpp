/*
 * Checks the random tokens that identify players and the hashes kept in their place. Generated
 * tokens must pass the form check and differ from each other, and hashes must match fixed digests.
 * A hash must also survive the trip through its hex text, which is how a stored one is read back.
 */
#include <gtest/gtest.h>

#include <set>

#include "records/IdentityToken.h"

namespace {

TEST(IdentityToken, TokensAreRandomHexOf256Bits) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string token = IdentityToken::Generate();
        EXPECT_TRUE(IdentityToken::IsWellFormed(token)) << token;
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 100u);
    // The two long entries have the right 64 characters and fail on their digits alone: capitals
    // in one, a final g in the other.
    for (const char* bad :
         {"", "abc", "0123456789ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef",
          "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdeg"}) {
        EXPECT_FALSE(IdentityToken::IsWellFormed(bad)) << bad;
    }
}

// BLAKE2b with a 32-byte digest: a stored hash must stay the same across versions.
TEST(IdentityToken, HashIsBlake2b256) {
    EXPECT_EQ(IdentityToken::Hash("").Hex(),
              "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8");
    EXPECT_EQ(IdentityToken::Hash("abc").Hex(),
              "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319");
    const std::string token = IdentityToken::Generate();
    EXPECT_EQ(IdentityToken::Hash(token), IdentityToken::Hash(token));
    EXPECT_NE(IdentityToken::Hash(token), IdentityToken::Hash(IdentityToken::Generate()));
    // Read back from its text; anything else is not a hash.
    const TokenHash hash = IdentityToken::Hash(token);
    EXPECT_EQ(TokenHash::FromHex(hash.Hex()), hash);
    // Lengths of 63 and 65 and a non-hex letter at the right length must each give no value.
    for (const std::string& bad :
         {std::string(), token.substr(1), hash.Hex() + "0", std::string(64, 'G')}) {
        EXPECT_FALSE(TokenHash::FromHex(bad).has_value()) << bad;
    }
}

}  // namespace
