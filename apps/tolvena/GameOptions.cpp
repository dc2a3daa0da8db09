/*
 * Turns the game's command line into a GameOptions value, or into an error text for the caller to
 * print. Parse registers one handler per option with a CommandLine; each handler checks its text
 * with the small parsers above it, writes into the result and returns an empty string, or returns
 * the message that explains the refusal. Rules that involve two options are checked after the
 * whole line has been read, so the order of the options does not matter. On an error the options
 * may be partly filled and should not be used.
 */
#include "GameOptions.h"

#include <charconv>

#include "platform/CommandLine.h"

namespace {

// Parses a whole decimal integer within [lo, hi].
bool ParseInt(std::string_view text, int lo, int hi, int& out) {
    // from_chars accepts no leading space or plus sign and ignores the locale. Empty text and
    // overflow come back as an error code, and the ptr check refuses trailing characters such as
    // "12a". out is written on success only, so a refused value leaves the default in place.
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < lo || value > hi) {
        return false;
    }
    out = value;
    return true;
}

// "WxH" with both sides in [minSide, maxSide].
bool ParseSize(std::string_view text, int& w, int& h) {
    constexpr int minSide = 200;
    constexpr int maxSide = 16384;
    // The split is at the first x of either case: "800X600" gives 800 and 600, while in
    // "800x600x2" the second part is "600x2" and ParseInt refuses it.
    auto x = text.find_first_of("xX");
    if (x == std::string_view::npos) {
        return false;
    }
    // The width is stored before the height is checked, so w may have changed even when this
    // returns false; callers must then treat both as unusable.
    return ParseInt(text.substr(0, x), minSide, maxSide, w) &&
           ParseInt(text.substr(x + 1), minSide, maxSide, h);
}

// A host name or IPv4 address: letters, digits, dots and hyphens, at most 253 of them.
bool IsHost(std::string_view text) {
    // A leading hyphen is refused so that a mistyped option is not taken for a host. This checks
    // the characters alone: whether the name exists, or the dots are well placed, is not looked
    // at.
    if (text.empty() || text.size() > 253 || text.front() == '-' || text.front() == '.') {
        return false;
    }
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// HOST or HOST:PORT.
std::string ParseServer(std::string_view v, GameOptions& o) {
    std::string_view host = v;
    std::optional<int> port;
    // The last colon separates the port, and a colon with nothing after it is an error. An IPv6
    // address does not pass: "::1" splits into host ":" and port 1, and IsHost then refuses the
    // host.
    if (auto colon = v.rfind(':'); colon != std::string_view::npos) {
        host = v.substr(0, colon);
        int p = 0;
        if (!ParseInt(v.substr(colon + 1), 1, 65535, p)) {
            return "--server wants a port from 1 to 65535 after the colon, not '" +
                   std::string(v.substr(colon + 1)) + "'";
        }
        port = p;
    }
    if (!IsHost(host)) {
        return "--server wants HOST or HOST:PORT with a host name or IPv4 address, not '" +
               std::string(v) + "'";
    }
    // Both fields are set together once everything has been checked. An absent port is stored as
    // empty too, so it replaces any earlier port and leaves the configured one in force.
    o.serverHost = host;
    o.serverPort = port;
    return "";
}

// FRAME:X,Y for --tap.
std::string ParseTap(std::string_view v, GameOptions& o) {
    // Filled locally and appended at the end, so a half-read tap never reaches the list.
    GameOptions::Tap tap;
    auto colon = v.find(':');
    auto comma = v.find(',');
    // The separator tests come first because the substr lengths below depend on them. "5:100,200"
    // has its colon at 1 and its comma at 5, which gives frame 5, x from the 3 characters between
    // them, and y 200. "5,1:2" is refused because the comma comes before the colon.
    if (colon == std::string_view::npos || comma == std::string_view::npos || comma < colon ||
        !ParseInt(v.substr(0, colon), 1, 1000000, tap.frame) ||
        !ParseInt(v.substr(colon + 1, comma - colon - 1), 0, 16384, tap.x) ||
        !ParseInt(v.substr(comma + 1), 0, 16384, tap.y)) {
        return "--tap wants FRAME:X,Y (frame from 1, window point from the top-left), not '" +
               std::string(v) + "'";
    }
    o.taps.push_back(tap);
    return "";
}

// A value that must not be empty.
CommandLine::ValueHandler NonEmpty(std::string& out, const char* error) {
    return [&out, error](const std::string& v) -> std::string {
        if (v.empty()) {
            return error;
        }
        out = v;
        return "";
    };
}

}  // namespace

GameOptions::Result GameOptions::Parse(const std::vector<std::string_view>& args) {
    Result result;
    // The handlers below capture this reference. They run inside line.Parse, while result is still
    // alive, and line itself does not outlive this function.
    GameOptions& o = result.options;
    // Needed because the deck options have usable defaults: from 48 cards and 2 jokers alone, one
    // cannot tell whether the player asked for them.
    bool deckGiven = false;
    CommandLine line("tolvena");
    line.AddVersion();
    line.AddValue("--scene", NonEmpty(o.scene, "--scene needs a scene name"));
    line.AddValue("--data-dir", NonEmpty(o.dataDir, "--data-dir needs a folder"));
    line.AddValue("--windowed", [&o](const std::string& v) -> std::string {
        if (!ParseSize(v, o.windowWidth, o.windowHeight)) {
            return "--windowed wants WIDTHxHEIGHT between 200 and 16384, e.g. 1136x640, not '" + v +
                   "'";
        }
        // Recorded separately since the given size may equal the default, yet must still conflict
        // with --fullscreen.
        o.windowSizeGiven = true;
        return "";
    });
    line.AddFlag("--fullscreen", [&o] { o.fullscreen = true; });
    line.AddValue("--screenshot", NonEmpty(o.screenshotFile, "--screenshot needs a file name"));
    line.AddValue("--frames", [&o](const std::string& v) -> std::string {
        if (!ParseInt(v, 1, 1000000, o.frames)) {
            return "--frames wants a whole number from 1 to 1000000, not '" + v + "'";
        }
        return "";
    });
    line.AddFlag("--deck-preview", [&o] { o.deckPreview = true; });
    line.AddValue("--deck", [&o, &deckGiven](const std::string& v) -> std::string {
        if (v != "40" && v != "48") {
            return "--deck wants 40 or 48, not '" + v + "'";
        }
        o.deckSize = v == "40" ? 40 : 48;
        deckGiven = true;
        return "";
    });
    line.AddValue("--jokers", [&o, &deckGiven](const std::string& v) -> std::string {
        // The length test refuses spellings that ParseInt takes as in range, such as "00" or "-0".
        if (!ParseInt(v, 0, 2, o.jokers) || v.size() != 1) {
            return "--jokers wants 0, 1 or 2, not '" + v + "'";
        }
        deckGiven = true;
        return "";
    });
    line.AddValue("--lang", [&o](const std::string& v) -> std::string {
        if (v != "es" && v != "en") {
            return "--lang wants es or en, not '" + v + "'";
        }
        o.lang = v;
        return "";
    });
    line.AddValue("--server", [&o](const std::string& v) { return ParseServer(v, o); });
    line.AddValue("--tap", [&o](const std::string& v) { return ParseTap(v, o); });

    // The views are copied into strings because CommandLine and its handlers work on std::string.
    switch (line.Parse(std::vector<std::string>(args.begin(), args.end()))) {
        case CommandLine::Outcome::Help:
            // Help and version return before the checks on combinations, so they are honoured even
            // beside options that exclude each other.
            o.help = true;
            return result;
        case CommandLine::Outcome::Version:
            o.version = true;
            return result;
        case CommandLine::Outcome::Error:
            result.error = line.Error();
            return result;
        case CommandLine::Outcome::Run:
            break;
    }
    // The first conflict found is the one reported; --deck 40 before or after --deck-preview
    // passes alike.
    if (o.fullscreen && o.windowSizeGiven) {
        result.error = "--windowed and --fullscreen exclude each other";
    } else if (deckGiven && !o.deckPreview) {
        result.error = "--deck and --jokers choose the deck of --deck-preview";
    }
    return result;
}

// The program name is put in twice, in the usage line and in the closing example. The defaults and
// ranges are plain text, so a change to GameOptions or to a handler must be repeated here.
std::string GameOptions::HelpText(std::string_view program) {
    std::string p(program);
    return "Usage: " + p +
           " [options]\n"
           "Tolvena, rummy with the Spanish deck, against the computer or online.\n"
           "\n"
           "  --scene NAME          first scene (default MainScene)\n"
           "  --data-dir DIR        folder for settings and a custom deck\n"
           "                        (default $XDG_DATA_HOME/tolvena or ~/.local/share/tolvena)\n"
           "  --lang es|en          play in Spanish or English; kept as the chosen language,\n"
           "                        as the menu's language buttons do\n"
           "  --server HOST[:PORT]  online game server for this run (default: the data\n"
           "                        folder's config.json, else 127.0.0.1:15500)\n"
           "  --tap FRAME:X,Y       click at window point X,Y (from the top-left) in frame\n"
           "                        FRAME, release in the next; may be repeated\n"
           "  --windowed WxH        window size in pixels (default 1136x640)\n"
           "  --fullscreen          start in full screen (F11 toggles it while playing)\n"
           "  --screenshot FILE     write the frame as PNG after --frames frames and quit\n"
           "  --frames N            run N frames and quit (default 1 with --screenshot)\n"
           "  --deck-preview        show every face of a deck and the back on the table\n"
           "  --deck 40|48          deck size for --deck-preview (default 48)\n"
           "  --jokers 0|1|2        jokers for --deck-preview: none, ace of oros, two extra\n"
           "                        (default 2)\n"
           "  --help                show this text\n"
           "  --version             show the version\n"
           "\n"
           "A custom deck: PNG files named like the faces (1O.png .. 12B.png, C.png,\n"
           "Back.png) in DIR/deck/Images/Cards/ replace the built-in pictures.\n"
           "Off-screen use: SDL_VIDEODRIVER=dummy " +
           p + " --screenshot shot.png --frames 60\n";
}
