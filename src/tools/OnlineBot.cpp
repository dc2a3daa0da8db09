#include "tools/OnlineBot.h"

#include <algorithm>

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
    : client_(client), driver_(driver), mind_(random), name_(std::move(name)) {
    mind_.SetAIDifficulty(level);
    mind_.CloseLimitNumber = client.closeNumber;
    mind_.SixCardsLimit = client.sixCardsValue;
}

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
            decidedTurn_ = -1;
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
            Press(client_.continueButton);
            break;
        case GS::GameOver:
            if (client_.continueButton->visible) {
                ++matchesFinished;
                if (client_.playerWhoWinMatch == GameClient::TurnGame::SinglePlayer) {
                    ++matchesWon;
                }
                results.push_back({client_.playerWhoWinMatch == GameClient::TurnGame::SinglePlayer,
                                   client_.player.totalPoints, client_.cpu.totalPoints});
                Press(client_.continueButton);
            }
            break;
        case GS::ErrorMatch:
            if (client_.continueButton->visible) {
                ++matchesAbandoned;
                Press(client_.continueButton);
            }
            break;
        default:
            break;
    }
}

void OnlineBot::MirrorHand() {
    mind_.handPlayer = client_.player.handPlayer;
    mind_.FindBestPlay();
}

bool OnlineBot::TryClose() {
    // A "-10" or a Tolvena is always taken; a knock when the computer player would knock.
    for (int kind : {2, 1}) {
        GameObject* button = kind == 2 ? client_.runColorButton : client_.menosDiezButton;
        if (Press(button)) {
            ++closes[kind];
            return true;
        }
    }
    if (client_.knockButton->visible && mind_.CpuCanClose() && Press(client_.knockButton)) {
        ++closes[0];
        return true;
    }
    return false;
}

void OnlineBot::PlayTurn() {
    const std::size_t n = client_.player.handPlayer.size();
    MirrorHand();
    if (TryClose()) {
        return;
    }
    if (n == HANDSIZE) {
        if (decidedTurn_ != client_.cardsThrowPlayer) {
            decidedTurn_ = client_.cardsThrowPlayer;
            wantsPile_ = false;
            const CardList& pile = client_.usedCardsTable;
            if (!pile.empty() && mind_.IsValidCard(pile.back(), pile)) {
                const int meldedBefore = mind_.bestPlayCards.numCards;
                mind_.handPlayer.push_back(pile.back());
                mind_.FindBestPlay();
                const bool mayClose = client_.cardsThrowPlayer >= 1 && client_.cardsThrowCpu >= 1;
                wantsPile_ = (mind_.CpuCanClose() && mayClose) ||
                             mind_.bestPlayCards.numCards > meldedBefore;
                MirrorHand();
            }
        }
        if (wantsPile_ && !client_.usedCardsTable.empty()) {
            Tap(client_.usedCardsTable.back()->Object()->position.xy());
        } else if (client_.shuffleDiscardedCardsButton->visible) {
            Press(client_.shuffleDiscardedCardsButton);
        } else if (!client_.cardsTable.empty()) {
            Tap(client_.cardsTable.front()->Object()->position.xy());
        }
        return;
    }
    if (n == HANDSIZE + 1) {
        Card* t = mind_.ThrowCard(client_.usedCardsTable, client_.cpu.totalPoints);
        if (t == nullptr) {
            t = mind_.GetCardCloseGame();
        }
        if (t == nullptr) {
            t = client_.player.handPlayer.back();
        }
        Tap(PointOn(t));
    }
}

void OnlineBot::LayOff() {
    if (!client_.continueButton->visible) {
        return;
    }
    if (client_.playerWhoCloseGame == GameClient::TurnGame::MachinePlayer) {
        const CardList& hand = client_.player.handPlayer;
        if (layoffHandSize_ != 0 && hand.size() < layoffHandSize_) {
            ++layoffs;
        }
        if (hand.size() != layoffHandSize_) {
            // A card went over (or the lay-off just began): every card may be tried again.
            layoffHandSize_ = hand.size();
            triedLayoff_.clear();
        }
        for (Card* card : client_.player.GetListOfDeadwoodCards()) {
            if (std::find(triedLayoff_.begin(), triedLayoff_.end(), card) == triedLayoff_.end()) {
                triedLayoff_.push_back(card);
                Tap(PointOn(card));
                return;
            }
        }
    }
    triedLayoff_.clear();
    layoffHandSize_ = 0;
    Press(client_.continueButton);
}

bool OnlineBot::Press(GameObject* button) {
    return button != nullptr && button->visible && button->button != nullptr &&
           button->button->Click();
}

void OnlineBot::Tap(Vec2 world) {
    taps_.push_back(world);
    Act();
}

Vec2 OnlineBot::PointOn(const Card* card) const {
    const CardList& hand = client_.player.handPlayer;
    auto self = std::find(hand.begin(), hand.end(), card);
    const Vec2 centre = card->Object()->position.xy();
    for (float dx = -0.55f; dx <= 0.56f; dx += 0.05f) {
        const Vec2 p{centre.x + dx, centre.y};
        if (!card->IntersectWith(p)) {
            continue;
        }
        bool covered = false;
        for (auto it = self == hand.end() ? hand.end() : self + 1; it != hand.end(); ++it) {
            if ((*it)->IntersectWith(p)) {
                covered = true;
                break;
            }
        }
        if (!covered) {
            return p;
        }
    }
    return centre;
}
