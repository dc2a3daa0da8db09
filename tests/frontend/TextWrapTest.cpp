/*
 * Checks that TextWrap::Wrap measures lines in characters rather than bytes, breaks them at
 * blanks, and leaves a word too long for the width whole on its own line.
 */
#include "frontend/TextWrap.h"

#include <gtest/gtest.h>

#include "platform/InputField.h"

namespace {

TEST(TextWrapTest, LinesStayWithinTheWidthAndKeepEveryWord) {
    const std::string text =
        "Cada jugador recibe siete cartas. El reparto se alterna entre los dos jugadores en "
        "cada mano: quien no reparte recibe primero y empieza a jugar.";
    const float width = 300.0f;
    const float size = 20.0f;  // 27 characters a line
    const auto lines = TextWrap::Wrap(text, width, size);
    // On a single line the checks below would say nothing about breaking.
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (const auto& line : lines) {
        EXPECT_LE(InputField::CodePointCount(line), TextWrap::MaxCharacters(width, size)) << line;
        EXPECT_FALSE(line.empty());
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
        // One blank put back at each break must give the input again, so a lost or split word
        // shows.
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, text);
}

TEST(TextWrapTest, CountsCharactersNotBytes) {
    // Eleven characters (22 bytes of letters) fit an eleven-character line.
    const auto lines =
        TextWrap::Wrap("ááááá ééééé", 11 * TextWrap::kCharWidth * 10.0f + 1.0f, 10.0f);
    EXPECT_EQ(lines.size(), 1u);
}

TEST(TextWrapTest, LongWordGetsItsOwnLine) {
    // The middle word has 20 characters, twice the limit.
    const auto lines = TextWrap::Wrap("a supercalifragilistic b", 50.0f, 10.0f);  // 10 a line
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "supercalifragilistic");
    EXPECT_TRUE(TextWrap::Wrap("", 100.0f, 10.0f).empty());
}

}  // namespace
