#include "tools/OnlineBot.h"

#include "backends/headless/HeadlessDriver.h"
#include "cards/Card.h"
#include "cards/Constants.h"
#include "platform/GameObject.h"

namespace {

constexpr std::size_t HANDSIZE = Constants::HANDSIZE;
using GS = GameClient::GameState;

}  // namespace

OnlineBot::OnlineBot(GameClient& client, HeadlessDriver& driver, int level, RandomSource& random,
                     std::string name)
    : client_(client),
      driver_(driver),
      mind_(random, level, client.closeNumber, client.sixCardsValue),
      name_(std::move(name)) {}

void OnlineBot::Act() {
    if (paused) {
        return;
    }
    const GS state = client_.gameState;
    if (state != lastState_) {
        if (state == GS::Disconnected) {
            ++disconnects;
        }
        if (state == GS::RoundEnd) {
            ++roundsPlayed;
        }
        if (lastState_ == GS::GameOver || lastState_ == GS::ErrorMatch) {
            mind_.Reset();
        }
        lastState_ = state;
    }
    if (!taps_.empty()) {
        const Vec2 at = taps_.front();
        taps_.pop_front();
        driver_.PointerDown(at);
        driver_.PointerUp(at);
        return;
    }
    if (client_.CheckAnimations()) {
        return;
    }
    switch (state) {
        case GS::FindMatch:
            if (wantMatch) {
                driver_.SetText("inputField", name_);
                driver_.Click("findMatchButton");
            }
            break;
        case GS::Playing:
            if (client_.turnGame == GameClient::TurnGame::SinglePlayer) {
                PlayTurn();
            }
            break;
        case GS::LayOff:
            LayOff();
            break;
        case GS::RoundEnd:
            PressButton(client_.continueButton);
            break;
        case GS::GameOver:
            if (client_.continueButton->visible) {
                ++matchesFinished;
                if (client_.playerWhoWinMatch == GameClient::TurnGame::SinglePlayer) {
                    ++matchesWon;
                }
                results.push_back({client_.playerWhoWinMatch == GameClient::TurnGame::SinglePlayer,
                                   client_.player.totalPoints, client_.cpu.totalPoints});
                PressButton(client_.continueButton);
            }
            break;
        case GS::TotalMatches:
            PressButton(client_.continueButton);
            break;
        case GS::ErrorMatch:
            if (client_.continueButton->visible) {
                ++matchesAbandoned;
                PressButton(client_.continueButton);
            }
            break;
        default:
            break;
    }
}

bool OnlineBot::TryClose() {
    // A "-10" or a Tolvena is always taken; a knock when the computer player would knock.
    for (int kind : {2, 1}) {
        GameObject* button = kind == 2 ? client_.runColorButton : client_.menosDiezButton;
        if (PressButton(button)) {
            ++closes[kind];
            return true;
        }
    }
    if (client_.knockButton->visible && mind_.Cpu().CpuCanClose() &&
        PressButton(client_.knockButton)) {
        ++closes[0];
        return true;
    }
    return false;
}

void OnlineBot::PlayTurn() {
    const std::size_t n = client_.player.handPlayer.size();
    mind_.MirrorHand(client_.player.handPlayer);
    if (TryClose()) {
        return;
    }
    if (n == HANDSIZE) {
        const bool wantsPile = mind_.WantsPile(client_.player.handPlayer, client_.usedCardsTable,
                                               client_.cardsThrowPlayer, client_.cardsThrowCpu);
        if (wantsPile && !client_.usedCardsTable.empty()) {
            Tap(client_.usedCardsTable.back()->Object()->position.xy());
        } else if (client_.shuffleDiscardedCardsButton->visible) {
            PressButton(client_.shuffleDiscardedCardsButton);
        } else if (!client_.cardsTable.empty()) {
            Tap(client_.cardsTable.front()->Object()->position.xy());
        }
        return;
    }
    if (n == HANDSIZE + 1) {
        Card* t = mind_.Discard(client_.usedCardsTable, client_.cpu.totalPoints);
        if (t == nullptr) {
            t = client_.player.handPlayer.back();
        }
        Tap(PointOnCard(t, client_.player.handPlayer));
    }
}

void OnlineBot::LayOff() {
    if (!client_.continueButton->visible) {
        return;
    }
    if (client_.playerWhoCloseGame == GameClient::TurnGame::MachinePlayer) {
        Card* card = mind_.NextLayOff(client_.player);
        if (mind_.CardWentOver()) {
            ++layoffs;
        }
        if (card != nullptr) {
            Tap(PointOnCard(card, client_.player.handPlayer));
            return;
        }
    }
    mind_.EndLayOff();
    PressButton(client_.continueButton);
}

void OnlineBot::Tap(Vec2 world) {
    taps_.push_back(world);
    Act();
}
