// tolvena-cli eval: evaluates hands and prints each evaluation as one line of JSON.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "cards/Card.h"
#include "cards/Constants.h"
#include "cards/DeckCatalog.h"
#include "hand/HandReport.h"
#include "hand/Player.h"
#include "platform/CommandLine.h"

namespace {

// Evaluates hands of cards given by id, either one from the arguments or one per line of standard
// input, and writes a JSON line for each. ParseOptions keeps the raw texts in an EvalText and
// leaves views of them in EvalOptions, so the EvalText must live as long as the views are used.
// The Evaluator builds the deck once and then reuses one player and its card lists for each hand.
// SetLayoff has to come before the first EvaluateLine, because the hands are checked against the
// layoff cards. Output gathers in a string that Flush empties to stdout.
constexpr const char* kUsage =
    "usage: tolvena-cli eval [--deck 40|48] [--jokers 0|1|2] [--close-limit N] [--six-cards 0|1]\n"
    "                        [--layoff ID,ID,...] ID...\n"
    "       tolvena-cli eval [options] --batch < hands.txt\n"
    "\n"
    "Evaluates a hand of up to eight cards, given by card id in display order (e.g. 5O 12B 1J),\n"
    "and prints the evaluation as one line of JSON.\n"
    "\n"
    "  --deck 40|48        deck size (default 48)\n"
    "  --jokers 0|1|2      no joker, the ace of oros (1O) as joker, or the jokers 1J and 2J\n"
    "                      (default 2)\n"
    "  --close-limit N     highest deadwood that may knock (default 5)\n"
    "  --six-cards 0|1     whether a knock needs six melded cards (default 1)\n"
    "  --layoff ID,...     offer these opponent cards, in order, to the hand's best melds\n"
    "  --batch             read one hand per line of standard input (ids separated by blanks)\n"
    "                      and print one line per hand; a bad line prints {\"error\": ...}\n"
    "\n"
    "Exit status: 0 on success, 2 for a bad option, an unknown or repeated id or more than\n"
    "eight cards.\n";

// The message in Resolve and kUsage both spell this limit out as "eight", so they must change
// along with HANDSIZE.
constexpr std::size_t kMaxHandCards = Constants::HANDSIZE + 1;
constexpr std::size_t kFlushBytes = 1 << 20;

// withLayoff is kept apart from layoffIds because the option can be given without naming a card:
// "--layoff ," sets the flag and yields no ids.
struct EvalOptions {
    int deckSize = 48;
    int typeJoker = 2;
    int closeLimit = 5;
    int sixCards = 1;
    bool batch = false;
    bool withLayoff = false;
    std::vector<std::string_view> layoffIds;
    std::vector<std::string_view> handIds;
};

// The texts of the command line that EvalOptions' ids point into.
struct EvalText {
    std::string layoff;
    std::vector<std::string> hand;
};

// Same rule as for the other commands' numbers: the whole text must be an int. "5x" is refused,
// though `value` already holds 5 by then.
bool ParseInt(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Splits on any of `separators`, dropping empty pieces.
void Split(std::string_view text, std::string_view separators,
           std::vector<std::string_view>& pieces) {
    // Clearing first lets a caller pass the same vector for line after line. The pieces are views,
    // valid only while the characters behind `text` stay unchanged.
    pieces.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t stop = text.find_first_of(separators, start);
        const std::size_t end = stop == std::string_view::npos ? text.size() : stop;
        // With "5O,,12B" the pieces are "5O" at 0 and "12B" at 4; at 3 the separator comes at
        // once, end equals start and nothing is added. The last piece ends at the text's size, 7,
        // which makes start 8, so the loop test must be "less than" and not "not equal".
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
}

// Reads the options into `options`, whose ids are views of `text`.
CommandLine::Outcome ParseOptions(int argc, char** argv, CommandLine& line, EvalOptions& options,
                                  EvalText& text) {
    auto number = [](const std::string& value, const char* name, auto valid, const char* range,
                     int& out) -> std::string {
        // Parses into a local, so `out` changes only after both checks pass. "--deck 4x" is
        // reported without the range, while "--deck 44" is a number but not a valid size and is
        // reported with "(40 or 48)".
        int parsed = 0;
        if (!ParseInt(value, parsed)) {
            return "bad value '" + value + "' for " + name;
        }
        if (!valid(parsed)) {
            return "bad value '" + value + "' for " + name + " (" + range + ")";
        }
        out = parsed;
        return "";
    };
    line.AddValue("--deck", [&](const std::string& v) {
        return number(v, "--deck", DeckCatalog::IsValidDeckSize, "40 or 48", options.deckSize);
    });
    line.AddValue("--jokers", [&](const std::string& v) {
        return number(v, "--jokers", DeckCatalog::IsValidJokerScheme, "0, 1 or 2",
                      options.typeJoker);
    });
    line.AddValue("--close-limit", [&](const std::string& v) {
        return number(
            v, "--close-limit", [](int n) { return n >= 0; }, "0 or more", options.closeLimit);
    });
    line.AddValue("--six-cards", [&](const std::string& v) {
        return number(
            v, "--six-cards", [](int n) { return n == 0 || n == 1; }, "0 or 1", options.sixCards);
    });
    // Only stores the text. The ids cannot be looked up yet, since --deck and --jokers may still
    // follow and decide which cards exist. A second --layoff replaces the first.
    line.AddValue("--layoff", [&](const std::string& v) -> std::string {
        options.withLayoff = true;
        text.layoff = v;
        return "";
    });
    line.AddFlag("--batch", [&] { options.batch = true; });
    line.AddArguments([&](const std::string& id) -> std::string {
        text.hand.push_back(id);
        return "";
    });
    const CommandLine::Outcome outcome = line.Parse({argv + 1, argv + argc});
    if (outcome != CommandLine::Outcome::Run) {
        return outcome;
    }
    // A batch takes its hands from standard input, so ids among the arguments would have no place
    // in it.
    if (options.batch && !text.hand.empty()) {
        return line.Fail("give the hands either as ids or with --batch, not both");
    }
    if (!options.batch && text.hand.empty()) {
        return line.Fail("no cards given");
    }
    // Views are taken only now that parsing is over: a later push_back to text.hand could move its
    // strings and leave the views dangling.
    Split(text.layoff, ",", options.layoffIds);
    options.handIds.assign(text.hand.begin(), text.hand.end());
    return outcome;
}

// The deck's cards built once, the hands evaluated on one reused player.
class Evaluator {
  public:
    explicit Evaluator(const EvalOptions& options)
        : cards_(DeckCatalog::MakeCards(options.deckSize, options.typeJoker)),
          withLayoff_(options.withLayoff) {
        for (const auto& card : cards_) {
            // The map's keys are views that do not own their text, and its values are plain
            // pointers. The cards must therefore stay alive, with their ids unchanged, as long as
            // the map is used.
            byId_.emplace(card->CardID, card.get());
        }
        player_.CloseLimitNumber = options.closeLimit;
        player_.SixCardsLimit = options.sixCards;
    }

    // Resolves ids to cards; returns an error message, or "".
    std::string Resolve(const std::vector<std::string_view>& ids, std::size_t maxCards,
                        const CardList& exclude, CardList& cards) const {
        // On an error `cards` is left holding the ids resolved so far; the next call clears it. No
        // ids at all is not an error and gives an empty list.
        cards.clear();
        for (std::string_view id : ids) {
            auto it = byId_.find(id);
            if (it == byId_.end()) {
                return "unknown card id '" + std::string(id) + "'";
            }
            Card* card = it->second;
            // The cast gives both list elements one type, which the braced list needs to compile.
            // Cards are compared by address, so an id repeated within the hand and an id already
            // in `exclude` give the same message.
            for (const CardList* list : {static_cast<const CardList*>(&cards), &exclude}) {
                for (const Card* other : *list) {
                    if (other == card) {
                        return "repeated card id '" + std::string(id) + "'";
                    }
                }
            }
            cards.push_back(card);
        }
        // Checked after the loop so that the message can give the full count, such as 9. An
        // unknown or repeated id is thus reported ahead of a hand that is too long.
        if (cards.size() > maxCards) {
            return "more than eight cards (" + std::to_string(cards.size()) + ")";
        }
        return "";
    }

    // The whole deck is the limit here, and it cannot be exceeded: repeats are refused first, so
    // there are never more resolved cards than cards in the deck.
    std::string SetLayoff(const std::vector<std::string_view>& ids) {
        return Resolve(ids, cards_.size(), {}, layoff_);
    }

    // Evaluates the hand given by `ids` and appends its line (or an error line) to `out`.
    // Returns the error message, or "".
    std::string EvaluateLine(const std::vector<std::string_view>& ids, std::string& out) {
        // Passing layoff_ as the excluded list keeps a card from being in the hand and on offer
        // from the opponent at the same time.
        std::string error = Resolve(ids, kMaxHandCards, layoff_, hand_);
        if (!error.empty()) {
            // The message quotes the input, which may not be valid UTF-8.
            out += nlohmann::json{{"error", error}}.dump(-1, ' ', false,
                                                         nlohmann::json::error_handler_t::replace);
            out += '\n';
            return error;
        }
        // Only the hand is replaced from one evaluation to the next; the limits set in the
        // constructor stay on the player. FindBestPlay must run before Append, which reports from
        // the player.
        player_.handPlayer.assign(hand_.begin(), hand_.end());
        player_.FindBestPlay();
        report_.Append(out, player_, layoff_, withLayoff_);
        out += '\n';
        return "";
    }

  private:
    // Declared first and so destroyed last, after the map, the lists and the player that refer to
    // these cards.
    std::vector<std::unique_ptr<Card>> cards_;
    std::unordered_map<std::string_view, Card*> byId_;
    bool withLayoff_;
    CardList layoff_;
    CardList hand_;
    Player player_;
    HandReport report_;
};

void Flush(std::string& out) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "tolvena-cli eval: %s\n", message.c_str());
    return 2;
}

}  // namespace

int RunEvalCommand(int argc, char** argv) {
    EvalOptions options;
    EvalText text;
    CommandLine commandLine("tolvena-cli eval");
    if (auto status =
            commandLine.Finish(ParseOptions(argc, argv, commandLine, options, text), kUsage)) {
        return *status;
    }

    Evaluator evaluator(options);
    if (std::string error = evaluator.SetLayoff(options.layoffIds); !error.empty()) {
        return Fail("--layoff: " + error);
    }

    std::string out;
    if (!options.batch) {
        // On an error `out` already holds the JSON error line, but it is not flushed: a single
        // hand reports its error on stderr and returns 2.
        if (std::string error = evaluator.EvaluateLine(options.handIds, out); !error.empty()) {
            return Fail(error);
        }
        Flush(out);
        // fwrite may leave bytes in stdio's buffer, so the status waits for fflush and is 1 when
        // that fails.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    std::ios::sync_with_stdio(false);
    // The size is tested only after a whole line was added, so the buffer can pass 1048576 bytes
    // by up to one line. The extra 65536 bytes let that happen without a reallocation for lines up
    // to that length.
    out.reserve(kFlushBytes + (64 << 10));
    std::string line;
    std::vector<std::string_view> ids;
    while (std::getline(std::cin, line)) {
        // The carriage return is among the separators so that lines ending in CR LF do not leave
        // it stuck to the last id.
        Split(line, " \t\r", ids);
        // The returned message is ignored on purpose of the batch format: the error line is
        // already in `out`, the next hand is read, and bad hands do not change the exit status.
        evaluator.EvaluateLine(ids, out);
        if (out.size() >= kFlushBytes) {
            Flush(out);
        }
    }
    Flush(out);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
