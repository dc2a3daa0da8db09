/*
 * Pins down the exact wording and slot order of the front-end texts in both languages, including
 * what they give for values outside the known range.
 */
#include "frontend/FrontendTexts.h"

#include <gtest/gtest.h>

namespace {

struct LevelCase {
    int level;
    const char* spanish;
    const char* english;
};

TEST(FrontendTextsTest, LevelNamesInBothLanguages) {
    // Levels 0 to 5 have their own names. Anything else, here -1, 6 and 10, gets the name of level
    // 4, not that of the highest level.
    const LevelCase cases[] = {
        {0, "Básica", "Basic"},          {1, "Normal", "Normal"},   {2, "Difícil", "Hard"},
        {3, "Muy difícil", "Very hard"}, {4, "Extrema", "Extreme"}, {10, "Extrema", "Extreme"},
        {-1, "Extrema", "Extreme"},      {5, "Maestro", "Maestro"}, {6, "Extrema", "Extreme"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrontendTexts::LevelName(c.level, true), c.spanish) << c.level;
        EXPECT_EQ(FrontendTexts::LevelName(c.level, false), c.english) << c.level;
    }
}

TEST(FrontendTextsTest, CloseTextHasThreeSpacesBeforeTheWord) {
    EXPECT_EQ(FrontendTexts::CloseValueText(4, true), "4   inclusive");
    EXPECT_EQ(FrontendTexts::CloseValueText(3, false), "3   included");
    EXPECT_EQ(FrontendTexts::CloseValueText(5, true), "5   inclusive");
}

TEST(FrontendTextsTest, OnlyEsIsSpanish) {
    EXPECT_TRUE(FrontendTexts::IsSpanish("es"));
    // The match is exact: upper case, a region suffix and an empty code all count as not Spanish.
    for (const char* other : {"en", "", "ES", "es_ES", "fr"}) {
        EXPECT_FALSE(FrontendTexts::IsSpanish(other)) << other;
    }
}

TEST(FrontendTextsTest, EnglishCaptionsInTheirSlots) {
    // The index is the contract, since a caption is found by its slot alone. Slots 2 and 12 hold
    // the same word, so a text search could not tell them apart.
    const auto& en = FrontendTexts::OptionCaptions(false);
    EXPECT_EQ(en[0], "Knock");
    EXPECT_EQ(en[2], "Jokers");
    EXPECT_EQ(en[9], "Combine six cards limit");
    EXPECT_EQ(en[11], "Golden as");
    EXPECT_EQ(en[12], "Jokers");
    EXPECT_EQ(en[15], "Free");
    const auto& es = FrontendTexts::OptionCaptions(true);
    // The Spanish table is checked only for gaps, one slot at a time.
    for (int i = 0; i < FrontendTexts::kCaptionCount; ++i) {
        EXPECT_FALSE(es[i].empty()) << i;
    }
}

}  // namespace
