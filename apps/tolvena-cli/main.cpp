// tolvena-cli: tools around the game's rules. `tolvena-cli <command> ...`; see --help.
#include <cstdio>
#include <string>

#include "Commands.h"
#include "platform/CommandLine.h"

namespace {

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* summary;
};

// Add a command here and declare its entry point in Commands.h.
constexpr Command kCommands[] = {
    {"eval", RunEvalCommand, "evaluate hands of cards and print the evaluation as JSON"},
    {"cpu", RunCpuCommand, "question one computer player through a JSON script"},
    {"sim", RunSimCommand, "play whole matches between computer levels, headless"},
    {"bot", RunBotCommand, "headless online players against a game server"},
    {"ratings", RunRatingsCommand, "print the leaderboard of a server's record database"},
};

std::string Usage() {
    std::string text = "usage: tolvena-cli <command> [options...]\n\ncommands:\n";
    for (const Command& command : kCommands) {
        char line[128];
        std::snprintf(line, sizeof line, "  %-8s %s\n", command.name, command.summary);
        text += line;
    }
    return text +
           "\n'tolvena-cli <command> --help' describes a command's options;\n"
           "'tolvena-cli --version' shows the version.\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(Usage().c_str(), stderr);
        return 2;
    }
    for (const Command& command : kCommands) {
        if (std::string(argv[1]) == command.name) {
            return command.run(argc - 1, argv + 1);
        }
    }
    // Not a command: the first word is one of the program's own options, "help" or a mistake.
    // The words after it would belong to a command.
    CommandLine line("tolvena-cli");
    line.AddVersion();
    std::string word;
    line.AddArguments([&word](const std::string& w) {
        word = w;
        return std::string();
    });
    CommandLine::Outcome outcome = line.Parse({argv[1]});
    if (outcome == CommandLine::Outcome::Run) {
        outcome = word == "help" ? CommandLine::Outcome::Help
                                 : line.Fail("unknown command '" + word + "'");
    }
    return line.Finish(outcome, Usage()).value_or(0);
}
