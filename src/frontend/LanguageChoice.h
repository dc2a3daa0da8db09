#pragma once

#include <string>
#include <string_view>

// The language chosen at the very first start, from the system's language.
class LanguageChoice {
  public:
    // True for a Spanish language tag or locale name: "es", "es-MX", "es_ES.UTF-8", "Spanish".
    static bool IsSpanishSystemLanguage(std::string_view systemLanguage);

    // "es" for a Spanish system, "en" for every other language (an empty answer included).
    static std::string FirstStartLanguage(std::string_view systemLanguage);
};
