/*
 * Checks that the Spanish and the English rules text agree in content and structure. AllText joins
 * one language into a single string to search for figures, while the section test compares titles
 * and paragraph counts side by side.
 */
#include "frontend/RulesText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The line breaks keep digits at the end of one paragraph from joining those of the next into a
// figure that neither contains.
std::string AllText(bool spanish) {
    std::string all = RulesText::Title(spanish);
    for (const auto& section : RulesText::Sections(spanish)) {
        all += "\n" + section.title;
        for (const auto& p : section.paragraphs) {
            all += "\n" + p;
        }
    }
    return all;
}

// Both languages explain the same rules: every figure a player needs appears in each.
TEST(RulesTextTest, BothLanguagesCarryTheFiguresOfTheRules) {
    // Searched as plain substrings. The space in "3 " keeps it from matching the start of a longer
    // number such as 30.
    const char* figures[] = {"40",  "48",   "42", "50", "25", "101", "-10",
                             "100", "-100", "60", "3 ", "5",  "12"};
    for (bool spanish : {true, false}) {
        const std::string all = AllText(spanish);
        for (const char* f : figures) {
            EXPECT_NE(all.find(f), std::string::npos) << f << (spanish ? " (es)" : " (en)");
        }
    }
    EXPECT_NE(AllText(true).find("Tolvená"), std::string::npos);
    EXPECT_NE(AllText(false).find("Tolvena"), std::string::npos);
}

TEST(RulesTextTest, SectionsMatchBetweenLanguages) {
    const auto& es = RulesText::Sections(true);
    const auto& en = RulesText::Sections(false);
    // Has to stop the test on failure, because the loop uses one index for both lists.
    ASSERT_EQ(es.size(), en.size());
    for (std::size_t i = 0; i < es.size(); ++i) {
        EXPECT_FALSE(es[i].title.empty());
        EXPECT_EQ(es[i].paragraphs.size(), en[i].paragraphs.size()) << en[i].title;
    }
}

}  // namespace
