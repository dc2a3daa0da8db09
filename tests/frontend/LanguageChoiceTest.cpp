/*
 * Checks which language, "es" or "en", a first start picks for a system's language tag.
 */
#include "frontend/LanguageChoice.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageChoiceTest, SpanishSystemsChooseSpanish) {
    for (const char* tag :
         {"es", "ES", "es-MX", "es_ES.UTF-8", "es_AR@euro", "Spanish", "Spanish_Spain.1252"}) {
        EXPECT_EQ(LanguageChoice::FirstStartLanguage(tag), "es") << tag;
    }
}

// Sharing letters with "es" is not enough: "est" begins with them and "eu_ES" ends with them.
TEST(LanguageChoiceTest, EveryOtherSystemChoosesEnglish) {
    for (const char* tag :
         {"en", "en_US.UTF-8", "fr-FR", "de", "", "C", "POSIX", "est", "eu_ES", "ca-ES"}) {
        EXPECT_EQ(LanguageChoice::FirstStartLanguage(tag), "en") << tag;
    }
}

}  // namespace
