/*
 * Renders one message from the server as a single JSON object in text form. The leading integer is
 * the tag; its name picks the list of fields to read, and a reader shared by every step walks the
 * bytes once from front to back. Nothing is looked up by position, so each read must match the
 * wire layout in type and order, or the values after it come out wrong. Control characters in
 * strings are escaped, which keeps the result on one line. Tokens and tickets are read but
 * replaced by a placeholder.
 */
#include "online/MessageJson.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "online/OnlineRecords.h"
#include "protocol/NetDataReader.h"
#include "protocol/NetworkTags.h"

namespace {

// Maps a tag to the name written in the JSON. The switch has no default, so a compiler that checks
// enum switches can warn when a new tag has no case here.
const char* TagName(NetworkTags tag) {
    switch (tag) {
        case NetworkTags::No_Player_Online:
            return "No_Player_Online";
        case NetworkTags::On_Player_Disconnected:
            return "On_Player_Disconnected";
        case NetworkTags::Welcome:
            return "Welcome";
        case NetworkTags::Player_Ready:
            return "Player_Ready";
        case NetworkTags::GameSetup:
            return "GameSetup";
        case NetworkTags::GetDeck:
            return "GetDeck";
        case NetworkTags::SetDeck:
            return "SetDeck";
        case NetworkTags::PlayCard:
            return "PlayCard";
        case NetworkTags::PickTableCard:
            return "PickTableCard";
        case NetworkTags::PickDeckCard:
            return "PickDeckCard";
        case NetworkTags::CloseGameCard:
            return "CloseGameCard";
        case NetworkTags::FinishCloseCardGame:
            return "FinishCloseCardGame";
        case NetworkTags::LayoffCard:
            return "LayoffCard";
        case NetworkTags::FinishLayoffCard:
            return "FinishLayoffCard";
        case NetworkTags::ShuffleDiscardedCards:
            return "ShuffleDiscardedCards";
        case NetworkTags::Close:
            return "Close";
        case NetworkTags::FinishClose:
            return "FinishClose";
        case NetworkTags::RoundEnd:
            return "RoundEnd";
        case NetworkTags::TimeExceeded:
            return "TimeExceeded";
        case NetworkTags::EndMatch:
            return "EndMatch";
        case NetworkTags::ErrorMatch:
            return "ErrorMatch";
        case NetworkTags::InfoServer:
            return "InfoServer";
        case NetworkTags::Hello:
            return "Hello";
        case NetworkTags::Refused:
            return "Refused";
        case NetworkTags::Resume:
            return "Resume";
        case NetworkTags::SeatView:
            return "SeatView";
        case NetworkTags::ResumeToken:
            return "ResumeToken";
        case NetworkTags::Rematch:
            return "Rematch";
        case NetworkTags::OpponentStatus:
            return "OpponentStatus";
        case NetworkTags::Identity:
            return "Identity";
        case NetworkTags::Leaderboard:
            return "Leaderboard";
        case NetworkTags::LastMatches:
            return "LastMatches";
        case NetworkTags::Redirect:
            return "Redirect";
        case NetworkTags::Ticket:
            return "Ticket";
    }
    // Reached by a value that matches no case; the caller then writes the bare number instead of a
    // name.
    return nullptr;
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below; the unsigned value keeps them out of it.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Appends the fields read from one message, in order.
class Fields {
  public:
    // Holds the reader by reference, so a nested Fields made for a list row goes on from where the
    // outer one stopped, and the outer one resumes after the row.
    explicit Fields(NetDataReader& reader) : reader_(reader) {}

    // Every field method reads as it is called and returns this object, so a chain of calls
    // consumes the message from left to right.
    Fields& Int(const char* name) { return Raw(name, std::to_string(reader_.GetInt())); }
    Fields& Bool(const char* name) { return Raw(name, reader_.GetBool() ? "true" : "false"); }
    Fields& Text(const char* name) { return Raw(name, Quoted(reader_.GetString())); }
    Fields& Texts(const char* name) {
        std::string list = "[";
        const std::vector<std::string> texts = reader_.GetStringArray();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // The separator goes before every element but the first: two texts a and b give ["a",
            // "b"], and an empty array gives [].
            list += (i == 0 ? "" : ", ") + Quoted(texts[i]);
        }
        return Raw(name, list + "]");
    }
    // A count, then that many objects whose fields `row` reads (at most `most` of them).
    template <class Row>
    Fields& List(const char* name, std::int32_t most, Row row) {
        const std::int32_t n = reader_.GetInt();
        std::string list = "[";
        // A zero or negative count gives an empty list, and `most` bounds the work whatever count
        // the message claims. A failed read ends the loop before the next row, but the row in
        // which it happened is still written.
        for (std::int32_t i = 0; i < std::min(n, most) && !reader_.Failed(); ++i) {
            Fields item(reader_);
            row(item);
            // Each row's text starts with the ", " that Raw puts before every field, and substr(2)
            // cuts it off: `, "name": "A", "rating": 5` becomes `{"name": "A", "rating": 5}`. A
            // row must therefore read at least one field, as substr throws on an empty string.
            list += (i == 0 ? "{" : ", {") + item.Json().substr(2) + "}";
        }
        return Raw(name, list + "]");
    }
    // A field read but not written out.
    Fields& Secret(const char* name) {
        // The string must still be consumed, or the fields after it would be read from its bytes.
        reader_.GetString();
        return Raw(name, "\"<hidden>\"");
    }
    const std::string& Json() const { return json_; }

  private:
    // The name is quoted here but the value is inserted as it stands, so callers pass finished
    // JSON. The leading separator lets the result follow the tag directly.
    Fields& Raw(const char* name, const std::string& value) {
        json_ += ", ";
        json_ += Quoted(name);
        json_ += ": ";
        json_ += value;
        return *this;
    }
    NetDataReader& reader_;
    std::string json_;
};

// Reads the fields of one tag; the order of the calls is the order on the wire. `p2` selects the
// protocol 2 layout where the two differ.
void Decode(NetworkTags tag, Fields& f, bool p2) {
    switch (tag) {
        case NetworkTags::Welcome:
            f.Text("serverName").Int("version");
            break;
        case NetworkTags::GameSetup:
            // Protocol 2 sends only this seat's hand, the first discard and the size of the stock,
            // where protocol 1 sends the whole deck. The layouts part right after youDeal, so the
            // wrong choice misreads the rest.
            if (p2) {
                f.Bool("youDeal").Texts("hand").Text("firstDiscard").Int("stockCount");
                f.Int("gameId").Text("opponentName").Int("round").Int("ownTotal");
                f.Int("opponentTotal").Text("commitment").Int("turnSeconds");
            } else {
                f.Bool("youDeal").Texts("deck").Int("gameId").Text("opponentName");
                f.Int("round").Int("ownTotal").Int("opponentTotal");
            }
            break;
        case NetworkTags::PlayCard:
        case NetworkTags::PickTableCard:
        case NetworkTags::PickDeckCard:
        case NetworkTags::LayoffCard:
            f.Text("card");
            break;
        case NetworkTags::ShuffleDiscardedCards:
            if (p2) {
                f.Text("faceUp").Int("stockCount");
            } else {
                f.Texts("stock");
            }
            break;
        case NetworkTags::Close:
            f.Int("closeType").Bool("youClosed").Text("closeCard").Texts("closerHand");
            // Here, as in RoundEnd and EndMatch, protocol 2 only adds a field at the end, so the
            // reads before it serve both protocols.
            if (p2) {
                f.Bool("cardLaid");
            }
            break;
        case NetworkTags::RoundEnd:
            f.Int("closeType").Bool("youClosed").Int("ownRoundPoints").Int("opponentRoundPoints");
            f.Int("ownTotal").Int("opponentTotal").Texts("opponentHand");
            if (p2) {
                f.Text("seed");
            }
            break;
        case NetworkTags::TimeExceeded:
            f.Int("gameId");
            break;
        case NetworkTags::EndMatch:
            f.Bool("youWin").Int("reason").Int("ownTotal").Int("opponentTotal");
            if (p2) {
                f.Int("code");
            }
            break;
        case NetworkTags::ErrorMatch:
            f.Int("code");
            break;
        case NetworkTags::InfoServer:
            f.Int("peers").Int("waiting").Int("matches").Text("serverName");
            break;
        case NetworkTags::Hello:
            f.Int("version").Text("serverName");
            break;
        case NetworkTags::Refused:
            f.Int("reason").Text("detail");
            break;
        case NetworkTags::Resume:
            f.Bool("resumed").Text("reason");
            break;
        case NetworkTags::SeatView:
            f.Int("gameId").Text("opponentName").Int("round").Bool("youDeal").Int("ownTotal");
            f.Int("opponentTotal").Text("commitment").Int("turnSeconds").Int("reshuffles");
            f.Texts("hand").Int("opponentHandCount").Texts("pile").Int("stockCount");
            f.Int("ownDiscards").Int("opponentDiscards").Bool("yourTurn").Int("clockMs");
            break;
        case NetworkTags::ResumeToken:
            f.Secret("token");
            break;
        case NetworkTags::Rematch:
            f.Int("state");
            break;
        case NetworkTags::OpponentStatus:
            f.Int("state").Int("graceMs");
            break;
        case NetworkTags::Identity:
            // The issued token is a secret: written as "<hidden>", empty or not.
            f.Secret("token").Int("rating").Int("deviation").Int("matches").Int("wins");
            break;
        case NetworkTags::Leaderboard:
            // The two integers after the rows come from the same reader, so they are read
            // correctly only once the rows have been consumed.
            f.List("players", OnlineRecords::kMaxLeaderboardRows, [](Fields& row) {
                row.Text("name").Int("rating").Int("deviation").Int("matches");
            });
            f.Int("yourPlace").Int("yourRating");
            break;
        case NetworkTags::LastMatches:
            f.List("matches", OnlineRecords::kMaxLastMatches, [](Fields& row) {
                row.Text("opponent").Bool("youWon").Int("ending").Int("ownTotal");
                row.Int("opponentTotal").Int("ratingAfter");
            });
            break;
        case NetworkTags::Redirect:
            f.Text("host").Int("port").Secret("ticket");
            break;
        case NetworkTags::Ticket:
            f.Bool("accepted").Int("reason").Text("detail");
            break;
        // Tags with a name but no case above, such as Player_Ready, are written as the tag alone.
        default:
            break;  // no fields
    }
}

}  // namespace

std::string MessageJson::Decode(std::span<const std::uint8_t> message, int protocol) {
    NetDataReader reader(message);
    const std::int32_t value = reader.GetInt();
    // Without a readable tag the layout is unknown, so nothing more is read.
    if (reader.Failed()) {
        return "{\"tag\": null, \"malformed\": true}";
    }
    // The range is checked before the cast, so only numbers within the tag count reach TagName.
    // Others are reported by number, as in {"tag": 999}.
    const char* name =
        value >= 0 && value < NetworkTagsCount ? TagName(static_cast<NetworkTags>(value)) : nullptr;
    if (name == nullptr) {
        return "{\"tag\": " + std::to_string(value) + "}";
    }
    // The call below needs its leading :: because inside this function the plain name Decode finds
    // MessageJson's own.
    Fields fields(reader);
    ::Decode(static_cast<NetworkTags>(value), fields, protocol >= 2);
    // The fields text is either empty or begins with ", ", so it joins on without a special case:
    // an ErrorMatch with code 3 gives {"tag": "ErrorMatch", "code": 3}.
    std::string json = "{\"tag\": " + Quoted(name) + fields.Json();
    // Checked only after all fields, so a message cut short still shows what was read, with the
    // flag last. Values from the failed read onwards are not the sender's. Bytes left over after
    // the last field are not reported.
    if (reader.Failed()) {
        json += ", \"malformed\": true";
    }
    return json + "}";
}
