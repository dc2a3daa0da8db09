/*
 * Checks the short texts shown at the table in both languages, and the small state behind them.
 * Most tests compare the text of a single call. The last ones keep one TablePrompts and pass time
 * through Update, since a refusal's display time and the rival's countdown move only with the
 * seconds and the view given there.
 */
#include "table/TablePrompts.h"

#include <gtest/gtest.h>

#include <string>

#include "cards/Card.h"

namespace {

using Refusal = TablePrompts::Refusal;
using Step = TablePrompts::Step;

// One refusal with the exact line expected in each language.
struct RefusalCase {
    Refusal refusal;
    const char* es;
    const char* en;
};

class RefusalTextTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTextTest, OneLineInEachLanguage) {
    const RefusalCase& c = GetParam();
    EXPECT_STREQ(TablePrompts("es").RefusalText(c.refusal), c.es);
    EXPECT_STREQ(TablePrompts("en").RefusalText(c.refusal), c.en);
    // Any language other than "es" is English.
    EXPECT_STREQ(TablePrompts("fr").RefusalText(c.refusal), c.en);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTextTest,
    ::testing::Values(
        RefusalCase{Refusal::DrawFirst, "Primero roba una carta", "Draw a card first"},
        RefusalCase{Refusal::AlreadyDrawn, "Ya has robado: tira una", "You have drawn: throw one"},
        RefusalCase{Refusal::NotYourTurn, "Espera tu turno", "Wait for your turn"},
        RefusalCase{Refusal::KnockNotAllowed, "Ahora no puedes cerrar", "You cannot knock now"},
        RefusalCase{Refusal::MenosDiezNotAllowed, "Ahora no puedes cerrar con -10",
                    "You cannot close with -10 now"},
        RefusalCase{Refusal::RunColorNotAllowed, "Ahora no puedes cerrar con Tolvená",
                    "You cannot close with Tolvena now"},
        RefusalCase{Refusal::CannotLayOff, "Esa carta no se puede colocar",
                    "That card cannot be laid off"}));

TEST(TablePromptsTest, StepTextsAndTheStepOfAHand) {
    const TablePrompts en("en");
    const TablePrompts es("es");
    EXPECT_STREQ(en.StepText(Step::Draw), "Draw a card");
    EXPECT_STREQ(en.StepText(Step::Throw), "Throw one");
    EXPECT_STREQ(en.StepText(Step::LayOff), "You may lay off, then press Continue");
    EXPECT_STREQ(es.StepText(Step::Draw), "Roba una carta");
    EXPECT_STREQ(es.StepText(Step::Throw), "Tira una");
    EXPECT_STREQ(en.StepText(Step::None), "");

    struct Case {
        bool playerTurn;
        int handSize;
        bool layOff;
        Step step;
    };
    // On the player's turn, seven cards mean draw and eight mean throw; six give no step. A
    // lay-off comes before all of that: it wins with six cards on the rival's turn and with seven
    // on the player's.
    const Case cases[] = {
        {true, 7, false, Step::Draw},  {true, 8, false, Step::Throw},
        {false, 7, false, Step::None}, {false, 8, false, Step::None},
        {true, 6, false, Step::None},  {false, 6, true, Step::LayOff},
        {true, 7, true, Step::LayOff},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TablePrompts::StepFor(c.playerTurn, c.handSize, c.layOff), c.step)
            << c.playerTurn << " " << c.handSize << " " << c.layOff;
    }
}

// A count of -1 means there is no countdown to show, while 0 is still printed. The player's own
// line leaves the seconds out even when 42 is given.
TEST(TablePromptsTest, TurnLinesWithAndWithoutTheCountdown) {
    EXPECT_EQ(TablePrompts("en").TurnText(true, "CPU", -1), "Your turn");
    EXPECT_EQ(TablePrompts("es").TurnText(true, "Ana", 42), "Tu turno");
    EXPECT_EQ(TablePrompts("en").TurnText(false, "CPU", -1), "CPU's turn");
    EXPECT_EQ(TablePrompts("es").TurnText(false, "CPU", -1), "Turno de CPU");
    EXPECT_EQ(TablePrompts("en").TurnText(false, "Ana", 42), "Ana's turn: 42");
    EXPECT_EQ(TablePrompts("es").TurnText(false, "Ana", 0), "Turno de Ana: 0");
}

TEST(TablePromptsTest, CardNamesUseThePrintedNumberAndTheSuit) {
    const Card sixCopas("6C", 6, "C", 48, "Images/Cards/6C");
    // In the 40-card deck the sota has Value 8 but shows 10.
    const Card sota("8O", 8, "O", 40, "Images/Cards/10O");
    const Card rey("12E", 12, "E", 48, "Images/Cards/12E");
    // A joker has a number and a suit letter like other cards, but its name must show neither.
    const Card joker("1J", 1, "J", 48, "Images/Cards/C");
    const TablePrompts en("en");
    const TablePrompts es("es");
    EXPECT_EQ(en.CardName(sixCopas), "6 of copas");
    EXPECT_EQ(es.CardName(sixCopas), "6 de copas");
    EXPECT_EQ(en.CardName(sota), "10 of oros");
    EXPECT_EQ(es.CardName(rey), "12 de espadas");
    EXPECT_EQ(en.CardName(joker), "joker");
    EXPECT_EQ(es.CardName(joker), "comodín");
}

// The last argument of TookText chooses between "your" and "the". The second half checks the
// stored line: each new move replaces the one before, and clearing leaves it empty.
TEST(TablePromptsTest, LastMoveLines) {
    const Card sixCopas("6C", 6, "C", 48, "Images/Cards/6C");
    const Card bastos("3B", 3, "B", 48, "Images/Cards/3B");
    EXPECT_EQ(TablePrompts("en").TookText("CPU", sixCopas, true), "CPU took your 6 of copas");
    EXPECT_EQ(TablePrompts("es").TookText("CPU", sixCopas, true), "CPU cogió tu 6 de copas");
    EXPECT_EQ(TablePrompts("en").TookText("Ana", bastos, false), "Ana took the 3 of bastos");
    EXPECT_EQ(TablePrompts("es").TookText("Ana", bastos, false), "Ana cogió el 3 de bastos");
    EXPECT_EQ(TablePrompts("en").DrewText("CPU"), "CPU drew from the stock");
    EXPECT_EQ(TablePrompts("es").DrewText("Ana"), "Ana robó del mazo");

    TablePrompts prompts("en");
    // The name is set first because RivalTook and RivalDrew take none, yet their lines begin with
    // it.
    prompts.SetRivalName("Ana");
    prompts.RivalTook(sixCopas, true);
    EXPECT_EQ(prompts.LastMove(), "Ana took your 6 of copas");
    prompts.RivalDrew();
    EXPECT_EQ(prompts.LastMove(), "Ana drew from the stock");
    prompts.ClearLastMove();
    EXPECT_EQ(prompts.LastMove(), "");
}

// The first refusal is replaced 0.1 seconds before its end. The second must then get the full
// time: it still shows with 0.1 seconds left, and the next 0.2 seconds take it past its end.
TEST(TablePromptsTest, ARefusalLastsItsTimeAndANewOneStartsAgain) {
    TablePrompts prompts("en");
    const TablePrompts::View view{true, true, Step::Draw, false};
    prompts.Refuse(Refusal::DrawFirst);
    prompts.Update(TablePrompts::kRefusalSeconds - 0.1f, view);
    EXPECT_EQ(prompts.Refused(), "Draw a card first");
    prompts.Refuse(Refusal::NotYourTurn);
    prompts.Update(TablePrompts::kRefusalSeconds - 0.1f, view);
    EXPECT_EQ(prompts.Refused(), "Wait for your turn");
    prompts.Update(0.2f, view);
    EXPECT_EQ(prompts.Refused(), "");
}

TEST(TablePromptsTest, TheOpponentsCountdownStartsAtEachOfItsTurns) {
    TablePrompts prompts("en");
    TablePrompts::View view{true, false, Step::None, true};
    // The numbers fit a countdown from 60 rounded down: 60 - 10.5 leaves 49.5, shown as 49.
    prompts.Update(10.5f, view);
    EXPECT_EQ(prompts.RivalSeconds(), 49);
    prompts.Update(100.0f, view);
    EXPECT_EQ(prompts.RivalSeconds(), 0) << "never below 0";
    // A change of turn is seen only through the view passed to Update, so the player's turn needs
    // an update of its own. Back on the rival's turn the count starts anew, and 60 - 0.5 shows as
    // 59 instead of staying at 0.
    view.playerTurn = true;
    prompts.Update(1.0f, view);
    view.playerTurn = false;
    prompts.Update(0.5f, view);
    EXPECT_EQ(prompts.RivalSeconds(), 59);
}

}  // namespace
