#include "server/GameServer.h"

#include <climits>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "protocol/NetDataReader.h"
#include "protocol/NetDataWriter.h"
#include "protocol/NetworkTags.h"
#include "server/PlayerNameRule.h"
#include "shuffle/DeckShuffler.h"

namespace {

// Reasons carried by EndMatch.
constexpr std::int32_t kEndByPoints = 0;
constexpr std::int32_t kEndByTime = 1;

std::int32_t Tag(NetworkTags tag) {
    return static_cast<std::int32_t>(tag);
}

NetDataWriter Message(NetworkTags tag) {
    NetDataWriter writer;
    writer.PutInt(Tag(tag));
    return writer;
}

std::string PeerText(NetPeerId peer) {
    return "peer " + std::to_string(peer);
}

}  // namespace

GameServer::GameServer(NetworkHost& host, GameServerSettings settings, RandomSource& random,
                       NowFunction now)
    : host_(host), settings_(std::move(settings)), random_(random), now_(std::move(now)) {}

GameServer::~GameServer() = default;

GameServer::Clock::time_point GameServer::Deadline(int extraMilliseconds) const {
    return now_() + std::chrono::seconds(settings_.turnSeconds) +
           std::chrono::milliseconds(settings_.graceMilliseconds + extraMilliseconds);
}

void GameServer::SetDeadline(Match& match, Clock::time_point deadline) {
    deadlines_.erase({match.deadline, match.id});
    match.deadline = deadline;
    deadlines_.insert({deadline, match.id});
}

std::optional<GameServer::Clock::time_point> GameServer::NextDeadline() const {
    if (deadlines_.empty()) {
        return std::nullopt;
    }
    return deadlines_.begin()->first;
}

const MatchTable* GameServer::FindTable(std::int32_t gameId) const {
    auto it = matches_.find(gameId);
    return it == matches_.end() ? nullptr : &it->second->table;
}

std::int32_t GameServer::GameOf(NetPeerId peer) const {
    auto it = sessions_.find(peer);
    return it == sessions_.end() ? 0 : it->second.gameId;
}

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

// --- Connections ------------------------------------------------------------------------------

void GameServer::OnPeerConnected(NetPeerId peer) {
    Session session;
    session.limiter = RateLimiter(settings_.messagesPerSecond, settings_.messageBurst);
    sessions_[peer] = std::move(session);
    NetDataWriter welcome = Message(NetworkTags::Welcome);
    (void)welcome.PutString(settings_.serverName);
    welcome.PutInt(ProtocolVersion);
    Send(peer, welcome);
    Log::Debug("server: " + PeerText(peer) + " connected");
}

void GameServer::OnPeerDisconnected(NetPeerId peer, DisconnectReason reason) {
    Log::Debug("server: " + PeerText(peer) + " left (" + DisconnectReasonName(reason) + ")");
    Leave(peer);
}

void GameServer::Leave(NetPeerId peer) {
    auto it = sessions_.find(peer);
    if (it == sessions_.end()) {
        return;
    }
    if (Match* match = MatchOf(it->second)) {
        const NetPeerId other = match->peers[static_cast<std::size_t>(1 - it->second.seat)];
        SendTag(other, Tag(NetworkTags::On_Player_Disconnected));
        Log::Info("server: match " + std::to_string(match->id) + " ends, " + PeerText(peer) +
                  " left");
        EndMatch(match->id);
    }
    std::erase(queue_, peer);
    sessions_.erase(peer);
}

void GameServer::Drop(NetPeerId peer, DisconnectReason reason) {
    Log::Info("server: dropping " + PeerText(peer) + " (" + DisconnectReasonName(reason) + ")");
    host_.Disconnect(peer, reason);
    Leave(peer);
}

void GameServer::Violation(NetPeerId peer, Session& session, const char* what) {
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
    if (!session.limiter.Allow(now_())) {
        Drop(peer, DisconnectReason::Flooding);
        return;
    }
    if (message.size() < 4) {
        Violation(peer, session, "a packet shorter than a tag");
        return;
    }
    NetDataReader reader(message);
    Dispatch(peer, session, reader);
}

void GameServer::Dispatch(NetPeerId peer, Session& session, NetDataReader& reader) {
    const std::int32_t tag = reader.GetInt();
    Match* match = MatchOf(session);
    const int seat = session.seat;
    switch (static_cast<NetworkTags>(tag)) {
        case NetworkTags::Player_Ready: {
            const std::string name = reader.GetString();
            if (reader.Failed()) {
                Violation(peer, session, "a truncated Player_Ready");
                return;
            }
            HandlePlayerReady(peer, session, name);
            return;
        }
        case NetworkTags::PlayCard:
        case NetworkTags::PickTableCard:
        case NetworkTags::PickDeckCard:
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
        case NetworkTags::ShuffleDiscardedCards: {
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
            if (match != nullptr && gameId == match->id &&
                match->table.CurrentPhase() == MatchTable::Phase::Playing) {
                EndByTime(*match, seat);
            }
            return;
        }
        case NetworkTags::ErrorMatch:
            if (match != nullptr) {
                Log::Info("server: match " + std::to_string(match->id) + " abandoned, " +
                          PeerText(peer) + " is out of step");
                Abandon(*match, ServerError::OutOfStep);
            }
            return;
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

void GameServer::HandlePlayerReady(NetPeerId peer, Session& session, const std::string& name) {
    if (!PlayerNameRule::IsValid(name)) {
        SendError(peer, ServerError::InvalidName);
        return;
    }
    if (Match* match = MatchOf(session)) {
        // Asking for a new match leaves the running one, as a departure.
        const NetPeerId other = match->peers[static_cast<std::size_t>(1 - session.seat)];
        SendTag(other, Tag(NetworkTags::On_Player_Disconnected));
        EndMatch(match->id);
    }
    session.name = name;
    if (session.state != Session::State::Queued) {
        session.state = Session::State::Queued;
        queue_.push_back(peer);
    }
    SendTag(peer, Tag(NetworkTags::Player_Ready));
    TryPair();
}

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
        Abandon(match, *result);
        return;
    }
    NetDataWriter relay;
    relay.PutInt(tag);
    (void)relay.PutString(cardId);
    Send(match.peers[static_cast<std::size_t>(1 - seat)], relay);
    if (tag == Tag(NetworkTags::PlayCard)) {
        SetDeadline(match, Deadline(0));
    }
}

void GameServer::HandleReshuffle(Match& match, int seat, const std::vector<std::string>& pile) {
    std::vector<std::string> stock;
    if (MatchTable::Result result = match.table.Reshuffle(seat, pile, random_, stock)) {
        Abandon(match, *result);
        return;
    }
    NetDataWriter writer = Message(NetworkTags::ShuffleDiscardedCards);
    (void)writer.PutStringArray(stock);
    for (NetPeerId peer : match.peers) {
        Send(peer, writer);
    }
    SetDeadline(match, Deadline(0));
}

void GameServer::HandleClose(Match& match, int seat, std::int32_t closeType) {
    MatchTable::CloseInfo info;
    if (MatchTable::Result result = match.table.Close(seat, closeType, info)) {
        Abandon(match, *result);
        return;
    }
    for (int s = 0; s < 2; ++s) {
        NetDataWriter writer = Message(NetworkTags::Close);
        writer.PutInt(static_cast<std::int32_t>(info.type));
        writer.PutBool(info.closer == s);
        (void)writer.PutString(info.closeCard);
        (void)writer.PutStringArray(info.closerHand);
        Send(match.peers[static_cast<std::size_t>(s)], writer);
    }
    SetDeadline(match, Deadline(0));
}

void GameServer::HandleLayoff(Match& match, int seat, const std::string& cardId) {
    if (MatchTable::Result result = match.table.Layoff(seat, cardId)) {
        Abandon(match, *result);
        return;
    }
    NetDataWriter relay = Message(NetworkTags::LayoffCard);
    (void)relay.PutString(cardId);
    Send(match.peers[static_cast<std::size_t>(match.table.Closer())], relay);
}

// --- Matches ----------------------------------------------------------------------------------

void GameServer::TryPair() {
    while (queue_.size() >= 2) {
        const NetPeerId first = queue_.front();
        queue_.pop_front();
        const NetPeerId second = queue_.front();
        queue_.pop_front();
        StartMatch(first, second);
    }
}

void GameServer::StartMatch(NetPeerId first, NetPeerId second) {
    std::int32_t id = random_.Range(1, INT_MAX);
    while (matches_.count(id) != 0) {
        id = id % (INT_MAX - 1) + 1;
    }
    auto match = std::make_unique<Match>();
    match->id = id;
    match->peers = {first, second};
    for (int s = 0; s < 2; ++s) {
        Session& session = sessions_[match->peers[static_cast<std::size_t>(s)]];
        session.state = Session::State::Playing;
        session.gameId = id;
        session.seat = s;
        match->names[static_cast<std::size_t>(s)] = session.name;
    }
    Match& ref = *match;
    matches_[id] = std::move(match);
    Log::Info("server: match " + std::to_string(id) + " between " + PeerText(first) + " and " +
              PeerText(second));
    StartRound(ref, random_.Range(0, 2));
}

void GameServer::StartRound(Match& match, int dealer) {
    const std::vector<std::string> order = DeckShuffler::ShuffledOrder(random_);
    match.table.StartRound(order, dealer);
    for (int s = 0; s < 2; ++s) {
        SendGameSetup(match, s, order);
    }
    SetDeadline(match, Deadline(settings_.dealMilliseconds));
}

void GameServer::SendGameSetup(const Match& match, int seat,
                               const std::vector<std::string>& order) {
    NetDataWriter writer = Message(NetworkTags::GameSetup);
    writer.PutBool(match.table.Dealer() == seat);
    (void)writer.PutStringArray(order);
    writer.PutInt(match.id);
    (void)writer.PutString(match.names[static_cast<std::size_t>(1 - seat)]);
    writer.PutInt(match.table.RoundNumber());
    writer.PutInt(match.table.Total(seat));
    writer.PutInt(match.table.Total(1 - seat));
    Send(match.peers[static_cast<std::size_t>(seat)], writer);
}

void GameServer::ScoreIfReady(Match& match) {
    if (match.table.ReadyToScore()) {
        Score(match);
    }
}

void GameServer::Score(Match& match) {
    const MatchTable::RoundResult result = match.table.ScoreRound();
    for (int s = 0; s < 2; ++s) {
        const auto me = static_cast<std::size_t>(s);
        const auto other = static_cast<std::size_t>(1 - s);
        const NetPeerId peer = match.peers[me];
        SendTag(peer, Tag(NetworkTags::FinishLayoffCard));
        NetDataWriter round = Message(NetworkTags::RoundEnd);
        round.PutInt(static_cast<std::int32_t>(result.type));
        round.PutBool(result.closer == s);
        round.PutInt(result.roundPoints[me]);
        round.PutInt(result.roundPoints[other]);
        round.PutInt(result.totals[me]);
        round.PutInt(result.totals[other]);
        (void)round.PutStringArray(result.hands[other]);
        Send(peer, round);
        if (result.winner) {
            NetDataWriter end = Message(NetworkTags::EndMatch);
            end.PutBool(*result.winner == s);
            end.PutInt(kEndByPoints);
            end.PutInt(result.totals[me]);
            end.PutInt(result.totals[other]);
            Send(peer, end);
        }
    }
    if (result.winner) {
        Log::Info("server: match " + std::to_string(match.id) + " won on points");
        EndMatch(match.id);
    } else {
        SetDeadline(match, now_() + std::chrono::seconds(settings_.turnSeconds));
    }
}

void GameServer::EndByTime(Match& match, int loser) {
    const NetPeerId loserPeer = match.peers[static_cast<std::size_t>(loser)];
    const NetPeerId winnerPeer = match.peers[static_cast<std::size_t>(1 - loser)];
    NetDataWriter exceeded = Message(NetworkTags::TimeExceeded);
    exceeded.PutInt(match.id);
    Send(winnerPeer, exceeded);
    NetDataWriter end = Message(NetworkTags::EndMatch);
    end.PutBool(false);
    end.PutInt(kEndByTime);
    end.PutInt(match.table.Total(loser));
    end.PutInt(match.table.Total(1 - loser));
    Send(loserPeer, end);
    Log::Info("server: match " + std::to_string(match.id) + " ends, " + PeerText(loserPeer) +
              " ran out of time");
    EndMatch(match.id);
}

void GameServer::Abandon(Match& match, ServerError code) {
    Log::Info("server: match " + std::to_string(match.id) + " abandoned with error " +
              std::to_string(static_cast<int>(code)));
    for (NetPeerId peer : match.peers) {
        SendError(peer, code);
    }
    EndMatch(match.id);
}

void GameServer::EndMatch(std::int32_t gameId) {
    auto it = matches_.find(gameId);
    if (it == matches_.end()) {
        return;
    }
    deadlines_.erase({it->second->deadline, gameId});
    for (NetPeerId peer : it->second->peers) {
        auto session = sessions_.find(peer);
        if (session != sessions_.end() && session->second.gameId == gameId) {
            session->second.state = Session::State::Lobby;
            session->second.gameId = 0;
        }
    }
    matches_.erase(it);
}

void GameServer::Tick() {
    const Clock::time_point now = now_();
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
        const std::int32_t id = deadlines_.begin()->second;
        auto it = matches_.find(id);
        if (it == matches_.end()) {
            deadlines_.erase(deadlines_.begin());
            continue;
        }
        Match& match = *it->second;
        const Clock::time_point due = match.deadline;
        switch (match.table.CurrentPhase()) {
            case MatchTable::Phase::Playing:
                EndByTime(match, match.table.Turn());
                break;
            case MatchTable::Phase::Closing:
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
}
