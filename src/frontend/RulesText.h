#pragma once

#include <string>
#include <vector>

// The rules of the game as the rules screen shows them, in Spanish and in English.
class RulesText {
  public:
    struct Section {
        std::string title;
        std::vector<std::string> paragraphs;
    };

    static const std::vector<Section>& Sections(bool spanish);
    static const std::string& Title(bool spanish);
};
