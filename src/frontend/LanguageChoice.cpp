/*
 * Turns a system language name into "es" or "en": the text is lowered first, then compared as a
 * whole word or by its primary subtag.
 */
#include "frontend/LanguageChoice.h"

#include <cctype>

namespace {

std::string Lowered(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // std::tolower is undefined for negative values other than EOF, so the char passes through
        // unsigned char first.
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

}  // namespace

bool LanguageChoice::IsSpanishSystemLanguage(std::string_view systemLanguage) {
    const std::string lower = Lowered(systemLanguage);
    if (lower == "spanish" || lower.starts_with("spanish_")) {
        return true;
    }
    // The primary subtag ends at the first separator of a language tag or POSIX locale.
    const std::size_t end = lower.find_first_of("-_.@");
    // With no separator `end` is npos and the whole text remains: "es-mx" gives "es", while "est"
    // stays "est" and does not match.
    const std::string_view primary = std::string_view(lower).substr(0, end);
    return primary == "es";
}

std::string LanguageChoice::FirstStartLanguage(std::string_view systemLanguage) {
    return IsSpanishSystemLanguage(systemLanguage) ? "es" : "en";
}
