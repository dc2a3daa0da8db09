// tolvena-cli cpu: questions one computer player through a script read on standard input.
#include <iostream>

#include "Commands.h"
#include "cpu/CpuScript.h"
#include "platform/CommandLine.h"

namespace {

// Hands standard input to CpuScript::Run, which does the questioning, writes to standard output
// and standard error, and supplies the exit status. The command line is dealt with first, so a
// call for help or a bad argument ends the command before any of the script is read.
constexpr const char* kUsage =
    "usage: tolvena-cli cpu < script.json\n"
    "\n"
    "Reads one JSON document and questions one computer player through its steps, so that\n"
    "what it keeps from turn to turn is exercised:\n"
    "  {\"deck\":48, \"jokers\":2, \"level\":3, \"seed\":1, \"closeLimit\":5, \"sixCards\":1,\n"
    "   \"steps\":[{\"hand\":[\"1O\",\"2O\",...], \"usedCards\":[...], \"ask\":\"ThrowCard\"}, "
    "...]}\n"
    "\n"
    "  deck 40|48 (default 48), jokers 0|1|2 (default 2), level 0 Basic .. 4 Extreme or\n"
    "  5 Maestro (default 3), seed of the Normal level's draw (default 1), closeLimit\n"
    "  (default 5), sixCards 0|1 (default 1).\n"
    "\n"
    "A step may set \"hand\" (ids in display order), \"usedCards\" (the discard pile, oldest\n"
    "first), \"cardsTakenByPlayer\", \"totalPoints\" (the computer's), \"playerPoints\", \"draw\"\n"
    "(forces the Normal level's draw; null lifts it) and \"ask\": \"IsValidCard\" (with \"card\",\n"
    "the top discard), \"ThrowCard\", \"CpuCanClose\" or \"none\". Left out, \"usedCards\" is\n"
    "empty and \"playerPoints\" 0; every other key keeps its value from the step before.\n"
    "\n"
    "Prints one JSON line per step: answer, turns, veryHardBehavior, extremeBehavior, colorSuit,\n"
    "almostCombineCardsList, triangleCards, cardInfo (the grid cell of each hand card, sorted by\n"
    "value) and zeroProbability (every cell that can no longer turn up).\n"
    "\n"
    "Exit status: 0 on success, 2 for bad JSON, an unknown key, id or question, or a bad value.\n";

}  // namespace

// Adds nothing of its own to the result: the status is either the one from Finish or the one from
// CpuScript::Run.
int RunCpuCommand(int argc, char** argv) {
    // No options but --help: the script comes on standard input.
    CommandLine line("tolvena-cli cpu");
    // No option or argument is registered on `line` before Parse, so there is nothing to copy out
    // afterwards.
    if (auto status = line.Finish(line.Parse({argv + 1, argv + argc}), kUsage)) {
        return *status;
    }
    // Must come before the first read from std::cin, since the effect of changing it after input
    // or output is left to the implementation. From here on C++ streams and stdio must not be
    // mixed on the same channel.
    std::ios::sync_with_stdio(false);
    return CpuScript::Run(std::cin, std::cout, std::cerr);
}
