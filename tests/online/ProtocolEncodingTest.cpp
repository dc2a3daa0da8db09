/*
 * Pins the byte layout of the online messages by comparing what NetDataWriter produces with
 * literal bytes, and by reading bytes back through NetDataReader. Integers take four bytes, low
 * byte first; a text is a two-byte prefix holding its byte length plus one, or 0 when empty, then
 * its bytes; an array is a two-byte count and its texts. Nothing in the bytes marks a field's
 * type, so reads must follow the order of the writes. A last test covers how Config takes its
 * server settings from the deployment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/Config.h"
#include "platform/DeploymentConfig.h"
#include "protocol/NetDataReader.h"
#include "protocol/NetDataWriter.h"
#include "protocol/NetworkTags.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the written bytes into a vector, so they can be compared with a literal list.
Bytes Of(const NetDataWriter& w) {
    return Bytes(w.Data().begin(), w.Data().end());
}

// The tag goes first in a message, as an ordinary four-byte integer: PlayCard is 7, written 07 00
// 00 00.
void PutTag(NetDataWriter& w, NetworkTags tag) {
    w.PutInt(static_cast<std::int32_t>(tag));
}

TEST(ProtocolEncoding, PlayCardForTwelveOfBastos) {
    NetDataWriter w;
    PutTag(w, NetworkTags::PlayCard);
    ASSERT_TRUE(w.PutString("12B"));
    // "12B" is three bytes, so its prefix is 4, and the message is 4 + 2 + 3 = 9 bytes long.
    EXPECT_EQ(Of(w), (Bytes{0x07, 0, 0, 0, 0x04, 0x00, 0x31, 0x32, 0x42}));
}

TEST(ProtocolEncoding, PlayerReadyWithName) {
    NetDataWriter w;
    PutTag(w, NetworkTags::Player_Ready);
    ASSERT_TRUE(w.PutString("Jugador"));
    EXPECT_EQ(Of(w), (Bytes{0x03, 0, 0, 0, 0x08, 0x00, 0x4A, 0x75, 0x67, 0x61, 0x64, 0x6F, 0x72}));
}

TEST(ProtocolEncoding, TimeExceededCarriesGameId) {
    NetDataWriter w;
    PutTag(w, NetworkTags::TimeExceeded);
    w.PutInt(258);
    // 258 is 0x0102, so its low byte 02 comes first; a value under 256 would not show the order of
    // the upper bytes.
    EXPECT_EQ(Of(w), (Bytes{0x12, 0, 0, 0, 0x02, 0x01, 0x00, 0x00}));
}

TEST(ProtocolEncoding, ErrorMatchIsTheTagAlone) {
    NetDataWriter w;
    PutTag(w, NetworkTags::ErrorMatch);
    EXPECT_EQ(Of(w), (Bytes{0x14, 0, 0, 0}));
}

TEST(ProtocolEncoding, ShuffleDiscardedCards) {
    NetDataWriter w;
    PutTag(w, NetworkTags::ShuffleDiscardedCards);
    ASSERT_TRUE(w.PutStringArray(std::vector<std::string>{"3O", "11C"}));
    // The count 2 is the plain number of texts, without the extra one that text prefixes have:
    // "3O" gets prefix 3 and "11C" prefix 4.
    EXPECT_EQ(Of(w), (Bytes{0x0E, 0, 0, 0, 0x02, 0x00, 0x03, 0x00, 0x33, 0x4F, 0x04, 0x00, 0x31,
                            0x31, 0x43}));
}

TEST(ProtocolEncoding, ShuffleWithEmptyPileWritesCountZero) {
    NetDataWriter w;
    PutTag(w, NetworkTags::ShuffleDiscardedCards);
    ASSERT_TRUE(w.PutStringArray(std::vector<std::string>{}));
    // An empty array still writes its count, so the field is never simply left out.
    EXPECT_EQ(Of(w), (Bytes{0x0E, 0, 0, 0, 0x00, 0x00}));
}

TEST(ProtocolEncoding, NegativeIntIsTwosComplementLittleEndian) {
    NetDataWriter w;
    w.PutInt(-2);
    EXPECT_EQ(Of(w), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    NetDataReader r(w.Data());
    EXPECT_EQ(r.GetInt(), -2);
}

TEST(ProtocolEncoding, EmptyTextIsCountZeroAndNTildeIsTwoBytes) {
    NetDataWriter w;
    ASSERT_TRUE(w.PutString(""));
    ASSERT_TRUE(w.PutString("Ñu\xC3\xB1"));  // "Ñuñ"
    // The prefix counts UTF-8 bytes, not letters: two for each accented letter and one for u make
    // 5, so it is 6. The empty text before it is just its zero prefix.
    EXPECT_EQ(Of(w), (Bytes{0x00, 0x00, 0x06, 0x00, 0xC3, 0x91, 0x75, 0xC3, 0xB1}));
    NetDataReader r(w.Data());
    EXPECT_EQ(r.GetString(), "");
    EXPECT_EQ(r.GetString(), "Ñuñ");
    EXPECT_FALSE(r.Failed());
    EXPECT_TRUE(r.EndOfData());
}

TEST(ProtocolEncoding, TextOfMaximumLengthIsWrittenAndOneMoreOverflows) {
    NetDataWriter w;
    // The prefix is length plus one in 16 bits, so 65534 bytes give 65535, or FF FF. One byte more
    // would need 65536, which doesn't fit.
    const std::string longest(NetDataWriter::MaxTextBytes, 'a');
    ASSERT_TRUE(w.PutString(longest));
    EXPECT_EQ(w.Data()[0], 0xFF);
    EXPECT_EQ(w.Data()[1], 0xFF);
    EXPECT_EQ(w.Length(), 2 + longest.size());

    NetDataWriter overflow;
    overflow.PutInt(7);
    EXPECT_FALSE(overflow.PutString(std::string(65535, 'a')));
    EXPECT_EQ(overflow.Length(), 4u) << "a failed text leaves the message as it was";
}

TEST(ProtocolEncoding, ArrayWithATooLongElementWritesNothing) {
    NetDataWriter w;
    w.PutInt(14);
    const std::vector<std::string> texts{"1O", std::string(70000, 'x'), "2O"};
    // The first text would fit, but neither it nor the count may stay behind: the length remains
    // the 4 bytes of the integer.
    EXPECT_FALSE(w.PutStringArray(texts));
    EXPECT_EQ(w.Length(), 4u);
}

TEST(ProtocolEncoding, ArrayCountIsTakenModulo65536) {
    NetDataWriter w;
    std::vector<std::string> texts(65537, "");
    texts[0] = "7E";
    ASSERT_TRUE(w.PutStringArray(texts));
    // 65537 modulo 65536 is 1, so the count says 1 and only the first text is written. The number
    // of texts follows the wrapped count, which keeps the two in step for a reader.
    EXPECT_EQ(Of(w), (Bytes{0x01, 0x00, 0x03, 0x00, 0x37, 0x45}));
}

TEST(ProtocolDecoding, GameSetupRoundTrip) {
    std::vector<std::string> deck;
    for (int i = 1; i <= 50; ++i) {
        // The numbers run 2 to 12, then 1, and repeat. Only the count matters for the byte checks:
        // 50 is 0x32.
        deck.push_back(std::to_string(i % 12 + 1) + "O");
    }
    NetDataWriter w;
    PutTag(w, NetworkTags::GameSetup);
    w.PutBool(true);
    ASSERT_TRUE(w.PutStringArray(deck));
    w.PutInt(258);
    ASSERT_TRUE(w.PutString("Ana María"));
    // Bytes 0 to 3 hold the tag, byte 4 the bool, and bytes 5 and 6 the array count.
    EXPECT_EQ(Of(w)[4], 0x01);
    EXPECT_EQ(Of(w)[5], 0x32);
    EXPECT_EQ(Of(w)[6], 0x00);

    NetDataReader r(w.Data());
    EXPECT_EQ(r.GetInt(), 4);
    EXPECT_TRUE(r.GetBool());
    EXPECT_EQ(r.GetStringArray(), deck);
    EXPECT_EQ(r.GetInt(), 258);
    EXPECT_EQ(r.GetString(), "Ana María");
    EXPECT_FALSE(r.Failed());
    EXPECT_TRUE(r.EndOfData());
}

TEST(ProtocolDecoding, BoolIsTrueOnlyForOne) {
    const Bytes bytes{0x01, 0x02, 0x00, 0xFF};
    NetDataReader r(bytes);
    EXPECT_TRUE(r.GetBool());
    // 0x02 and 0xFF read as false, not as any non-zero value being true, and they don't mark the
    // reader as failed.
    EXPECT_FALSE(r.GetBool());
    EXPECT_FALSE(r.GetBool());
    EXPECT_FALSE(r.GetBool());
    EXPECT_FALSE(r.Failed());
}

// Reads that run past the end fail safely: the flag is set, the value is empty and every later
// read fails too.
struct TruncatedCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    Bytes bytes;
    int reads;  // 0 int, 1 text, 2 text array
};

// Has no state of its own; it only carries the parameter to the test body.
class ProtocolTruncated : public ::testing::TestWithParam<TruncatedCase> {};

TEST_P(ProtocolTruncated, FailsWithoutReadingOutOfBounds) {
    const TruncatedCase& c = GetParam();
    // Copy to an exact-size heap buffer so a sanitizer build catches any overread.
    std::vector<std::uint8_t> exact(c.bytes);
    NetDataReader r(std::span<const std::uint8_t>(exact.data(), exact.size()));
    switch (c.reads) {
        case 0:
            EXPECT_EQ(r.GetInt(), 0);
            break;
        case 1:
            EXPECT_EQ(r.GetString(), "");
            break;
        default:
            EXPECT_TRUE(r.GetStringArray().empty());
            break;
    }
    EXPECT_TRUE(r.Failed());
    // A failure gives up the rest of the input, even bytes that were never consumed, such as the
    // three of "ThreeBytes".
    EXPECT_EQ(r.AvailableBytes(), 0u);
    EXPECT_EQ(r.GetInt(), 0) << "a failed reader stays failed";
    EXPECT_TRUE(r.Failed());
}

// The cases stop at different points. "TextLongerThanPacket" has prefix 4, so it wants three bytes
// and finds two. "HugeArrayCount" claims 65535 texts but holds one. In "ArrayElementTruncated" the
// first text is whole and the second wants four bytes with one left; the whole one is dropped as
// well, since the result must be empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProtocolTruncated,
    ::testing::Values(TruncatedCase{"Empty", {}, 0}, TruncatedCase{"ThreeBytes", {7, 0, 0}, 0},
                      TruncatedCase{"TextLengthOnlyOneByte", {0x04}, 1},
                      TruncatedCase{"TextLongerThanPacket", {0x04, 0x00, 0x31, 0x32}, 1},
                      TruncatedCase{"TextLengthMax", {0xFF, 0xFF, 0x41}, 1},
                      TruncatedCase{"HugeArrayCount", {0xFF, 0xFF, 0x02, 0x00, 0x31}, 2},
                      TruncatedCase{"ArrayElementTruncated",
                                    {0x02, 0x00, 0x03, 0x00, 0x33, 0x4F, 0x05, 0x00, 0x31},
                                    2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProtocolDecoding, ArrayOfEmptyTextsFitsExactly) {
    // An empty text takes only its two-byte prefix, the smallest an element can be: 2 + 3 * 2 = 8
    // bytes. Any check of the count against the bytes left must still allow this.
    const Bytes bytes{0x03, 0x00, 0, 0, 0, 0, 0, 0};
    NetDataReader r(bytes);
    EXPECT_EQ(r.GetStringArray(), (std::vector<std::string>{"", "", ""}));
    EXPECT_FALSE(r.Failed());
}

TEST(OnlineConfig, TakesTheServerFromTheDeploymentSettings) {
    DeploymentConfig deployment;
    deployment.serverAddress = "192.0.2.10";
    deployment.serverPort = 15501;
    deployment.connectionKey = "otraclave";
    const Config config = Config::FromDeployment(deployment);
    EXPECT_EQ(config.Serv_Address, "192.0.2.10");
    EXPECT_EQ(config.Serv_Port, 15501);
    EXPECT_EQ(config.Serv_Key, "otraclave");
    EXPECT_EQ(Config::Serveur_Port, 15500);
    // With no settings given, the port falls back to the same 15500 as Serveur_Port.
    EXPECT_EQ(Config::FromDeployment(DeploymentConfig{}).Serv_Port, 15500);
}

}  // namespace
