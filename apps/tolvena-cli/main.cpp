// tolvena-cli: tools around the game's rules. `tolvena-cli <command> ...`; see --help.
#include <cstdio>
#include <cstring>

#include "Commands.h"
#include "TolvenaVersion.h"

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
};

void PrintUsage(std::FILE* to) {
    std::fprintf(to, "usage: tolvena-cli <command> [options...]\n\ncommands:\n");
    for (const Command& command : kCommands) {
        std::fprintf(to, "  %-8s %s\n", command.name, command.summary);
    }
    std::fprintf(to,
                 "\n'tolvena-cli <command> --help' describes a command's options;\n"
                 "'tolvena-cli --version' shows the version.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    const char* name = argv[1];
    if (std::strcmp(name, "--help") == 0 || std::strcmp(name, "-h") == 0 ||
        std::strcmp(name, "help") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    if (std::strcmp(name, "--version") == 0) {
        std::printf("tolvena-cli %s\n", TOLVENA_VERSION);
        return 0;
    }
    for (const Command& command : kCommands) {
        if (std::strcmp(name, command.name) == 0) {
            return command.run(argc - 1, argv + 1);
        }
    }
    std::fprintf(stderr, "tolvena-cli: unknown command '%s' (try 'tolvena-cli --help')\n", name);
    return 2;
}
