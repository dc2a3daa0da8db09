/*
 * Turns a program's argument list into calls of registered handlers. Options are registered first;
 * Parse then has Tokenize pair up names and values, lets CLI11 match them, and only afterwards
 * replays the matches in command-line order. No handler runs until the whole line has been matched
 * and checked for unknown options. The error text is shared state: Parse or Fail sets it and
 * Finish prints it while turning the outcome into an exit status.
 */
#include "platform/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include <CLI/CLI.hpp>

#include "TolvenaVersion.h"

// Defined here so that the header does not depend on CLI11. The app owns its options, so the raw
// pointers used as map keys stay valid as long as the parser lives.
struct CommandLine::Parser {
    CLI::App app;
    CLI::Option* help = nullptr;
    CLI::Option* version = nullptr;
    std::map<const CLI::Option*, ValueHandler> values;
    std::map<const CLI::Option*, std::function<void()>> flags;
};

CommandLine::CommandLine(std::string program)
    : program_(std::move(program)), parser_(std::make_unique<Parser>()) {
    CLI::App& app = parser_->app;
    app.name(program_);
    // Unknown options and stray arguments are reported in this program's own words.
    app.allow_extras();
    // Removes CLI11's built-in help flag, which would end the parse with an exception; the plain
    // flag added next is just counted and Parse looks at the count.
    app.set_help_flag();
    parser_->help = app.add_flag("-h,--help");
}

// Must stay in this file: destroying the unique_ptr needs the complete Parser type.
CommandLine::~CommandLine() = default;

// TakeAll keeps one result for each time the option is given; Parse relies on this to hand over
// repeated values by index.
void CommandLine::AddValue(const std::string& name, ValueHandler handler) {
    CLI::Option* option =
        parser_->app.add_option(name)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    parser_->values.emplace(option, std::move(handler));
}

void CommandLine::AddFlag(const std::string& name, std::function<void()> handler) {
    parser_->flags.emplace(parser_->app.add_flag(name), std::move(handler));
}

void CommandLine::AddArguments(ValueHandler handler) {
    arguments_ = std::move(handler);
}

void CommandLine::AddVersion() {
    parser_->version = parser_->app.add_flag("--version");
}

bool CommandLine::TakesValue(const std::string& name) const {
    const CLI::Option* option = parser_->app.get_option_no_throw(name);
    return option != nullptr && parser_->values.count(option) > 0;
}

// Known, but without a value handler. This covers help and version too, so "--help=1" is refused
// with "--help takes no value".
bool CommandLine::IsFlag(const std::string& name) const {
    return parser_->app.get_option_no_throw(name) != nullptr && !TakesValue(name);
}

// With a value option --port, both "--port=80" and "--port" "80" become the two tokens "--port"
// and "80", and "--port=" becomes "--port" and an empty string. An unknown "--foo=1" passes
// through whole, for Parse to report.
bool CommandLine::Tokenize(const std::vector<std::string>& args, std::vector<std::string>& tokens) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::size_t eq = arg.find('=');
        if (arg.starts_with("--") && eq != std::string::npos) {
            const std::string name = arg.substr(0, eq);
            if (TakesValue(name)) {
                tokens.push_back(name);
                tokens.push_back(arg.substr(eq + 1));
                continue;
            }
            if (IsFlag(name)) {
                error_ = name + " takes no value";
                return false;
            }
        } else if (TakesValue(arg) && i + 1 < args.size()) {
            // The value is taken without being looked at, so in "--name" "--a=b" the second
            // argument is not split at its '='. A value option at the very end has nothing to pair
            // with and goes on alone, which CLI11 reports as a mismatch.
            tokens.push_back(arg);
            tokens.push_back(args[++i]);
            continue;
        }
        tokens.push_back(arg);
    }
    return true;
}

CommandLine::Outcome CommandLine::Parse(const std::vector<std::string>& args) {
    error_.clear();
    std::vector<std::string> tokens;
    if (!Tokenize(args, tokens)) {
        return Outcome::Error;
    }
    CLI::App& app = parser_->app;
    // CLI11 keeps the parse order of earlier runs when it parses again.
    const std::size_t firstParsed = app.parse_order().size();
    // CLI11's vector overload of parse takes the arguments from the back, so they must be handed
    // over in reverse.
    std::vector<std::string> reversed(tokens.rbegin(), tokens.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ArgumentMismatch&) {
        // Only the last option can lack its value.
        error_ = tokens.back() + " needs a value";
        return Outcome::Error;
    } catch (const CLI::ParseError& e) {
        error_ = e.what();
        return Outcome::Error;
    }
    // Tested before the leftovers, so "--help --bogus" shows the usage instead of complaining
    // about --bogus.
    if (parser_->help->count() > 0) {
        return Outcome::Help;
    }
    if (parser_->version != nullptr && parser_->version->count() > 0) {
        return Outcome::Version;
    }

    // All leftovers are checked before the first handler runs, so an unknown option leaves the
    // caller's settings untouched. One that starts with '-' is refused even when plain arguments
    // are accepted.
    for (const std::string& extra : app.remaining()) {
        if (extra.starts_with("-")) {
            // Up to '=': what follows may be a mistyped secret.
            error_ = "unknown option '" + extra.substr(0, extra.find('=')) + "'";
            return Outcome::Error;
        }
        if (!arguments_) {
            error_ = "unexpected argument '" + extra + "'";
            return Outcome::Error;
        }
    }

    // Counts the results already handed over for each option. For "--a 1 --b 2 --a 3" the order is
    // a, b, a, so the handlers get 1, then 2, then 3 from index 1 of a's results.
    std::map<const CLI::Option*, std::size_t> used;
    const std::vector<CLI::Option*>& order = app.parse_order();
    for (auto it = order.begin() + static_cast<std::ptrdiff_t>(firstParsed); it != order.end();
         ++it) {
        const CLI::Option* option = *it;
        if (auto flag = parser_->flags.find(option); flag != parser_->flags.end()) {
            flag->second();
            continue;
        }
        auto value = parser_->values.find(option);
        if (value == parser_->values.end()) {
            continue;
        }
        error_ = value->second(option->results().at(used[option]++));
        if (!error_.empty()) {
            return Outcome::Error;
        }
    }
    // Plain arguments come after all options, so their handler sees every option applied wherever
    // it stood on the line.
    if (arguments_) {
        for (const std::string& extra : app.remaining()) {
            error_ = arguments_(extra);
            if (!error_.empty()) {
                return Outcome::Error;
            }
        }
    }
    return Outcome::Run;
}

CommandLine::Outcome CommandLine::Fail(std::string message) {
    error_ = std::move(message);
    return Outcome::Error;
}

std::optional<int> CommandLine::Finish(Outcome outcome, std::string_view usage) const {
    switch (outcome) {
        case Outcome::Help:
            std::fwrite(usage.data(), 1, usage.size(), stdout);
            return 0;
        case Outcome::Version:
            std::printf("%s %s\n", program_.c_str(), TOLVENA_VERSION);
            return 0;
        case Outcome::Error:
            return UsageError(program_, error_);
        case Outcome::Run:
            break;
    }
    return std::nullopt;
}

// The message is printed with an explicit length because a string_view need not end in a zero
// byte; the program name is copied to gain one.
int CommandLine::UsageError(std::string_view program, std::string_view message) {
    const std::string p(program);
    std::fprintf(stderr, "%s: %.*s (try '%s --help')\n", p.c_str(),
                 static_cast<int>(message.size()), message.data(), p.c_str());
    return 2;
}
