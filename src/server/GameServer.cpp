/*
 * Takes messages from connected peers, pairs waiting players and referees their matches, with
 * MatchTable deciding which moves stand. A message passes the session's rate limiter in
 * OnNetworkReceive, is sorted by tag in Dispatch and reaches a handler that changes the table
 * first and relays the outcome through SendSeat afterwards. Sessions, queues and matches refer to
 * one another by peer and match number, so they have to be kept in step. Tick handles what no
 * message triggers, such as expired deadlines and repeated pairing. EndMatch destroys the Match
 * and Drop the Session, so a caller must not touch its reference once either may have run.
 */
#include "server/GameServer.h"

#include <sodium.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "protocol/NetDataReader.h"
#include "protocol/NetDataWriter.h"
#include "protocol/NetworkTags.h"
#include "protocol/PairingAddress.h"
#include "server/PlayerNameRule.h"

namespace {

// Reasons carried by a protocol-1 EndMatch.
constexpr std::int32_t kEndByPoints = 0;
constexpr std::int32_t kEndByTime = 1;
// Most versions a Hello may list.
constexpr std::int32_t kMaxHelloVersions = 16;
// 16 random bytes become 32 hex characters in the token the client receives.
constexpr std::size_t kTokenBytes = 16;

std::int32_t Tag(NetworkTags tag) {
    return static_cast<std::int32_t>(tag);
}

// Seats are ints so that 1 - seat gives the opponent; this cast is for indexing the arrays.
std::size_t At(int seat) {
    return static_cast<std::size_t>(seat);
}

NetDataWriter Message(NetworkTags tag) {
    NetDataWriter writer;
    writer.PutInt(Tag(tag));
    return writer;
}

std::string PeerText(NetPeerId peer) {
    return "peer " + std::to_string(peer);
}

std::string MatchText(std::int32_t id) {
    return "match " + std::to_string(id);
}

// The messages that play at a table (what a client without Hello sends first).
bool IsTableMessage(NetworkTags tag) {
    // Hello, Resume, Identity and InfoServer are not in the list, so sending one of them first
    // does not settle the session on protocol 1.
    switch (tag) {
        case NetworkTags::Player_Ready:
        case NetworkTags::PlayCard:
        case NetworkTags::PickTableCard:
        case NetworkTags::PickDeckCard:
        case NetworkTags::LayoffCard:
        case NetworkTags::FinishLayoffCard:
        case NetworkTags::ShuffleDiscardedCards:
        case NetworkTags::Close:
        case NetworkTags::FinishClose:
        case NetworkTags::RoundEnd:
        case NetworkTags::TimeExceeded:
        case NetworkTags::ErrorMatch:
            return true;
        default:
            return false;
    }
}

// Score turns the table's close type into a CloseKind by its number alone, so a change of order in
// either enum has to stop the build.
static_assert(
    static_cast<int>(CloseKind::Knock) == static_cast<int>(MatchTable::CloseType::knock) &&
    static_cast<int>(CloseKind::MenosDiez) == static_cast<int>(MatchTable::CloseType::menosdiez) &&
    static_cast<int>(CloseKind::RunColor) == static_cast<int>(MatchTable::CloseType::runcolor));

// A negative code means that no error number belongs to the violation: 3 gives "violation (error
// 3)", -1 gives plain "violation". The last return is reached by a value outside the enum.
std::string EndText(MatchEnd reason, std::int32_t code) {
    switch (reason) {
        case MatchEnd::Points:
            return "points";
        case MatchEnd::Time:
            return "time";
        case MatchEnd::Violation:
            return code < 0 ? "violation" : "violation (error " + std::to_string(code) + ")";
        case MatchEnd::Departure:
            return "departure";
        case MatchEnd::Concession:
            return "concession";
    }
    return "?";
}

// An unkeyed 32-byte hash, so the same token gives the same key each time. The maps of resumable
// seats are keyed by it, and the token itself goes to the client without being stored here.
std::array<std::uint8_t, 32> HashToken(const std::string& token) {
    std::array<std::uint8_t, 32> hash{};
    crypto_generichash(hash.data(), hash.size(),
                       reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                       0);
    return hash;
}

std::string NewToken() {
    std::array<unsigned char, kTokenBytes> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    // sodium_bin2hex also writes a terminating zero, hence 2 * 16 + 1 = 33 characters; the
    // returned string takes the first 32.
    std::array<char, kTokenBytes * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    // Wipes the raw bytes from the stack; unlike a plain memset, this call is not removed by the
    // optimiser.
    sodium_memzero(bytes.data(), bytes.size());
    return std::string(hex.data(), kTokenBytes * 2);
}

}  // namespace

GameServer::GameServer(NetworkHost& host, GameServerSettings settings, RandomSource& random,
                       NowFunction now)
    : host_(host), settings_(std::move(settings)), random_(random), now_(std::move(now)) {
    // sodium_init returns 1 when the library was already initialised, so a second server in the
    // same process passes; a negative value is the failure.
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium failed to initialise");
    }
    if (!settings_.decks) {
        settings_.decks = std::make_shared<DeckSource>();
    }
    AttachCrossPairing();
}

// The callbacks given to the records and to the cross-process pairing capture this object. They
// are detached here, so that neither calls into a destroyed server if it lives longer.
GameServer::~GameServer() {
    if (settings_.records) {
        settings_.records->DropAnswers();
    }
    if (settings_.crossPairing) {
        settings_.crossPairing->Attach({});
    }
}

// Sums the queues of all protocol versions. Players promised to a match of another process are
// counted too, since they keep their place in the queue.
int GameServer::WaitingCount() const {
    std::size_t waiting = 0;
    for (const auto& queue : queues_) {
        waiting += queue.size();
    }
    return static_cast<int>(waiting);
}

// With 30 s a turn, 500 ms of grace and 2000 ms extra, the deadline lies 32.5 s ahead. The extra
// is used for a new round, where dealing takes time before the first move.
GameServer::Clock::time_point GameServer::Deadline(int extraMilliseconds) const {
    return now_() + std::chrono::seconds(settings_.turnSeconds) +
           std::chrono::milliseconds(settings_.graceMilliseconds + extraMilliseconds);
}

// Starts a new clock for whoever the table says is to move, so the table must have passed the turn
// on before this is called. If that player is away, the full time is put aside in pausedLeft and
// does not start to run until the seat is taken again.
void GameServer::SetDeadline(Match& match, Clock::time_point deadline) {
    match.clock = deadline;
    match.pausedLeft.reset();
    if (match.table.CurrentPhase() == MatchTable::Phase::Playing &&
        match.seats[At(match.table.Turn())].Away()) {
        match.pausedLeft = std::max(Clock::duration::zero(), deadline - now_());
    }
    Reschedule(match);
}

// Finds the next moment at which Tick has to look at the match: the turn clock unless it is
// paused, or the earliest end of grace of an absent seat. With 20 s on the clock and 60 s of grace
// left, that is 20 s from now; with the clock paused, it is 60 s.
void GameServer::Reschedule(Match& match) {
    Clock::time_point next = match.pausedLeft ? Clock::time_point::max() : match.clock;
    for (const Seat& seat : match.seats) {
        if (seat.Away()) {
            next = std::min(next, seat.graceEnd);
        }
    }
    // The set is keyed by time and match id, so the old entry must be erased while match.deadline
    // still holds the old time. Otherwise a stale entry would stay behind and wake Tick for
    // nothing.
    deadlines_.erase({match.deadline, match.id});
    match.deadline = next;
    deadlines_.insert({next, match.id});
}

// Never negative: a clock that has run out but has not yet been handled by Tick reads as zero.
GameServer::Clock::duration GameServer::TurnLeft(const Match& match) const {
    if (match.pausedLeft) {
        return *match.pausedLeft;
    }
    return std::max(Clock::duration::zero(), match.clock - now_());
}

std::optional<GameServer::Clock::time_point> GameServer::NextDeadline() const {
    if (deadlines_.empty()) {
        return std::nullopt;
    }
    return deadlines_.begin()->first;
}

// The pointer is good only until the match ends, because the table lives inside the Match that
// EndMatch destroys.
const MatchTable* GameServer::FindTable(std::int32_t gameId) const {
    auto it = matches_.find(gameId);
    return it == matches_.end() ? nullptr : &it->second->table;
}

// 0 means no match; StartMatch hands out ids from 1 upwards.
std::int32_t GameServer::GameOf(NetPeerId peer) const {
    auto it = sessions_.find(peer);
    return it == sessions_.end() ? 0 : it->second.gameId;
}

// Null for a session that is in the lobby or queued, so a handler that gets a match knows that the
// session holds a seat in it.
GameServer::Match* GameServer::MatchOf(const Session& session) {
    if (session.state != Session::State::Playing) {
        return nullptr;
    }
    auto it = matches_.find(session.gameId);
    return it == matches_.end() ? nullptr : it->second.get();
}

void GameServer::Send(NetPeerId peer, const NetDataWriter& writer) {
    host_.Send(peer, writer.Data());
}

void GameServer::SendSeat(Match& match, int seat, const NetDataWriter& writer) {
    Seat& to = match.seats[At(seat)];
    // Outside the Playing phase, a protocol-2 message is also kept for replay, even while the seat
    // is connected, since it may drop later in the same close. The phase is read at this moment:
    // the table has to change before the message is sent, or the Close message itself would be
    // missing from the replay.
    if (match.version >= 2 && match.table.CurrentPhase() != MatchTable::Phase::Playing) {
        to.sinceClose.emplace_back(writer.Data().begin(), writer.Data().end());
    }
    if (!to.Away()) {
        Send(to.peer, writer);
    }
}

void GameServer::SendTag(NetPeerId peer, std::int32_t tag) {
    NetDataWriter writer;
    writer.PutInt(tag);
    Send(peer, writer);
}

void GameServer::SendError(NetPeerId peer, ServerError code) {
    NetDataWriter writer = Message(NetworkTags::ErrorMatch);
    writer.PutInt(static_cast<std::int32_t>(code));
    Send(peer, writer);
}

// State 0 tells the player that the opponent asks for a rematch; state 1 says that none is to be
// had.
void GameServer::SendRematch(NetPeerId peer, std::int32_t state) {
    NetDataWriter writer = Message(NetworkTags::Rematch);
    writer.PutInt(state);
    Send(peer, writer);
}

// --- Connections ------------------------------------------------------------------------------

void GameServer::OnPeerConnected(NetPeerId peer) {
    Session session;
    // The limiter belongs to the connection, so a reconnecting client starts with a full allowance
    // and no counted violations.
    session.limiter = RateLimiter(settings_.messagesPerSecond, settings_.messageBurst);
    sessions_[peer] = std::move(session);
    // Sent before a version is agreed, so clients of either protocol receive it.
    NetDataWriter welcome = Message(NetworkTags::Welcome);
    (void)welcome.PutString(settings_.serverName);
    welcome.PutInt(ProtocolVersion);
    Send(peer, welcome);
    Log::Debug("server: " + PeerText(peer) + " connected");
}

void GameServer::OnPeerDisconnected(NetPeerId peer, DisconnectReason reason) {
    Log::Debug("server: " + PeerText(peer) + " left (" + DisconnectReasonName(reason) + ")");
    Leave(peer, false);
}

// `dropped`: the server closed the connection for the peer's fault; otherwise the connection
// was lost or closed by the client, and a protocol-2 seat is held for the grace period.
void GameServer::Leave(NetPeerId peer, bool dropped) {
    auto it = sessions_.find(peer);
    // A peer may be reported as gone after Drop has already removed it; the second call then ends
    // here.
    if (it == sessions_.end()) {
        return;
    }
    // The match is settled while the session still exists, because Decide and EndMatch look the
    // session up.
    if (Match* match = MatchOf(it->second)) {
        const int seat = it->second.seat;
        // Protocol 1 has no way back into a match, so the opponent is told and the match ends at
        // once, without a recorded winner.
        if (match->version == 1) {
            SendTag(match->seats[At(1 - seat)].peer, Tag(NetworkTags::On_Player_Disconnected));
            Log::Info("server: " + MatchText(match->id) + " ends, " + PeerText(peer) + " left");
            EndMatch(match->id);
        } else if (dropped) {
            Decide(*match, seat, MatchEnd::Violation);
        } else {
            SeatAway(*match, seat);
        }
    }
    auto left = sessions_.find(peer);
    if (left == sessions_.end()) {
        return;
    }
    // Must follow Decide, which has just opened a rematch offer between both players. Closing it
    // here tells the opponent that the offer is gone.
    CloseRematch(peer, left->second);
    // Does nothing for a peer that was not waiting; the version picks the queue that JoinQueue
    // would have used.
    std::erase(queues_[At(left->second.version)], peer);
    sessions_.erase(left);
    if (settings_.crossPairing) {
        settings_.crossPairing->Forget(peer);
    }
    if (settings_.records) {
        settings_.records->Forget(peer);
    }
}

void GameServer::SeatAway(Match& match, int seat) {
    const Clock::time_point now = now_();
    Seat& away = match.seats[At(seat)];
    // The seat loses its peer here, and HandleResume brings it back simply by writing a new one.
    // From now on SendSeat sends nothing to it.
    away.peer = 0;
    away.graceEnd = now + std::chrono::seconds(settings_.graceSeconds);
    // The clock stops only when the absent player is the one to move; an opponent who is on turn
    // keeps playing against the clock. With 12 s left, 12 s are put aside. A remainder that is
    // already stored is kept, since match.clock no longer means anything then.
    if (match.table.CurrentPhase() == MatchTable::Phase::Playing && match.table.Turn() == seat &&
        !match.pausedLeft) {
        match.pausedLeft = std::max(Clock::duration::zero(), match.clock - now);
    }
    const Seat& other = match.seats[At(1 - seat)];
    if (!other.Away()) {
        // The opponent gets state 1 and the grace in milliseconds, 60 s being sent as 60000.
        // HandleResume sends 0 and 0 when the player returns.
        NetDataWriter status = Message(NetworkTags::OpponentStatus);
        status.PutInt(1);
        status.PutInt(settings_.graceSeconds * 1000);
        Send(other.peer, status);
    }
    // Comes last because it reads both graceEnd and pausedLeft, set above.
    Reschedule(match);
    Log::Info("server: " + MatchText(match.id) + ", seat " + std::to_string(seat) +
              " dropped; held for " + std::to_string(settings_.graceSeconds) + " s");
}

// Closes the connection and removes the session at once instead of waiting for the disconnect to
// be reported. Passing true to Leave makes a protocol-2 player lose the match rather than have the
// seat held. The caller's Session reference is dead afterwards, so callers return straight away.
void GameServer::Drop(NetPeerId peer, DisconnectReason reason) {
    Refusal(DisconnectReasonName(reason));
    Log::Info("server: dropping " + PeerText(peer) + " (" + DisconnectReasonName(reason) + ")");
    host_.Disconnect(peer, reason);
    Leave(peer, true);
}

// Counts bad messages over the life of the session; with a limit of 3, the first two are tolerated
// and the third drops the peer. The session may be gone on return, which is why every caller
// returns right after it.
void GameServer::Violation(NetPeerId peer, Session& session, const char* what) {
    Refusal("malformed");
    Log::Debug("server: " + PeerText(peer) + " sent " + what);
    if (++session.violations >= settings_.maxViolations) {
        Drop(peer, DisconnectReason::ProtocolViolation);
    }
}

// --- Messages ---------------------------------------------------------------------------------

void GameServer::OnNetworkReceive(NetPeerId peer, std::span<const std::uint8_t> message) {
    auto it = sessions_.find(peer);
    if (it == sessions_.end()) {
        return;
    }
    Session& session = it->second;
    // Read from the real clock and not from now_, so the relay latency in HandleTableMove is real
    // time even when the server runs on a supplied clock.
    received_ = Clock::now();
    // Checked before anything is parsed, so malformed messages use up the allowance as well.
    if (!session.limiter.Allow(now_())) {
        Drop(peer, DisconnectReason::Flooding);
        return;
    }
    // Every message starts with its tag as a 4-byte integer; anything shorter cannot be sorted.
    if (message.size() < 4) {
        Violation(peer, session, "a packet shorter than a tag");
        return;
    }
    NetDataReader reader(message);
    Dispatch(peer, session, reader);
}

// A session that plays without a Hello speaks protocol 1: served when offered, else told so
// and disconnected. False when the session is gone.
bool GameServer::AgreeProtocol1(NetPeerId peer, Session& session) {
    // 0 means not agreed yet. Once set, the version stays for the life of the session: a later
    // Hello counts as a violation.
    if (session.version != 0) {
        return true;
    }
    if (settings_.offerProtocol1) {
        session.version = 1;
        return true;
    }
    // The error must go out before Drop closes the connection, or the client would not learn why
    // it was turned away.
    SendError(peer, ServerError::UnsupportedVersion);
    Drop(peer, DisconnectReason::UnsupportedVersion);
    return false;
}

// Agrees on the highest version that both sides have. A client listing the first and the latest
// gets the latest; one listing just the first while protocol 1 is not offered leaves chosen at 0
// and is refused.
void GameServer::HandleHello(NetPeerId peer, Session& session, NetDataReader& reader) {
    if (session.version != 0) {
        Violation(peer, session, "a second Hello");
        return;
    }
    const std::int32_t count = reader.GetInt();
    // Bounds the loop below before the count is used; zero and negative counts are refused as
    // well.
    if (reader.Failed() || count < 1 || count > kMaxHelloVersions) {
        Violation(peer, session, "a malformed Hello");
        return;
    }
    std::int32_t chosen = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t version = reader.GetInt();
        const bool offered = version == ProtocolVersionLatest ||
                             (version == ProtocolVersionFirst && settings_.offerProtocol1);
        if (offered) {
            chosen = std::max(chosen, version);
        }
    }
    (void)reader.GetString();  // the program's name: informative only
    // One check covers the list and the name, so a message that breaks off in the middle never
    // settles a version.
    if (reader.Failed()) {
        Violation(peer, session, "a truncated Hello");
        return;
    }
    if (chosen == 0) {
        NetDataWriter refused = Message(NetworkTags::Refused);
        refused.PutInt(static_cast<std::int32_t>(RefusalReason::UnsupportedVersion));
        (void)refused.PutString("no protocol version in common");
        Send(peer, refused);
        Drop(peer, DisconnectReason::UnsupportedVersion);
        return;
    }
    session.version = chosen;
    NetDataWriter answer = Message(NetworkTags::Hello);
    answer.PutInt(chosen);
    (void)answer.PutString(settings_.serverName);
    Send(peer, answer);
}

// Sorts one message to its handler. Payloads are read before the match is checked, so a truncated
// move counts as a violation even when the match is over, while a well-formed late one is silently
// ignored. Handlers may destroy the match and sometimes the session, so each case returns without
// touching them again.
void GameServer::Dispatch(NetPeerId peer, Session& session, NetDataReader& reader) {
    const std::int32_t tag = reader.GetInt();
    // Comes before v2 is worked out, because this call may have just set the version to 1.
    if (IsTableMessage(static_cast<NetworkTags>(tag)) && !AgreeProtocol1(peer, session)) {
        return;
    }
    const bool v2 = session.version >= 2;
    Match* match = MatchOf(session);
    const int seat = session.seat;
    switch (static_cast<NetworkTags>(tag)) {
        case NetworkTags::Hello:
            HandleHello(peer, session, reader);
            return;
        case NetworkTags::Player_Ready: {
            const std::string name = reader.GetString();
            if (reader.Failed()) {
                Violation(peer, session, "a truncated Player_Ready");
                return;
            }
            HandlePlayerReady(peer, session, name);
            return;
        }
        case NetworkTags::PickDeckCard:
            // Protocol 2 does not read a card from the message. In protocol 1 the client names the
            // card it drew and the table checks the claim, so that case falls through to the
            // common path.
            if (v2) {
                // The server names the card: the top of its stock.
                if (match != nullptr) {
                    HandleTableMove(*match, seat, tag, match->table.StockTop());
                }
                return;
            }
            [[fallthrough]];
        case NetworkTags::PlayCard:
        case NetworkTags::PickTableCard:
        case NetworkTags::LayoffCard: {
            const std::string cardId = reader.GetString();
            if (reader.Failed()) {
                Violation(peer, session, "a truncated move");
                return;
            }
            if (match == nullptr) {
                return;  // a late move of a match that has ended
            }
            if (tag == Tag(NetworkTags::LayoffCard)) {
                HandleLayoff(*match, seat, cardId);
            } else {
                HandleTableMove(*match, seat, tag, cardId);
            }
            return;
        }
        // A protocol-1 client sends its own idea of the pile, to be compared by the table; for
        // protocol 2 the server passes in its own pile.
        case NetworkTags::ShuffleDiscardedCards: {
            if (v2) {
                if (match != nullptr) {
                    HandleReshuffle(*match, seat, match->table.PileIds());
                }
                return;
            }
            const std::vector<std::string> pile = reader.GetStringArray();
            if (reader.Failed()) {
                Violation(peer, session, "a truncated ShuffleDiscardedCards");
                return;
            }
            if (match != nullptr) {
                HandleReshuffle(*match, seat, pile);
            }
            return;
        }
        case NetworkTags::Close: {
            const std::int32_t closeType = reader.GetInt();
            if (reader.Failed()) {
                Violation(peer, session, "a truncated Close");
                return;
            }
            if (match != nullptr) {
                HandleClose(*match, seat, closeType);
            }
            return;
        }
        // This and FinishLayoffCard may arrive in either order; ScoreIfReady scores the round once
        // the table has what it needs. The match may have ended when it returns.
        case NetworkTags::FinishClose:
            if (match != nullptr) {
                match->table.FinishClose(seat);
                ScoreIfReady(*match);
            }
            return;
        case NetworkTags::FinishLayoffCard:
            if (match != nullptr) {
                match->table.FinishLayoff(seat);
                ScoreIfReady(*match);
            }
            return;
        // The next round starts once both players have acknowledged the result, and the deal
        // passes to the other seat. If one of them stays silent, Tick starts the round when the
        // deadline passes.
        case NetworkTags::RoundEnd:
            if (match != nullptr) {
                match->table.AcknowledgeRound(seat);
                if (match->table.BothAcknowledged()) {
                    StartRound(*match, 1 - match->table.Dealer());
                }
            }
            return;
        case NetworkTags::TimeExceeded: {
            const std::int32_t gameId = reader.GetInt();
            if (reader.Failed()) {
                Violation(peer, session, "a truncated TimeExceeded");
                return;
            }
            // The sender reports its own time as used up and so loses. The id keeps a late report
            // of an earlier match from ending the current one, and the phase check ignores a
            // report that crosses with a close.
            if (match != nullptr && gameId == match->id &&
                match->table.CurrentPhase() == MatchTable::Phase::Playing) {
                EndByTime(*match, seat);
            }
            return;
        }
        case NetworkTags::ErrorMatch:
            if (match == nullptr) {
                return;
            }
            // In protocol 2 a client that gives up loses the match. In protocol 1 both players get
            // the error and nobody wins.
            if (v2) {
                Decide(*match, seat, MatchEnd::Concession);
                return;
            }
            Log::Info("server: " + MatchText(match->id) + " abandoned, " + PeerText(peer) +
                      " is out of step");
            Abandon(*match, ServerError::OutOfStep);
            return;
        case NetworkTags::Resume: {
            const std::string token = reader.GetString();
            if (!v2 || reader.Failed()) {
                Violation(peer, session, "an unexpected Resume");
                return;
            }
            HandleResume(peer, session, token);
            return;
        }
        case NetworkTags::Rematch:
            if (!v2) {
                Violation(peer, session, "an unexpected Rematch");
                return;
            }
            HandleRematch(peer, session);
            return;
        case NetworkTags::Identity:
            HandleIdentity(peer, session, reader);
            return;
        case NetworkTags::Leaderboard:
        case NetworkTags::LastMatches:
            HandleRecordsQuery(peer, session, static_cast<NetworkTags>(tag));
            return;
        case NetworkTags::Ticket:
            HandleTicket(peer, session, reader);
            return;
        // Needs no agreed version, so a client can ask for the server's state without a Hello.
        case NetworkTags::InfoServer: {
            NetDataWriter info = Message(NetworkTags::InfoServer);
            info.PutInt(PeerCount());
            info.PutInt(WaitingCount());
            info.PutInt(MatchCount());
            (void)info.PutString(settings_.serverName);
            Send(peer, info);
            return;
        }
        default:
            Violation(peer, session, "an unexpected tag");
            return;
    }
}

// Without records the player joins the queue at once. With them the name has to be cleared first,
// and joining happens inside the callback, possibly much later.
void GameServer::HandlePlayerReady(NetPeerId peer, Session& session, const std::string& name) {
    if (!PlayerNameRule::IsValid(name)) {
        Refusal("invalid_name");
        SendError(peer, ServerError::InvalidName);
        return;
    }
    if (settings_.records) {
        // The name is the token's own or free: asked off the game thread.
        auto done = [this, peer, name](bool accepted) {
            // The peer may have left before the answer came. The session is therefore looked up
            // again by its number instead of being captured by reference.
            auto it = sessions_.find(peer);
            if (it == sessions_.end()) {
                return;
            }
            if (!accepted) {
                Refusal("name_taken");
                SendError(peer, ServerError::NameTaken);
                return;
            }
            JoinQueue(peer, it->second, name);
        };
        // An identified player claims the name for its identity; for one without an identity it is
        // only checked that the name is free, and nothing is claimed.
        if (settings_.records->IsIdentified(peer)) {
            settings_.records->ClaimName(peer, name, std::move(done));
        } else {
            settings_.records->CheckNameFree(name, std::move(done));
        }
        return;
    }
    JoinQueue(peer, session, name);
}

// Puts the player into the queue of its protocol version, after leaving any match it is still in,
// and tries to pair at once.
void GameServer::JoinQueue(NetPeerId peer, Session& session, const std::string& name) {
    if (Match* match = MatchOf(session)) {
        // Asking for a new match leaves the running one, as a departure.
        if (match->version == 1) {
            SendTag(match->seats[At(1 - session.seat)].peer,
                    Tag(NetworkTags::On_Player_Disconnected));
            Log::Info("server: " + MatchText(match->id) + " ends, " + PeerText(peer) +
                      " asked for a new match");
            EndMatch(match->id);
        } else {
            Decide(*match, session.seat, MatchEnd::Departure);
        }
    }
    // After Decide, because that call opens a rematch offer which the request for a new match now
    // turns down.
    CloseRematch(peer, session);
    session.name = name;
    // A player who asks again while waiting keeps its place and its waiting time; only the name
    // changes.
    if (session.state != Session::State::Queued) {
        session.state = Session::State::Queued;
        session.queuedAt = now_();
        queues_[At(session.version)].push_back(peer);
    }
    // Sent before TryPair, which may start a match immediately: the client gets this answer before
    // any GameSetup.
    SendTag(peer, Tag(NetworkTags::Player_Ready));
    TryPair();
}

// Lets the table judge a play or a draw, then passes it to the opponent. An empty result means the
// move was accepted and the table has changed; otherwise the match is over when Abandon returns.
void GameServer::HandleTableMove(Match& match, int seat, std::int32_t tag,
                                 const std::string& cardId) {
    MatchTable::Result result;
    if (tag == Tag(NetworkTags::PlayCard)) {
        result = match.table.PlayCard(seat, cardId);
    } else if (tag == Tag(NetworkTags::PickTableCard)) {
        result = match.table.PickTableCard(seat, cardId);
    } else {
        result = match.table.PickDeckCard(seat, cardId);
    }
    if (result) {
        Abandon(match, *result, seat);
        return;
    }
    NetDataWriter relay;
    relay.PutInt(tag);
    if (match.version >= 2 && tag == Tag(NetworkTags::PickDeckCard)) {
        // Only the drawer sees the card; the opponent learns that a card left the stock.
        NetDataWriter drawn;
        drawn.PutInt(tag);
        (void)drawn.PutString(cardId);
        SendSeat(match, seat, drawn);
        (void)relay.PutString("");
    } else {
        (void)relay.PutString(cardId);
    }
    // Goes to the opponent alone. The mover gets no echo, apart from the drawn card in protocol 2,
    // which its client could not know.
    SendSeat(match, 1 - seat, relay);
    if (settings_.metrics) {
        settings_.metrics->movesRelayed.Increment();
        settings_.metrics->relayLatency.Observe(
            std::chrono::duration<double>(Clock::now() - received_).count());
    }
    // Only playing a card passes the turn on and starts a new clock. Drawing leaves the clock
    // running, so draw and play share one turn's time.
    if (tag == Tag(NetworkTags::PlayCard)) {
        SetDeadline(match, Deadline(0));
    }
}

void GameServer::HandleReshuffle(Match& match, int seat, const std::vector<std::string>& pile) {
    std::vector<std::string> stock;
    // Counts the reshuffles of the round from 1 and is taken before the table performs this one:
    // with none so far, k is 1. Together with the round's seed it fixes the order asked of the
    // deck source, so two reshuffles of one round are told apart.
    const int k = match.table.Reshuffles() + 1;
    const MatchTable::PileShuffle shuffle = [this, &match, k](std::vector<std::string> ids) {
        return Decks().ReshuffleOrder(match.seed, k, std::move(ids));
    };
    if (MatchTable::Result result = match.table.Reshuffle(seat, pile, shuffle, stock)) {
        Abandon(match, *result, seat);
        return;
    }
    NetDataWriter writer = Message(NetworkTags::ShuffleDiscardedCards);
    // Protocol 2 learns the card left on the pile and the size of the stock, but not its order. A
    // protocol-1 client keeps the stock itself and needs the whole list.
    if (match.version >= 2) {
        (void)writer.PutString(match.table.PileIds().front());
        writer.PutInt(static_cast<std::int32_t>(stock.size()));
    } else {
        (void)writer.PutStringArray(stock);
    }
    for (int s = 0; s < 2; ++s) {
        SendSeat(match, s, writer);
    }
    // The player to move gets a full turn again after the reshuffle.
    SetDeadline(match, Deadline(0));
}

void GameServer::HandleClose(Match& match, int seat, std::int32_t closeType) {
    // Protocol 2: each seat's view as the table stands before the close, for a player who
    // comes back during the close.
    std::array<NetDataWriter, 2> views;
    // Built before table.Close changes the hands and the phase, but stored only when the close is
    // accepted. A refused close ends the match and leaves no replay behind.
    if (match.version >= 2) {
        views = {SeatView(match, 0), SeatView(match, 1)};
    }
    MatchTable::CloseInfo info;
    if (MatchTable::Result result = match.table.Close(seat, closeType, info)) {
        Abandon(match, *result, seat);
        return;
    }
    if (match.version >= 2) {
        for (int s = 0; s < 2; ++s) {
            Seat& to = match.seats[At(s)];
            const auto bytes = views[At(s)].Data();
            to.viewBeforeClose.assign(bytes.begin(), bytes.end());
            // Emptied before the Close messages below are sent, so the replay begins with them and
            // follows directly on the stored view.
            to.sinceClose.clear();
        }
    }
    for (int s = 0; s < 2; ++s) {
        const bool closer = info.closer == s;
        NetDataWriter writer = Message(NetworkTags::Close);
        writer.PutInt(static_cast<std::int32_t>(info.type));
        writer.PutBool(closer);
        if (match.version >= 2) {
            // The close card lies face down: only the closer sees it.
            (void)writer.PutString(closer ? info.closeCard : std::string());
            (void)writer.PutStringArray(info.closerHand);
            // Tells the opponent whether there is a close card at all, since the name above is
            // empty for them either way.
            writer.PutBool(!info.closeCard.empty());
        } else {
            (void)writer.PutString(info.closeCard);
            (void)writer.PutStringArray(info.closerHand);
        }
        SendSeat(match, s, writer);
    }
    // Limits the closing phase as well: if the players do not finish it in time, Tick finishes it
    // for both.
    SetDeadline(match, Deadline(0));
}

void GameServer::HandleLayoff(Match& match, int seat, const std::string& cardId) {
    if (MatchTable::Result result = match.table.Layoff(seat, cardId)) {
        Abandon(match, *result, seat);
        return;
    }
    NetDataWriter relay = Message(NetworkTags::LayoffCard);
    (void)relay.PutString(cardId);
    // Laying off adds to the closer's cards, so the closer is the one who has to hear of it. The
    // deadline set by the close is not extended, however many cards follow.
    SendSeat(match, match.table.Closer(), relay);
}

// Puts a new connection into the seat its token stands for, whether that seat is empty or still
// held by an older connection. The token's hash leads to a match id and a seat number. A match
// that is still running is tried first, then the replay of a finished one, and failing both the
// client is told no.
void GameServer::HandleResume(NetPeerId peer, Session& session, const std::string& token) {
    // A queued session is refused too: it would otherwise hold a seat while still standing in the
    // queue.
    if (session.state != Session::State::Lobby) {
        Violation(peer, session, "a Resume during a match");
        return;
    }
    auto found = tokens_.find(HashToken(token));
    Match* match = nullptr;
    if (found != tokens_.end()) {
        auto it = matches_.find(found->second.first);
        match = it == matches_.end() ? nullptr : it->second.get();
    }
    if (match == nullptr && ResumeFinished(peer, HashToken(token))) {
        return;
    }
    if (match == nullptr) {
        NetDataWriter answer = Message(NetworkTags::Resume);
        answer.PutBool(false);
        (void)answer.PutString("the match is over or the token is unknown");
        Send(peer, answer);
        return;
    }
    const int s = found->second.second;
    Seat& seat = match->seats[At(s)];
    if (seat.Away()) {
        // Restarts the clock with what was left: 12 s put aside become 12 s from now. If it is the
        // other, still absent player's turn, the pause stays in place.
        if (match->pausedLeft && match->table.Turn() == s) {
            match->clock = now_() + *match->pausedLeft;
            match->pausedLeft.reset();
        }
        const Seat& other = match->seats[At(1 - s)];
        if (!other.Away()) {
            NetDataWriter status = Message(NetworkTags::OpponentStatus);
            status.PutInt(0);
            status.PutInt(0);
            Send(other.peer, status);
        }
        Log::Info("server: " + MatchText(match->id) + ", seat " + std::to_string(s) + " is back");
    } else {
        // A new connection takes the seat over from the one still holding it.
        const NetPeerId old = seat.peer;
        // The old session is erased before its connection is closed. When the disconnect is
        // reported, Leave finds no session and cannot mark the seat, which by then belongs to the
        // new peer, as away.
        sessions_.erase(old);
        host_.Disconnect(old, DisconnectReason::Closed);
        Log::Info("server: " + MatchText(match->id) + ", seat " + std::to_string(s) +
                  " taken over by a new connection");
    }
    seat.peer = peer;
    session.state = Session::State::Playing;
    session.gameId = match->id;
    session.seat = s;
    session.name = seat.name;
    // The new connection may hold a rematch offer from an earlier match; the other player is told
    // that it is off.
    CloseRematch(peer, session);
    NetDataWriter answer = Message(NetworkTags::Resume);
    answer.PutBool(true);
    (void)answer.PutString("");
    Send(peer, answer);
    // During play a fresh view is enough, and its time left is right because the clock was
    // restarted above. During a close or after a round, the client gets the view from before the
    // close and then the stored messages in their order, and works its way to the present state.
    if (match->table.CurrentPhase() == MatchTable::Phase::Playing) {
        Send(peer, SeatView(*match, s));
    } else {
        host_.Send(peer, seat.viewBeforeClose);
        for (const auto& message : seat.sinceClose) {
            host_.Send(peer, message);
        }
    }
    // The seat is no longer away, so its end of grace must stop counting towards the match's
    // deadline.
    Reschedule(*match);
}

// The match ended after a close while the seat was away: the seat gets the view from before the
// close and everything since, up to EndMatch, and stays in the lobby.
bool GameServer::ResumeFinished(NetPeerId peer, const TokenHash& token) {
    auto it = finished_.find(token);
    if (it == finished_.end()) {
        return false;
    }
    NetDataWriter answer = Message(NetworkTags::Resume);
    answer.PutBool(true);
    (void)answer.PutString("");
    Send(peer, answer);
    // The same sequence as for a running match: the answer, the old view, then the messages. The
    // last of them is EndMatch, so the client finishes on the result.
    host_.Send(peer, it->second.view);
    for (const auto& message : it->second.replay) {
        host_.Send(peer, message);
    }
    // The replay can be fetched once; a second Resume with the same token is answered as unknown.
    finished_.erase(it);
    return true;
}

void GameServer::HandleRematch(NetPeerId peer, Session& session) {
    auto other = sessions_.find(session.rematchWith);
    // Both players must be in the lobby and name each other, and the time must not have run out.
    // If the opponent has left, joined another queue or started a new match, one of these fails.
    const bool open = session.state == Session::State::Lobby && session.rematchWith != 0 &&
                      now_() <= session.rematchUntil && other != sessions_.end() &&
                      other->second.state == Session::State::Lobby &&
                      other->second.rematchWith == peer;
    if (!open) {
        session.rematchWith = 0;
        SendRematch(peer, 1);
        return;
    }
    // The first request is noted and passed on to the opponent; the second one starts the match.
    // Asking twice only repeats the notice.
    session.rematchAsked = true;
    if (!other->second.rematchAsked) {
        SendRematch(other->first, 0);
        return;
    }
    const NetPeerId first = other->first;
    // Cleared before the match starts, so the used offer cannot start another one later.
    for (Session* s : {&session, &other->second}) {
        s->rematchWith = 0;
        s->rematchAsked = false;
    }
    // The player who asked first takes seat 0. The old match id is passed along so that the new
    // match gets a different one, and a late message carrying the old id cannot be taken for the
    // new match.
    StartMatch(first, peer, 2, session.lastGameId);
}

// --- Matches ----------------------------------------------------------------------------------

void GameServer::TryPair() {
    // Players promised to a match of another process sit out, in their places.
    std::deque<NetPeerId> promised;
    auto& latest = queues_[At(ProtocolVersionLatest)];
    if (settings_.crossPairing) {
        std::deque<NetPeerId> open;
        // Splits the queue, keeping the order within both parts, so PairQueues sees only players
        // who may be paired here.
        for (NetPeerId peer : latest) {
            (settings_.crossPairing->Free(peer) ? open : promised).push_back(peer);
        }
        latest.swap(open);
    }
    PairQueues();
    if (!promised.empty()) {
        latest.insert(latest.end(), promised.begin(), promised.end());
        // The promised players were appended at the end and must go back by waiting time. If A
        // joined first and is promised while B is left over, the queue reads B, A here and A, B
        // after the sort. Players with equal times keep their relative order.
        std::stable_sort(latest.begin(), latest.end(), [this](NetPeerId a, NetPeerId b) {
            return sessions_[a].queuedAt < sessions_[b].queuedAt;
        });
    }
}

// With records, the latest protocol's queue is paired by rating; the other queues, or all of them
// without records, are paired strictly in order of arrival.
void GameServer::PairQueues() {
    if (settings_.records) {
        auto& queue = queues_[At(ProtocolVersionLatest)];
        while (auto pair = RatedPair(queue)) {
            const NetPeerId first = queue[pair->first];
            const NetPeerId second = queue[pair->second];
            // RatedPair returns the smaller index first. Erasing the larger one first keeps the
            // smaller one valid; the other way round, the wrong player would be removed.
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(pair->second));
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(pair->first));
            StartMatch(first, second, ProtocolVersionLatest);
        }
    }
    for (auto& queue : queues_) {
        if (settings_.records && &queue == &queues_[At(ProtocolVersionLatest)]) {
            continue;
        }
        while (queue.size() >= 2) {
            const NetPeerId first = queue.front();
            queue.pop_front();
            const NetPeerId second = queue.front();
            queue.pop_front();
            // A queue holds players of a single version, so the first player's version is right
            // for both.
            StartMatch(first, second, sessions_[first].version);
        }
    }
}

// Creates the match, seats both players and deals the first round. The caller must already have
// taken them out of the queue, and both need a session. `first` becomes seat 0.
void GameServer::StartMatch(NetPeerId first, NetPeerId second, int version,
                            std::int32_t previousId) {
    std::int32_t id = random_.Range(1, INT_MAX);
    while (matches_.count(id) != 0 || id == previousId) {
        // Steps to the next id and wraps round: 5 becomes 6, and INT_MAX - 1 becomes 1. The result
        // is never 0, which stands for no match.
        id = id % (INT_MAX - 1) + 1;
    }
    auto match = std::make_unique<Match>();
    match->id = id;
    match->version = version;
    const std::array<NetPeerId, 2> peers = {first, second};
    for (int s = 0; s < 2; ++s) {
        Session& session = sessions_[peers[At(s)]];
        session.state = Session::State::Playing;
        session.gameId = id;
        session.seat = s;
        match->seats[At(s)].peer = peers[At(s)];
        match->seats[At(s)].name = session.name;
        // The players are noted at the start, so the result can still be recorded when one of them
        // has lost its connection by the end.
        if (settings_.records && version >= 2) {
            match->seats[At(s)].player = settings_.records->PlayerOf(peers[At(s)]);
        }
    }
    // The Match itself stays where it is when its unique_ptr moves into the map, so this reference
    // remains valid.
    Match& ref = *match;
    matches_[id] = std::move(match);
    Log::Info("server: " + MatchText(id) + " between " + PeerText(first) + " and " +
              PeerText(second) + " (protocol " + std::to_string(version) + ")");
    if (version >= 2) {
        for (int s = 0; s < 2; ++s) {
            const std::string token = NewToken();
            ref.seats[At(s)].token = HashToken(token);
            // Each seat has its own token, so a token gives back exactly the seat it was made for.
            // It is sent before the first GameSetup, and a client that drops during the deal can
            // already return.
            tokens_[ref.seats[At(s)].token] = {id, s};
            NetDataWriter writer = Message(NetworkTags::ResumeToken);
            (void)writer.PutString(token);
            Send(peers[At(s)], writer);
        }
    }
    // The first dealer is drawn at random, 0 or 1; later rounds alternate.
    StartRound(ref, random_.Range(0, 2));
}

// Every round has a seed of its own, from which the deal and the reshuffles are taken. The table
// is dealt before the setup messages are built, since they read the hands from it.
void GameServer::StartRound(Match& match, int dealer) {
    match.seed = Decks().NewSeed(random_);
    const std::vector<std::string> order = Decks().DealOrder(match.seed);
    match.table.StartRound(order, dealer);
    for (int s = 0; s < 2; ++s) {
        // The replay of the previous round's close is dropped. A player returning now gets the
        // table as it is, not the old result.
        match.seats[At(s)].viewBeforeClose.clear();
        match.seats[At(s)].sinceClose.clear();
        SendGameSetup(match, s, order);
    }
    // Adds the dealing time to the first turn of the round.
    SetDeadline(match, Deadline(settings_.dealMilliseconds));
}

// Protocol 1 sends the order of the whole deck and the client deals from it. Protocol 2 sends the
// seat's own hand, the first pile card and the size of the stock, so neither the opponent's hand
// nor the coming cards are revealed.
void GameServer::SendGameSetup(Match& match, int seat, const std::vector<std::string>& order) {
    NetDataWriter writer = Message(NetworkTags::GameSetup);
    writer.PutBool(match.table.Dealer() == seat);
    if (match.version >= 2) {
        (void)writer.PutStringArray(match.table.HandIds(seat));
        (void)writer.PutString(match.table.PileIds().front());
        writer.PutInt(match.table.StockCount());
    } else {
        (void)writer.PutStringArray(order);
    }
    writer.PutInt(match.id);
    (void)writer.PutString(match.seats[At(1 - seat)].name);
    writer.PutInt(match.table.RoundNumber());
    writer.PutInt(match.table.Total(seat));
    writer.PutInt(match.table.Total(1 - seat));
    if (match.version >= 2) {
        (void)writer.PutString(DeckSeed::ToHex(DeckSeed::Commitment(match.seed)));
        writer.PutInt(settings_.turnSeconds);
    }
    SendSeat(match, seat, writer);
}

// The whole table as one seat may see it, for a protocol-2 client that has to rebuild its state.
// Opponent's hand and stock appear as counts only. Own values come before the opponent's, and the
// order of the fields is the message format, so it cannot be changed on one side alone.
NetDataWriter GameServer::SeatView(const Match& match, int seat) const {
    const MatchTable& table = match.table;
    NetDataWriter view = Message(NetworkTags::SeatView);
    view.PutInt(match.id);
    (void)view.PutString(match.seats[At(1 - seat)].name);
    view.PutInt(table.RoundNumber());
    view.PutBool(table.Dealer() == seat);
    view.PutInt(table.Total(seat));
    view.PutInt(table.Total(1 - seat));
    (void)view.PutString(DeckSeed::ToHex(DeckSeed::Commitment(match.seed)));
    view.PutInt(settings_.turnSeconds);
    view.PutInt(table.Reshuffles());
    (void)view.PutStringArray(table.HandIds(seat));
    view.PutInt(table.HandCount(1 - seat));
    (void)view.PutStringArray(table.PileIds());
    view.PutInt(table.StockCount());
    view.PutInt(table.Throws(seat));
    view.PutInt(table.Throws(1 - seat));
    view.PutBool(table.Turn() == seat);
    view.PutInt(static_cast<std::int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(TurnLeft(match)).count()));
    return view;
}

// The match may have been destroyed when this returns, if the round decided it.
void GameServer::ScoreIfReady(Match& match) {
    if (match.table.ReadyToScore()) {
        Score(match);
    }
}

// Counts the round, tells both players and then either waits for their acknowledgement or ends the
// match. Each player gets its own numbers first: with totals of 40 and 25, seat 0 reads 40, 25 and
// seat 1 reads 25, 40.
void GameServer::Score(Match& match) {
    const MatchTable::RoundResult result = match.table.ScoreRound();
    // Noted before the match can be decided below, because RecordResult copies this list into the
    // lasting record.
    match.rounds.push_back({result.roundPoints, static_cast<CloseKind>(result.type), result.closer,
                            DeckSeed::ToHex(DeckSeed::Commitment(match.seed))});
    for (int s = 0; s < 2; ++s) {
        const auto me = At(s);
        const auto other = At(1 - s);
        NetDataWriter finish = Message(NetworkTags::FinishLayoffCard);
        SendSeat(match, s, finish);
        NetDataWriter round = Message(NetworkTags::RoundEnd);
        round.PutInt(static_cast<std::int32_t>(result.type));
        round.PutBool(result.closer == s);
        round.PutInt(result.roundPoints[me]);
        round.PutInt(result.roundPoints[other]);
        round.PutInt(result.totals[me]);
        round.PutInt(result.totals[other]);
        (void)round.PutStringArray(result.hands[other]);
        // The seed gives away the whole deck, so it is not sent before the round has been scored.
        if (match.version >= 2) {
            (void)round.PutString(DeckSeed::ToHex(match.seed));
        }
        SendSeat(match, s, round);
        if (result.winner && match.version == 1) {
            NetDataWriter end = Message(NetworkTags::EndMatch);
            end.PutBool(*result.winner == s);
            end.PutInt(kEndByPoints);
            end.PutInt(result.totals[me]);
            end.PutInt(result.totals[other]);
            SendSeat(match, s, end);
        }
    }
    if (!result.winner) {
        // Time for both to acknowledge the result. When it runs out, Tick deals the next round
        // without waiting any longer.
        SetDeadline(match, now_() + std::chrono::seconds(settings_.turnSeconds));
    } else if (match.version >= 2) {
        // Decide takes the loser, hence 1 minus the winner; it also sends the protocol-2 EndMatch,
        // which the loop above leaves out.
        Decide(match, 1 - *result.winner, MatchEnd::Points);
    } else {
        Log::Info("server: " + MatchText(match.id) + " won on points");
        EndMatch(match.id);
    }
}

void GameServer::EndByTime(Match& match, int loser) {
    if (match.version >= 2) {
        Decide(match, loser, MatchEnd::Time);
        return;
    }
    // The two protocol-1 players get different messages: the winner hears that the opponent's time
    // is up, the loser gets an EndMatch with its own total first.
    const NetPeerId loserPeer = match.seats[At(loser)].peer;
    const NetPeerId winnerPeer = match.seats[At(1 - loser)].peer;
    NetDataWriter exceeded = Message(NetworkTags::TimeExceeded);
    exceeded.PutInt(match.id);
    Send(winnerPeer, exceeded);
    NetDataWriter end = Message(NetworkTags::EndMatch);
    end.PutBool(false);
    end.PutInt(kEndByTime);
    end.PutInt(match.table.Total(loser));
    end.PutInt(match.table.Total(1 - loser));
    Send(loserPeer, end);
    Log::Info("server: " + MatchText(match.id) + " ends, " + PeerText(loserPeer) +
              " ran out of time");
    EndMatch(match.id);
}

// For an illegal move by a known player. In protocol 2 the mover loses and the error code travels
// in EndMatch; in protocol 1 the match is called off without a winner.
void GameServer::Abandon(Match& match, ServerError code, int mover) {
    Refusal("illegal_move");
    if (match.version >= 2) {
        Decide(match, mover, MatchEnd::Violation, static_cast<std::int32_t>(code));
        return;
    }
    Abandon(match, code);
}

// Reached by protocol-1 matches only, where both seats still have a connected peer to receive the
// error. Nothing is recorded.
void GameServer::Abandon(Match& match, ServerError code) {
    Log::Info("server: " + MatchText(match.id) + " abandoned with error " +
              std::to_string(static_cast<int>(code)));
    for (const Seat& seat : match.seats) {
        SendError(seat.peer, code);
    }
    EndMatch(match.id);
}

// The common end of a protocol-2 match, whatever the reason. EndMatch messages go first, so that
// an absent seat in a close has the result in its replay. The record and the rematch offer both
// read the match and therefore come before the final call, which destroys it.
void GameServer::Decide(Match& match, int loser, MatchEnd reason, std::int32_t code) {
    for (int s = 0; s < 2; ++s) {
        NetDataWriter end = Message(NetworkTags::EndMatch);
        end.PutBool(s != loser);
        end.PutInt(static_cast<std::int32_t>(reason));
        end.PutInt(match.table.Total(s));
        end.PutInt(match.table.Total(1 - s));
        end.PutInt(code);
        SendSeat(match, s, end);
    }
    Log::Info("server: " + MatchText(match.id) + " decided by " + EndText(reason, code) +
              " against seat " + std::to_string(loser) + " (" +
              std::to_string(match.table.Total(0)) + " : " + std::to_string(match.table.Total(1)) +
              ")");
    RecordResult(match, loser, reason);
    OpenRematch(match);
    EndMatch(match.id);
}

void GameServer::OpenRematch(Match& match) {
    const Clock::time_point until = now_() + std::chrono::seconds(settings_.rematchSeconds);
    for (int s = 0; s < 2; ++s) {
        auto session = sessions_.find(match.seats[At(s)].peer);
        // An absent player gets no offer. The one who stayed is then given 0 as its partner, which
        // HandleRematch answers with state 1.
        if (match.seats[At(s)].Away() || session == sessions_.end()) {
            continue;
        }
        session->second.rematchWith = match.seats[At(1 - s)].peer;
        session->second.lastGameId = match.id;
        session->second.rematchUntil = until;
        session->second.rematchAsked = false;
    }
}

// The player no longer wants a rematch (it asked for a new match, or left).
void GameServer::CloseRematch(NetPeerId peer, Session& session) {
    if (session.rematchWith == 0) {
        return;
    }
    auto other = sessions_.find(session.rematchWith);
    // Cleared before the other player is told, so the offer cannot be closed twice.
    session.rematchWith = 0;
    session.rematchAsked = false;
    // The other player hears of it only if its own offer still points here and has not run out;
    // otherwise there is nothing to take back.
    if (other != sessions_.end() && other->second.rematchWith == peer &&
        now_() <= other->second.rematchUntil) {
        other->second.rematchWith = 0;
        other->second.rematchAsked = false;
        SendRematch(other->first, 1);
    }
}

// Removes the match together with its deadline and tokens, and sends the connected players back to
// the lobby. An unknown id does nothing. The id is passed by value, so a caller may hand over
// match.id although the match is destroyed inside.
void GameServer::EndMatch(std::int32_t gameId) {
    auto it = matches_.find(gameId);
    if (it == matches_.end()) {
        return;
    }
    deadlines_.erase({it->second->deadline, gameId});
    for (Seat& seat : it->second->seats) {
        if (it->second->version >= 2) {
            tokens_.erase(seat.token);
            // Keeps the replay for a player who left during or after a close, until its grace
            // ends. If no close had happened in the round, the view is empty, nothing is kept and
            // the token dies with the match.
            if (seat.Away() && !seat.viewBeforeClose.empty()) {
                finished_[seat.token] = {seat.graceEnd, std::move(seat.viewBeforeClose),
                                         std::move(seat.sinceClose)};
                finishedOrder_.emplace_back(seat.graceEnd, seat.token);
            }
        }
        auto session = sessions_.find(seat.peer);
        // The id is compared so that a session that is no longer part of this match is left as it
        // is.
        if (!seat.Away() && session != sessions_.end() && session->second.gameId == gameId) {
            session->second.state = Session::State::Lobby;
            session->second.gameId = 0;
        }
    }
    matches_.erase(it);
}

// Database answers and cross-process promises are taken in first, because they change who can be
// paired. Pairing follows, then everything whose time has come.
void GameServer::Tick() {
    if (settings_.records) {
        settings_.records->Poll();
    }
    if (settings_.crossPairing) {
        settings_.crossPairing->Update(
            queues_[At(ProtocolVersionLatest)],
            [this](NetPeerId peer) { return sessions_[peer].queuedAt; }, now_());
    }
    // Pairing can become possible without a new arrival: a rated player has waited long enough, or
    // one on the shared list is free again.
    if (settings_.records || settings_.crossPairing) {
        TryPair();
    }
    const Clock::time_point now = now_();
    while (!finishedOrder_.empty() && finishedOrder_.front().first <= now) {
        auto it = finished_.find(finishedOrder_.front().second);
        // ResumeFinished may have handed the replay out already; its entry in the order list is
        // then simply dropped.
        if (it != finished_.end() && it->second.until <= now) {
            finished_.erase(it);
        }
        finishedOrder_.pop_front();
    }
    // The set is sorted by time, so the loop stops at the first entry that is not due. The first
    // entry is read afresh on each pass, since the calls below add and remove entries.
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
        const std::int32_t id = deadlines_.begin()->second;
        auto it = matches_.find(id);
        if (it == matches_.end()) {
            deadlines_.erase(deadlines_.begin());
            continue;
        }
        Match& match = *it->second;
        const Clock::time_point due = match.deadline;
        int gone = -1;  // the seat whose grace ran out first
        for (int s = 0; s < 2; ++s) {
            const Seat& seat = match.seats[At(s)];
            // If both players are away and both times have run out, the one whose grace ended
            // earlier loses. With equal times it is seat 0, as the comparison is strict.
            if (seat.Away() && seat.graceEnd <= now &&
                (gone < 0 || seat.graceEnd < match.seats[At(gone)].graceEnd)) {
                gone = s;
            }
        }
        // Decided before the phase is looked at: an absence that has run out ends the match even
        // during a close or between rounds.
        if (gone >= 0) {
            Decide(match, gone, MatchEnd::Departure);
            continue;
        }
        switch (match.table.CurrentPhase()) {
            case MatchTable::Phase::Playing:
                EndByTime(match, match.table.Turn());
                break;
            case MatchTable::Phase::Closing:
                // Declares the close and the laying off finished on behalf of both players, then
                // scores the cards as they lie.
                match.table.FinishClose(match.table.Closer());
                match.table.FinishLayoff(1 - match.table.Closer());
                Score(match);
                break;
            case MatchTable::Phase::RoundOver:
                StartRound(match, 1 - match.table.Dealer());
                break;
            case MatchTable::Phase::MatchOver:
                EndMatch(id);
                break;
        }
        // Every branch ends the match or moves its deadline on; never loop on one entry.
        auto still = matches_.find(id);
        if (still != matches_.end() && still->second->deadline == due) {
            EndMatch(id);
        }
    }
    UpdateGauges();
}

// --- Lasting players and metrics ---------------------------------------------------------------

void GameServer::HandleIdentity(NetPeerId peer, Session& session, NetDataReader& reader) {
    const std::string token = reader.GetString();
    // Allowed once per session, in the lobby and from protocol 2 on. Since the players of a match
    // are noted when it starts, an identity arriving during play would come too late for it.
    if (reader.Failed() || session.version < 2 || session.state != Session::State::Lobby ||
        (settings_.records && settings_.records->IsIdentified(peer))) {
        Violation(peer, session, "an unexpected Identity");
        return;
    }
    if (!settings_.records) {
        return;  // every match is unrated here
    }
    // The answer may arrive after the peer has gone, so the callback checks for the session before
    // it sends. The returned value concerns the token's form alone and is known at once.
    const bool wellFormed =
        settings_.records->Identify(peer, token, [this, peer](const NetDataWriter& answer) {
            if (sessions_.count(peer) != 0) {
                Send(peer, answer);
            }
        });
    if (!wellFormed) {
        Violation(peer, session, "a malformed identity token");
    }
}

void GameServer::HandleRecordsQuery(NetPeerId peer, Session& session, NetworkTags tag) {
    if (session.version < 2 || !settings_.records) {
        Violation(peer, session, "an unexpected records query");
        return;
    }
    auto reply = [this, peer](const NetDataWriter& answer) {
        if (sessions_.count(peer) != 0) {
            Send(peer, answer);
        }
    };
    if (tag == NetworkTags::Leaderboard) {
        settings_.records->Leaderboard(peer, reply);
    } else {
        settings_.records->LastMatches(peer, reply);
    }
}

// The oldest waiting player is paired with the closest rating among the others when that is
// close enough, or with the next one once it has waited long enough. Unrated players are
// paired first come, first served.
std::optional<std::pair<std::size_t, std::size_t>> GameServer::RatedPair(
    const std::deque<NetPeerId>& queue) const {
    const Clock::time_point now = now_();
    const auto wait = std::chrono::milliseconds(settings_.ratingWaitMilliseconds);
    // Written as i + 1 < size so that an empty queue does not wrap below zero; the last player has
    // nobody behind it to be compared with.
    for (std::size_t i = 0; i + 1 < queue.size(); ++i) {
        const std::optional<double> mine = settings_.records->RatingOf(queue[i]);
        auto waiting = sessions_.find(queue[i]);
        // Pairs with the next in line whatever that player's rating. This is how an unrated player
        // is served, and how a rated one avoids waiting forever for a close match.
        if (!mine || (waiting != sessions_.end() && now - waiting->second.queuedAt >= wait)) {
            return std::pair{i, i + 1};
        }
        std::optional<std::size_t> best;
        double bestGap = 0.0;
        for (std::size_t j = i + 1; j < queue.size(); ++j) {
            const std::optional<double> theirs = settings_.records->RatingOf(queue[j]);
            // An unrated candidate counts as a gap of 0 and so beats any rated one that is not
            // exactly equal.
            const double gap = theirs ? std::abs(*mine - *theirs) : 0.0;
            // The strict comparison keeps the earlier of two equal gaps, so waiting time settles a
            // tie. With ratings 1500, 1700 and 1540 the gaps are 200 and 40; if 100 is close
            // enough, players 0 and 2 are paired.
            if (!best || gap < bestGap) {
                best = j;
                bestGap = gap;
            }
        }
        // best is always set here, as the inner loop runs at least once. If even the closest is
        // too far off, the search goes on with the next player in the queue.
        if (bestGap <= settings_.ratingCloseEnough) {
            return std::pair{i, *best};
        }
    }
    return std::nullopt;
}

// Writes down a decided match, but only when both seats belong to a known player; one unknown
// player leaves it unrecorded.
void GameServer::RecordResult(const Match& match, int loser, MatchEnd reason) {
    if (!settings_.records || match.version < 2 || !match.seats[0].player ||
        !match.seats[1].player) {
        return;
    }
    MatchRecord record;
    record.id = ServerRecords::NewMatchId();
    record.players = {*match.seats[0].player, *match.seats[1].player};
    record.rounds = match.rounds;
    const MatchTable::Phase phase = match.table.CurrentPhase();
    // A match decided on points has its last round in the list already, because Score adds it
    // before calling Decide.
    if (phase == MatchTable::Phase::Playing || phase == MatchTable::Phase::Closing) {
        // The round the decision cut short: no points, no close.
        record.rounds.push_back(
            {{0, 0}, std::nullopt, -1, DeckSeed::ToHex(DeckSeed::Commitment(match.seed))});
    }
    record.result = loser == 0 ? MatchResult::SecondWon : MatchResult::FirstWon;
    // Converted by number, so both enums must keep the same values.
    record.ending = static_cast<MatchEnding>(reason);
    // Calendar time in whole seconds, taken from the system clock because now_ serves for
    // measuring deadlines.
    record.endedAt = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    settings_.records->RecordMatch(record);
}

void GameServer::Refusal(const char* reason) {
    if (settings_.metrics) {
        settings_.metrics->refusals.Increment(reason);
    }
}

void GameServer::UpdateGauges() {
    if (!settings_.metrics) {
        return;
    }
    settings_.metrics->matchesRunning.Set(MatchCount());
    settings_.metrics->playersWaiting.Set(WaitingCount());
    if (settings_.records) {
        settings_.metrics->databaseQueueDepth.Set(
            static_cast<std::int64_t>(settings_.records->QueueDepth()));
    }
}

// --- Pairing across processes ------------------------------------------------------------------

void GameServer::AttachCrossPairing() {
    if (!settings_.crossPairing) {
        return;
    }
    CrossPairing::Hooks hooks;
    // Gives nothing for a player who is no longer waiting or speaks another version, so such a
    // player is not offered to other processes. The identity token is passed on as its hash.
    hooks.describe = [this](NetPeerId peer) -> std::optional<WaitingPlayer> {
        auto it = sessions_.find(peer);
        if (it == sessions_.end() || it->second.state != Session::State::Queued ||
            it->second.version != ProtocolVersionLatest) {
            return std::nullopt;
        }
        WaitingPlayer player;
        player.name = it->second.name;
        player.protocol = it->second.version;
        if (settings_.records) {
            if (const auto hash = settings_.records->TokenOf(peer)) {
                player.tokenHash = hash->Hex();
            }
            player.player = settings_.records->PlayerOf(peer);
            player.rating = settings_.records->RatingOf(peer);
        }
        return player;
    };
    hooks.redirect = [this](NetPeerId peer, const std::string& host, int port,
                            const std::string& ticket) {
        auto it = sessions_.find(peer);
        // The player may have been paired or may have left in the meantime; sending it away then
        // would break up a running match.
        if (it == sessions_.end() || it->second.state != Session::State::Queued) {
            return;
        }
        // Leaves the queue and returns to the lobby before the message goes out, so no pairing
        // here can pick a player who is on its way to another host.
        std::erase(queues_[At(it->second.version)], peer);
        it->second.state = Session::State::Lobby;
        NetDataWriter redirect = Message(NetworkTags::Redirect);
        (void)redirect.PutString(host);
        redirect.PutInt(port);
        (void)redirect.PutString(ticket);
        Send(peer, redirect);
        Log::Info("server: " + PeerText(peer) + " sent to its match on " + host + ":" +
                  std::to_string(port));
    };
    // Starts the match between a player waiting here and one arriving with a ticket. The guest is
    // checked first, since without it there is nobody to answer; then the host, whose absence is
    // reported to the guest.
    hooks.seat = [this](NetPeerId host, NetPeerId guest, const WaitingPlayer& player) {
        auto waiting = sessions_.find(host);
        auto arriving = sessions_.find(guest);
        if (arriving == sessions_.end() || arriving->second.state != Session::State::Lobby) {
            return;
        }
        if (waiting == sessions_.end() || waiting->second.state != Session::State::Queued) {
            SendTicketAnswer(guest, TicketRefusal::OpponentGone);
            return;
        }
        // The ticket's player comes from the database: checked as a client's would be.
        const bool rated = player.player && *player.player > 0;
        const bool rating = player.rating && std::isfinite(*player.rating);
        // The leading :: picks the global TokenHash; the class has a type of the same name for its
        // resume tokens.
        const auto hash = player.tokenHash ? ::TokenHash::FromHex(*player.tokenHash) : std::nullopt;
        // A missing hash is accepted and means a player without identity. A hash that is present
        // but cannot be read makes the ticket invalid.
        if (!PlayerNameRule::IsValid(player.name) || (player.tokenHash && !hash)) {
            SendTicketAnswer(guest, TicketRefusal::Invalid);
            return;
        }
        arriving->second.name = player.name;
        if (settings_.records && hash) {
            // Must come before StartMatch, which asks the records for the guest's player. The
            // rating is passed on only with a positive player number: number 0 with rating 1500
            // gives neither.
            settings_.records->Adopt(guest, *hash, rated ? player.player : std::nullopt,
                                     rated && rating ? player.rating : std::nullopt);
        }
        // Sent first, so the guest knows that its ticket was accepted before the resume token and
        // the GameSetup arrive.
        SendTicketAnswer(guest, TicketRefusal::None);
        // StartMatch does not touch the queues; left in, the host could be paired a second time.
        std::erase(queues_[At(waiting->second.version)], host);
        StartMatch(host, guest, ProtocolVersionLatest);
    };
    hooks.refuse = [this](NetPeerId peer, TicketRefusal refusal) {
        SendTicketAnswer(peer, refusal);
    };
    settings_.crossPairing->Attach(std::move(hooks));
}

void GameServer::HandleTicket(NetPeerId peer, Session& session, NetDataReader& reader) {
    const std::string ticket = reader.GetString();
    if (reader.Failed() || session.version < 2 || session.state != Session::State::Lobby ||
        session.ticketPresented) {
        Violation(peer, session, "an unexpected Ticket");
        return;
    }
    // Set before the ticket is looked at, so a badly formed one also uses up the session's single
    // attempt. A second Ticket counts as a violation.
    session.ticketPresented = true;
    if (!settings_.crossPairing) {
        SendTicketAnswer(peer, TicketRefusal::Invalid);
        return;
    }
    // Checked here so that a malformed ticket is answered at once and never reaches the database.
    // For a well-formed one, the answer comes later through the seat or refuse hook.
    if (!IsWellFormedTicket(ticket)) {
        SendTicketAnswer(peer, TicketRefusal::Invalid);
        return;
    }
    settings_.crossPairing->Redeem(peer, ticket);
}

void GameServer::SendTicketAnswer(NetPeerId peer, TicketRefusal refusal) {
    // The database may answer after the guest has left; nothing is sent or counted as a refusal
    // then.
    if (sessions_.count(peer) == 0) {
        return;
    }
    const bool accepted = refusal == TicketRefusal::None;
    if (!accepted) {
        Refusal("bad_ticket");
        Log::Info("server: " + PeerText(peer) +
                  "'s ticket refused: " + TicketRefusalDetail(refusal));
    }
    NetDataWriter answer = Message(NetworkTags::Ticket);
    answer.PutBool(accepted);
    answer.PutInt(static_cast<std::int32_t>(refusal));
    (void)answer.PutString(TicketRefusalDetail(refusal));
    Send(peer, answer);
}
