#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The programs' command lines, read with CLI11: "--name value" and "--name=value", -h and
// --help, --version, and one style of error: "<program>: <message> (try '<program> --help')"
// on stderr, exit status 2.
class CommandLine {
  public:
    // Checks and keeps one value; returns an error message, or "" when the value is good.
    using ValueHandler = std::function<std::string(const std::string& value)>;

    // `program` names the program in messages, e.g. "tolvena-cli sim".
    explicit CommandLine(std::string program);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    void AddValue(const std::string& name, ValueHandler handler);
    void AddFlag(const std::string& name, std::function<void()> handler);
    // Arguments that are not options, in their order; without a handler they are errors.
    void AddArguments(ValueHandler handler);
    void AddVersion();

    enum class Outcome { Run, Help, Version, Error };

    // Reads the arguments after the program's name. Help and version win over every other
    // check; otherwise the handlers run in the order the options were given, a repeated option
    // once per time, and the first error stops the reading.
    Outcome Parse(const std::vector<std::string>& args);
    const std::string& Error() const { return error_; }
    // For the checks after Parse: sets the error and returns Outcome::Error.
    Outcome Fail(std::string message);

    // What the program does with an outcome: prints `usage` (Help) or the version and returns
    // 0, prints the error and returns 2, or returns nothing to go on (Run).
    std::optional<int> Finish(Outcome outcome, std::string_view usage) const;

    // Prints a command-line error in the shared style; returns the exit status 2.
    static int UsageError(std::string_view program, std::string_view message);

  private:
    struct Parser;

    // Splits "--name=value" of a known option in two and pairs each value option with its
    // value, so that an empty value stays a value; false on a flag given a value.
    bool Tokenize(const std::vector<std::string>& args, std::vector<std::string>& tokens);
    bool TakesValue(const std::string& name) const;
    bool IsFlag(const std::string& name) const;

    std::string program_;
    std::unique_ptr<Parser> parser_;
    ValueHandler arguments_;
    std::string error_;
};
