/*
 * Gathers captions from the text classes into one list of named functions, each able to produce
 * its text in Spanish or English, and then checks that both texts exist and differ. Single
 * captions are listed by hand, enumerated ones come from loops and whole tables are unrolled slot
 * by slot. A caption missing from the list goes unchecked, so new ones must be added here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cards/Card.h"
#include "frontend/FrontendTexts.h"
#include "frontend/StatisticsTexts.h"
#include "match/MatchTexts.h"
#include "table/HandOrder.h"
#include "table/TablePrompts.h"

namespace {

// Holds a function rather than two strings, so the same entry yields either language when asked.
// The result is an owned std::string, independent of whatever object or view it was made from.
struct Caption {
    std::string name;
    std::function<std::string(bool spanish)> text;
};

// Adds one entry per slot of a caption table, named like "StatsRow[0]" so that a failure points to
// its slot. Callers must spell out Array, because a lambda gives the compiler nothing to deduce it
// from. The Spanish table supplies the size, which is the same for English because a std::array's
// length is part of its type.
template <class Array>
void AddEach(std::vector<Caption>& out, const std::string& name,
             std::function<Array(bool)> captions) {
    for (std::size_t i = 0; i < captions(true).size(); ++i) {
        // The closure copies both the table function and the index, since it runs after this loop
        // has ended. Each call builds the table afresh and copies the one slot into a string
        // before the temporary table goes away.
        out.push_back({name + "[" + std::to_string(i) + "]",
                       [captions, i](bool spanish) { return std::string(captions(spanish)[i]); }});
    }
}

// Builds a new object for every caption. Callers copy the text into a std::string within the same
// expression, while this temporary still exists.
MatchTexts Match(bool spanish) {
    return MatchTexts(spanish ? "es" : "en");
}

TablePrompts Prompts(bool spanish) {
    return TablePrompts(spanish ? "es" : "en");
}

// Every caption of the table, the menus and the options, through the texts classes.
std::vector<Caption> AllCaptions() {
    using FT = FrontendTexts;
    using ST = StatisticsTexts;
    // The std::string wrapper is needed wherever a text comes as a string_view, which does not
    // turn into a std::string implicitly as the return value of these functions. Captions with
    // numbers get fixed sample values, the same for both languages, so a difference can only come
    // from the words. Texts chosen by a flag, such as the quit question, appear once for each
    // value.
    std::vector<Caption> c = {
        {"Play", [](bool es) { return std::string(FT::PlayLabel(es)); }},
        {"Multiplayer", [](bool es) { return std::string(FT::MultiplayerLabel(es)); }},
        {"Options", [](bool es) { return std::string(FT::OptionsLabel(es)); }},
        {"Rules", [](bool es) { return std::string(FT::RulesLabel(es)); }},
        {"Privacy", [](bool es) { return std::string(FT::PrivacyLabel(es)); }},
        {"QuitScene", [](bool es) { return std::string(FT::QuitQuestion(false, es)); }},
        {"QuitGame", [](bool es) { return std::string(FT::QuitQuestion(true, es)); }},
        {"LeaveScene", [](bool es) { return std::string(FT::LeaveLabel(false, es)); }},
        {"LeaveGame", [](bool es) { return std::string(FT::LeaveLabel(true, es)); }},
        {"Yes", [](bool es) { return std::string(FT::YesLabel(es)); }},
        {"No", [](bool es) { return std::string(FT::NoLabel(es)); }},
        {"CloseValue", [](bool es) { return FT::CloseValueText(4, es); }},
        {"InProgress", [](bool es) { return FT::MatchInProgress(12, 30, es); }},
        {"SetAside", [](bool es) { return std::string(FT::SettingsSetAside(es)); }},
        {"StatsMenu", [](bool es) { return std::string(ST::MenuLabel(es)); }},
        {"StatsReset", [](bool es) { return std::string(ST::ResetLabel(es)); }},
        {"StatsResetQuestion", [](bool es) { return std::string(ST::ResetQuestion(es)); }},
        {"StatsHints", [](bool es) { return ST::HintsUsed(3, es); }},
        {"StatsOnline", [](bool es) { return ST::OnlineRecord(2, 1, es); }},
        {"SheetTitle", [](bool es) { return std::string(ST::SheetTitle(es)); }},
        {"SheetButton", [](bool es) { return std::string(ST::SheetButton(es)); }},
        {"SheetEmpty", [](bool es) { return std::string(ST::SheetEmpty(es)); }},
        {"SheetTotals", [](bool es) { return ST::SheetTotals(10, 20, es); }},
        {"Knock", [](bool es) { return std::string(Match(es).KnockCaption()); }},
        {"RunColor", [](bool es) { return std::string(Match(es).RunColorCaption()); }},
        {"Continue", [](bool es) { return std::string(Match(es).ContinueCaption()); }},
        {"Shuffle", [](bool es) { return std::string(Match(es).ShuffleCaption()); }},
        {"Turn", [](bool es) { return std::string(Match(es).TurnCaption()); }},
        {"Hint", [](bool es) { return std::string(Match(es).HintCaption()); }},
        {"ShuffleAlert", [](bool es) { return std::string(Match(es).ShuffleAlert()); }},
        {"DealAlert", [](bool es) { return std::string(Match(es).DealAlert(true)); }},
        {"Won", [](bool es) { return std::string(Match(es).MatchResult(true)); }},
        {"Lost", [](bool es) { return std::string(Match(es).MatchResult(false)); }},
    };
    // Levels 0 to 5 are the ones with a name of their own; other numbers fall back to level 4's
    // text and would add nothing. The level is captured by value because the function is called
    // after the loop.
    for (int level = 0; level <= 5; ++level) {
        c.push_back({"Level" + std::to_string(level),
                     [level](bool es) { return std::string(FT::LevelName(level, es)); }});
    }
    // The kinds are written out, so a new one must be added by hand. The entry name carries the
    // enumerator's number, which is what a failure message shows.
    for (HandOrder::Kind kind :
         {HandOrder::Kind::Rank, HandOrder::Kind::Suit, HandOrder::Kind::Free}) {
        c.push_back({"Order" + std::to_string(static_cast<int>(kind)),
                     [kind](bool es) { return std::string(HandOrder::Caption(kind, es)); }});
    }
    // Also a handwritten list: a step left out here is not checked for either language.
    for (auto step : {TablePrompts::Step::Draw, TablePrompts::Step::Throw,
                      TablePrompts::Step::LayOff, TablePrompts::Step::Confirm}) {
        c.push_back({"Step" + std::to_string(static_cast<int>(step)),
                     [step](bool es) { return std::string(Prompts(es).StepText(step)); }});
    }
    // Walks the enumerators by number from 0 up to CannotLayOff. This counts on their values
    // having no gaps and on CannotLayOff staying the last; a refusal added after it would be
    // skipped.
    for (int r = 0; r <= static_cast<int>(TablePrompts::Refusal::CannotLayOff); ++r) {
        const auto refusal = static_cast<TablePrompts::Refusal>(r);
        c.push_back({"Refusal" + std::to_string(r),
                     [refusal](bool es) { return std::string(Prompts(es).RefusalText(refusal)); }});
    }
    // The player name is the same in both languages, so the two sentences must differ in the words
    // around it.
    c.push_back({"YourTurn", [](bool es) { return Prompts(es).TurnText(true, "CPU", 0); }});
    c.push_back({"DrewText", [](bool es) { return Prompts(es).DrewText("CPU"); }});
    AddEach<std::array<std::string_view, FT::kCaptionCount>>(
        c, "OptionCaption", [](bool es) { return FT::OptionCaptions(es); });
    AddEach<std::array<std::string_view, FT::kAccessCaptionCount>>(
        c, "AccessCaption", [](bool es) { return FT::AccessCaptions(es); });
    AddEach<std::array<std::string_view, ST::kRowCount>>(
        c, "StatsRow", [](bool es) { return ST::RowCaptions(es); });
    // The 4 has to match the number of columns the class returns: arrays of different lengths do
    // not convert, so a changed count stops the build here rather than dropping a column.
    AddEach<std::array<std::string_view, 4>>(c, "SheetColumn",
                                             [](bool es) { return ST::SheetColumns(es); });
    return c;
}

// Words spelled the same in both languages.
const std::set<std::string> kSameInBoth = {"Normal", "Maestro", "No", "CPU"};

TEST(CaptionLanguagesTest, EveryCaptionHasASpanishAndAnEnglishText) {
    // The checks are expectations, not assertions, so one run lists every faulty caption by name.
    for (const Caption& caption : AllCaptions()) {
        const std::string es = caption.text(true);
        const std::string en = caption.text(false);
        EXPECT_FALSE(es.empty()) << caption.name;
        EXPECT_FALSE(en.empty()) << caption.name;
        // The exemption looks at the complete English text: level 1, "Normal" in both languages,
        // is excused, but a longer sentence containing that word is not. Exempt captions must
        // still be non-empty.
        if (kSameInBoth.count(en) == 0) {
            EXPECT_NE(es, en) << caption.name << " has no English of its own";
        }
    }
}

}  // namespace
