/*
 * Plays a JSON script of questions against one CpuPlayer and prints its answer and knowledge after
 * each step. The text passes through a checking parse, the real parse, a reader that builds the
 * deck and the steps, and a last test that IsValidCard questions have a card. Only then does
 * execution begin, so a script refused by these checks leaves the output empty. Steps hold bare
 * pointers to the reader's card objects, which therefore have to stay alive until the last step
 * has run. Failures found on the way are thrown as ScriptError with their wording complete, and
 * Run turns them into one error line and the result 2.
 */
#include "cpu/CpuScript.h"

#include <charconv>
#include <cstdint>
#include <istream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cards/Constants.h"
#include "cards/DeckCatalog.h"
#include "cpu/CpuPlayer.h"
#include "cpu/SelectedAI.h"
#include "platform/RandomSource.h"

namespace {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

// One card above the normal hand, for the moment between taking a card and discarding. The error
// text in ReadStep spells the limit out as "eight", so it has to change together with this value.
constexpr std::size_t kMaxHandCards = Constants::HANDSIZE + 1;
// Far deeper than any script; the bound keeps the checks and messages from recursing as deep.
constexpr int kMaxNesting = 16;
// Bytes of a bad value that an error line shows.
constexpr std::size_t kShownValueBytes = 40;

// A bad script; the message is printed as the error line.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The start of a long text, cut on a character boundary, so an error line stays short.
std::string Shortened(const std::string& text) {
    if (text.size() <= kShownValueBytes) {
        return text;
    }
    // Steps back while the first byte to be cut off is a UTF-8 continuation byte (binary
    // 10xxxxxx). For a two-byte character at indexes 39 and 40, text[40] is such a byte, so end
    // becomes 39 and the whole character is dropped instead of half of it.
    std::size_t end = kShownValueBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end) + "...";
}

// A first pass over the input that builds nothing: it finds what would stop the parse, and
// input nested beyond kMaxNesting, and words the error with the offending token shortened.
class InputCheck final : public nlohmann::json_sax<json> {
  public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string& lastToken,
                     const json::exception& error) override {
        message_ = error.what();
        const std::string shown = Shortened(lastToken);
        // The replacement happens only when it makes the token shorter: 41 plain bytes would
        // become 40 plus three dots, 43 in all, so such a token stays whole. The search resumes
        // behind each replacement, so the inserted text is not searched again.
        if (shown.size() < lastToken.size()) {
            for (auto at = message_.find(lastToken); at != std::string::npos;
                 at = message_.find(lastToken, at + shown.size())) {
                message_.replace(at, lastToken.size(), shown);
            }
        }
        // Returning false makes sax_parse stop and return false, which Check turns into the
        // exception.
        return false;
    }

    // Throws for input that would not parse or is nested too deep.
    static void Check(const std::string& text) {
        InputCheck check;
        if (!json::sax_parse(text, &check)) {
            throw ScriptError("bad JSON: " + check.message_);
        }
    }

  private:
    bool Open() {
        // Counts the objects and arrays open at the same time: the sixteenth level passes and the
        // seventeenth stops the parse. Neighbouring lists do not add up, because Close takes each
        // level off again.
        if (++depth_ > kMaxNesting) {
            message_ = "nested deeper than " + std::to_string(kMaxNesting) + " levels";
            return false;
        }
        return true;
    }
    bool Close() {
        --depth_;
        return true;
    }

    int depth_ = 0;
    std::string message_;
};

// None evaluates the hand and reports on it without asking the player anything.
enum class Ask { IsValidCard, ThrowCard, CpuCanClose, None };

// One step as written. An empty optional or a null card means the key was absent, so Execute keeps
// the earlier value; usedCards and playerPoints are plain because they start afresh at each step.
// setsDraw is separate from draw because an absent key and an explicit null differ: the first
// keeps a forced draw, the second ends it.
struct Step {
    std::optional<CardList> hand;
    CardList usedCards;
    std::optional<CardList> cardsTakenByPlayer;
    std::optional<int> totalPoints;
    int playerPoints = 0;
    bool setsDraw = false;
    std::optional<int> draw;
    std::optional<Ask> ask;
    Card* card = nullptr;
};

// The initial values are the defaults for keys the script leaves out. The card pointers inside
// steps belong to the ScriptReader, or to whoever called its TakeCards.
struct Script {
    int deck = 48;
    int jokers = 2;
    int level = 3;
    std::uint64_t seed = 1;
    int closeLimit = 5;
    int sixCards = 1;
    std::vector<Step> steps;
};

// The seeded source, or a forced result for the draws of one step.
class ScriptRandom final : public RandomSource {
  public:
    explicit ScriptRandom(std::uint64_t seed) : seeded_(seed) {}

    // A forced result is returned as written, whatever the bounds, and does not advance the seeded
    // sequence.
    int Range(int minInclusive, int maxExclusive) override {
        return forced ? *forced : seeded_.Range(minInclusive, maxExclusive);
    }

    // Stays in force over the following steps until Execute assigns it again; empty means the
    // seeded source answers.
    std::optional<int> forced;

  private:
    SeededRandom seeded_;
};

// Accepts only numbers the parser stored as integers, so 5.0 is refused although its value is
// whole. what names the key in the message.
int ReadInt(const json& value, const std::string& what) {
    if (!value.is_number_integer()) {
        throw ScriptError(what + " must be an integer");
    }
    const auto wide = value.get<std::int64_t>();
    if (wide < INT32_MIN || wide > INT32_MAX) {
        throw ScriptError(what + " is out of range");
    }
    return static_cast<int>(wide);
}

// Turns the parsed document into a Script and owns the cards its steps point to. Call Read first
// and TakeCards after it.
class ScriptReader {
  public:
    Script Read(const json& doc) {
        if (!doc.is_object()) {
            throw ScriptError("the input must be a JSON object");
        }
        Script script;
        // Reads the settings and rejects unknown keys, but only lets "steps" pass: its card ids
        // can be looked up only once the deck is known, and that depends on "deck" and "jokers",
        // wherever they stand in the input.
        for (const auto& [key, value] : doc.items()) {
            if (key == "deck") {
                script.deck = ReadInt(value, "\"deck\"");
            } else if (key == "jokers") {
                script.jokers = ReadInt(value, "\"jokers\"");
            } else if (key == "level") {
                script.level = ReadInt(value, "\"level\"");
            } else if (key == "seed") {
                // The parser stores non-negative integers as unsigned, so -1 and 1.0 both fail
                // here, while the upper half of the 64-bit range, which ReadInt could not deliver,
                // is accepted.
                if (!value.is_number_unsigned()) {
                    throw ScriptError("\"seed\" must be a non-negative integer");
                }
                script.seed = value.get<std::uint64_t>();
            } else if (key == "closeLimit") {
                script.closeLimit = ReadInt(value, "\"closeLimit\"");
            } else if (key == "sixCards") {
                script.sixCards = ReadInt(value, "\"sixCards\"");
            } else if (key != "steps") {
                throw ScriptError("unknown key \"" + Shortened(key) + "\"");
            }
        }
        if (script.level < static_cast<int>(SelectedAI::Basic) ||
            script.level > static_cast<int>(SelectedAI::Maestro)) {
            throw ScriptError("\"level\" must be 0 to 5");
        }
        // Deck size and joker scheme are checked before MakeCards builds anything from them.
        if (!DeckCatalog::IsValidDeckSize(script.deck)) {
            throw ScriptError("\"deck\" must be 40 or 48");
        }
        if (!DeckCatalog::IsValidJokerScheme(script.jokers)) {
            throw ScriptError("\"jokers\" must be 0, 1 or 2");
        }
        if (script.sixCards != 0 && script.sixCards != 1) {
            throw ScriptError("\"sixCards\" must be 0 or 1");
        }
        // The map borrows pointers to heap objects, so they remain valid when TakeCards later
        // moves the vector away.
        cards_ = DeckCatalog::MakeCards(script.deck, script.jokers);
        for (auto& card : cards_) {
            byId_[card->CardID] = card.get();
        }
        // The contains test is required: operator[] on a const document must not be used with a
        // missing key. Without "steps" the list stays empty and the run prints nothing.
        if (doc.contains("steps")) {
            const json& steps = doc["steps"];
            if (!steps.is_array()) {
                throw ScriptError("\"steps\" must be a list");
            }
            for (std::size_t i = 0; i < steps.size(); ++i) {
                // Messages count steps from 1, so index 0 is reported as "step 1".
                script.steps.push_back(ReadStep(steps[i], "step " + std::to_string(i + 1)));
            }
        }
        return script;
    }

    // Hands over ownership and leaves the reader without cards; the pointers in the Script then
    // depend on the returned vector.
    std::vector<std::unique_ptr<Card>> TakeCards() { return std::move(cards_); }

  private:
    // The same id gives the same object each time, so a card named both in the hand and in the
    // pile is one Card, and comparing pointers amounts to comparing ids.
    Card* Lookup(const json& value, const std::string& what) {
        if (!value.is_string()) {
            throw ScriptError(what + ": card ids must be texts");
        }
        const auto it = byId_.find(value.get<std::string>());
        if (it == byId_.end()) {
            throw ScriptError(what + ": unknown card id '" + Shortened(value.get<std::string>()) +
                              "'");
        }
        return it->second;
    }

    // Keeps the order of the script, which matters for the pile and the hand. Repeated ids are
    // accepted here; only "hand" refuses them, in ReadStep.
    CardList ReadCards(const json& value, const std::string& what) {
        if (!value.is_array()) {
            throw ScriptError(what + " must be a list of card ids");
        }
        CardList cards;
        for (const json& id : value) {
            cards.push_back(Lookup(id, what));
        }
        return cards;
    }

    Step ReadStep(const json& doc, const std::string& where) {
        if (!doc.is_object()) {
            throw ScriptError(where + " must be an object");
        }
        Step step;
        for (const auto& [key, value] : doc.items()) {
            const std::string what = where + " \"" + key + "\"";
            if (key == "hand") {
                CardList hand = ReadCards(value, what);
                // Runs before the size test, so nine entries with one id twice are reported as a
                // repeat, not as too many cards.
                std::unordered_set<const Card*> seen;
                for (const Card* card : hand) {
                    if (!seen.insert(card).second) {
                        throw ScriptError(what + ": repeated card id '" + card->CardID + "'");
                    }
                }
                if (hand.size() > kMaxHandCards) {
                    throw ScriptError(what + ": more than eight cards");
                }
                step.hand = std::move(hand);
            } else if (key == "usedCards") {
                step.usedCards = ReadCards(value, what);
            } else if (key == "cardsTakenByPlayer") {
                step.cardsTakenByPlayer = ReadCards(value, what);
            } else if (key == "totalPoints") {
                step.totalPoints = ReadInt(value, what);
            } else if (key == "playerPoints") {
                step.playerPoints = ReadInt(value, what);
            } else if (key == "draw") {
                // Set for null as well, which leaves draw empty and so lifts a forced result in
                // Execute.
                step.setsDraw = true;
                if (!value.is_null()) {
                    step.draw = ReadInt(value, what);
                }
            } else if (key == "ask") {
                step.ask = ReadAsk(value, what);
            } else if (key == "card") {
                step.card = Lookup(value, what);
            } else {
                throw ScriptError(where + ": unknown key \"" + Shortened(key) + "\"");
            }
        }
        return step;
    }

    static Ask ReadAsk(const json& value, const std::string& what) {
        // A value that is not a text is dumped so that the message can show it. No such dump
        // equals one of the four names, so 7 or null ends in the error below.
        const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
        if (text == "IsValidCard") {
            return Ask::IsValidCard;
        }
        if (text == "ThrowCard") {
            return Ask::ThrowCard;
        }
        if (text == "CpuCanClose") {
            return Ask::CpuCanClose;
        }
        if (text == "none") {
            return Ask::None;
        }
        throw ScriptError(what + ": unknown question " + Shortened(text));
    }

    std::vector<std::unique_ptr<Card>> cards_;
    std::unordered_map<std::string, Card*> byId_;
};

// The float's shortest decimal form, so 1/52 prints as 0.01923077.
double Shortest(float value) {
    // Writes the few digits that identify the float and reads them back as a double. Widening the
    // float directly would make the JSON output show the extra digits of its binary value.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    double shortest = value;
    std::from_chars(text, result.ptr, shortest);
    return shortest;
}

ordered_json Ids(const CardList& cards) {
    // Starts as an explicit array so that an empty list prints as [] and not as null; the lists in
    // Report do the same.
    ordered_json list = ordered_json::array();
    for (const Card* card : cards) {
        list.push_back(card->CardID);
    }
    return list;
}

// Describes the player as it stands after the question. The keys print in the order they are
// assigned here, because ordered_json keeps insertion order.
ordered_json Report(const ordered_json& answer, const CpuPlayer& cpu) {
    ordered_json line;
    line["answer"] = answer;
    line["turns"] = cpu.turns;
    line["veryHardBehavior"] = VeryHardAI::BehaviorName(cpu.veryHardAI.currentBehavior);
    line["extremeBehavior"] = ExtremeAI::BehaviorName(cpu.extremeAI.currentBehavior);
    // Wrapped in a string because a bare char would be printed as a number.
    line["colorSuit"] = std::string(1, cpu.extremeAI.colorSuit);
    ordered_json almost = ordered_json::array();
    for (const AlmostCombine& pair : cpu.almostCombineCardsList) {
        almost.push_back(
            {{"cardA", pair.cardA->CardID}, {"cardB", pair.cardB->CardID}, {"value", pair.value}});
    }
    line["almostCombineCardsList"] = std::move(almost);
    ordered_json triangles = ordered_json::array();
    for (const CardList& triangle : cpu.triangleCards) {
        triangles.push_back(Ids(triangle));
    }
    line["triangleCards"] = std::move(triangles);
    ordered_json cells = ordered_json::array();
    // Follows handPlayerAux, the hand as last evaluated, rather than handPlayer.
    for (const Card* card : cpu.handPlayerAux) {
        const CardInfo& cell = HandQueries::CellOf(cpu.cardInfo, card);
        cells.push_back({{"cardID", cell.cardID},
                         {"probability", Shortest(cell.probability)},
                         {"combType", cell.combType},
                         {"melds", cell.melds}});
    }
    line["cardInfo"] = std::move(cells);
    ordered_json zero = ordered_json::array();
    for (const auto& row : cpu.cardInfo) {
        for (const CardInfo& cell : row) {
            // The negated comparison also lists a cell whose probability is negative or not a
            // number.
            if (!(cell.probability > 0.0f)) {
                zero.push_back(cell.cardID);
            }
        }
    }
    line["zeroProbability"] = std::move(zero);
    return line;
}

// One player serves all steps and is not reset between them, so turns, behaviours and triangles
// build up as in a match. ask and card live outside the loop, which lets a step without those keys
// repeat the previous question or card.
void Execute(const Script& script, std::ostream& out) {
    ScriptRandom random(script.seed);
    CpuPlayer cpu(random);
    cpu.SetAIDifficulty(script.level);
    cpu.SetDeck(script.deck, script.jokers);
    cpu.CloseLimitNumber = script.closeLimit;
    cpu.SixCardsLimit = script.sixCards;
    Ask ask = Ask::None;
    Card* card = nullptr;
    for (const Step& step : script.steps) {
        if (step.hand) {
            cpu.handPlayer = *step.hand;
        }
        if (step.cardsTakenByPlayer) {
            cpu.cardsTakenByPlayer = *step.cardsTakenByPlayer;
        }
        if (step.totalPoints) {
            cpu.totalPoints = *step.totalPoints;
        }
        if (step.setsDraw) {
            random.forced = step.draw;
        }
        if (step.ask) {
            ask = *step.ask;
        }
        if (step.card != nullptr) {
            card = step.card;
        }
        // Comes after the step's values are applied and before the question, since the decisions
        // read the results of the last evaluation. It runs even when the hand has not changed.
        cpu.FindBestPlay();
        // Starts as null and stays so for Ask::None; a ThrowCard that picks nothing prints null
        // too.
        ordered_json answer;
        switch (ask) {
            case Ask::IsValidCard:
                // card is not null here, because CheckQuestions has already refused scripts that
                // would reach this point without one.
                answer = cpu.IsValidCard(card, step.usedCards);
                break;
            case Ask::ThrowCard: {
                // This loop does not move the chosen card to the pile; a later step that should
                // play on without it has to give the new hand.
                const Card* thrown = cpu.ThrowCard(step.usedCards, step.playerPoints);
                answer = thrown == nullptr ? ordered_json(nullptr) : ordered_json(thrown->CardID);
                break;
            }
            case Ask::CpuCanClose:
                answer = cpu.CpuCanClose();
                break;
            case Ask::None:
                break;
        }
        out << Report(answer, cpu).dump() << '\n';
    }
}

// IsValidCard needs a card, given at this step or an earlier one.
void CheckQuestions(const Script& script) {
    // Follows the same carry-over as Execute: the question lasts until another replaces it, and a
    // card, once given, remains. If step 1 asks ThrowCard and step 2 asks IsValidCard with no card
    // so far, step 2 is reported; a card first given in step 3 comes too late.
    bool asksCard = false;
    bool hasCard = false;
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        const Step& step = script.steps[i];
        if (step.ask) {
            asksCard = *step.ask == Ask::IsValidCard;
        }
        hasCard = hasCard || step.card != nullptr;
        if (asksCard && !hasCard) {
            throw ScriptError("step " + std::to_string(i + 1) +
                              ": \"IsValidCard\" needs a \"card\"");
        }
    }
}

}  // namespace

int CpuScript::Run(std::istream& in, std::ostream& out, std::ostream& err) {
    try {
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        // Goes first so that parse meets only text that is known to parse and stays within the
        // nesting bound.
        InputCheck::Check(text);
        const json doc = json::parse(text);
        ScriptReader reader;
        const Script script = reader.Read(doc);
        CheckQuestions(script);
        const auto cards = reader.TakeCards();  // the card objects outlive the run
        Execute(script, out);
        out.flush();
        return 0;
    } catch (const ScriptError& e) {
        std::string message = e.what();
        // Keys and ids from the script can contain line breaks through JSON escapes; blanks in
        // their place keep the message on one line.
        for (char& c : message) {
            if (c == '\n' || c == '\r') {
                c = ' ';
            }
        }
        err << "tolvena-cli cpu: " << message << '\n';
        return 2;
    }
}
