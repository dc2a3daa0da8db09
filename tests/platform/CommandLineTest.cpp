#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A reader with a value option --name, a flag --flag and no free arguments; `seen` records
// every handler call in order.
struct Reader {
    CommandLine line{"prog"};
    std::vector<std::string> seen;

    Reader() {
        line.AddVersion();
        line.AddValue("--name", [this](const std::string& v) -> std::string {
            seen.push_back("name=" + v);
            return v == "bad" ? "--name wants a good value" : "";
        });
        line.AddFlag("--flag", [this] { seen.push_back("flag"); });
    }

    CommandLine::Outcome Parse(std::vector<std::string> args) { return line.Parse(args); }
};

TEST(CommandLineTest, HandlersRunInTheGivenOrderOncePerOccurrence) {
    Reader r;
    ASSERT_EQ(r.Parse({"--name", "a", "--flag", "--name=b", "--name", "--flag", "--flag"}),
              CommandLine::Outcome::Run)
        << r.line.Error();
    // A value option takes the next word whatever it looks like; an empty inline value is a
    // value, not a request for the next word.
    EXPECT_EQ(r.seen,
              (std::vector<std::string>{"name=a", "flag", "name=b", "name=--flag", "flag"}));

    Reader empty;
    ASSERT_EQ(empty.Parse({"--name=", "--flag"}), CommandLine::Outcome::Run);
    EXPECT_EQ(empty.seen, (std::vector<std::string>{"name=", "flag"}));
}

TEST(CommandLineTest, MistakesGiveOneMessage) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=secret"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--"}, "unknown option '--'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--flag", "--name"}, "--name needs a value"},
        {{"--flag=1"}, "--flag takes no value"},
        {{"--name", "bad", "--name", "good"}, "--name wants a good value"},
    };
    for (const auto& c : cases) {
        Reader r;
        EXPECT_EQ(r.Parse(c.args), CommandLine::Outcome::Error) << c.args.front();
        EXPECT_EQ(r.line.Error(), c.error) << c.args.front();
    }
    // The first bad value stops the reading.
    Reader r;
    r.Parse({"--name", "bad", "--flag"});
    EXPECT_EQ(r.seen, std::vector<std::string>{"name=bad"});
}

TEST(CommandLineTest, HelpAndVersionWinOverMistakes) {
    const struct {
        std::vector<std::string> args;
        CommandLine::Outcome outcome;
    } cases[] = {
        {{"--help"}, CommandLine::Outcome::Help},
        {{"-h"}, CommandLine::Outcome::Help},
        {{"--name", "bad", "--bogus", "--help"}, CommandLine::Outcome::Help},
        {{"--version", "--help"}, CommandLine::Outcome::Help},
        {{"stray", "--version"}, CommandLine::Outcome::Version},
        // The value of --name, not a request for help.
        {{"--name", "--help"}, CommandLine::Outcome::Run},
    };
    for (const auto& c : cases) {
        Reader r;
        EXPECT_EQ(r.Parse(c.args), c.outcome) << c.args.front() << " " << r.line.Error();
        if (c.outcome != CommandLine::Outcome::Run) {
            EXPECT_TRUE(r.seen.empty());
        }
    }
    // Without AddVersion, --version is an unknown option.
    CommandLine plain("prog");
    EXPECT_EQ(plain.Parse({"--version"}), CommandLine::Outcome::Error);
    EXPECT_EQ(plain.Error(), "unknown option '--version'");
}

TEST(CommandLineTest, FreeArgumentsGoToTheirHandlerInOrder) {
    CommandLine line("prog");
    std::vector<std::string> words;
    line.AddValue("--name", [](const std::string&) { return std::string(); });
    line.AddArguments([&words](const std::string& w) {
        words.push_back(w);
        return w == "no" ? std::string("not that one") : std::string();
    });
    ASSERT_EQ(line.Parse({"a", "--name", "x", "b", "c"}), CommandLine::Outcome::Run);
    EXPECT_EQ(words, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(line.Parse({"a", "no"}), CommandLine::Outcome::Error);
    EXPECT_EQ(line.Error(), "not that one");
    // An unknown option among them is still a mistake.
    EXPECT_EQ(line.Parse({"a", "-q"}), CommandLine::Outcome::Error);
    EXPECT_EQ(line.Error(), "unknown option '-q'");
}

}  // namespace
