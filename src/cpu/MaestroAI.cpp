#include "cpu/MaestroAI.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "cards/Constants.h"
#include "cards/DeckCatalog.h"

namespace {

constexpr int kHandSize = Constants::HANDSIZE;
// Deadwood the opponent is expected to hold when we close; a knock lets it lay some off.
constexpr double kOpponentDeadwood = 20.0;
constexpr double kLayOffShare = 0.8;
// A Tolvena without jokers gives the opponent 101: the match is as good as won.
constexpr double kPureTolvenaValue = -120.0;
// Cost, in points, of handing the opponent a card that completes one of its melds.
constexpr double kDangerCost = 2.0;
// How the opponent's throws, refusals and takes change the odds that it holds a card.
constexpr double kRefusedFactor = 0.6;
constexpr double kThrewSameValueFactor = 0.6;
constexpr double kThrewSameSuitFactor = 0.75;
constexpr double kTakenFactor = 1.5;
// Chance that the opponent closes before our next turn.
constexpr double kThreatPerTurn = 0.03;
constexpr double kThreatPerTakenCard = 0.04;
constexpr double kMaxThreat = 0.5;
constexpr int kLosingTotal = 100;
// Waiting for a better close must gain at least this much over a knock now.
constexpr double kWaitMargin = 3.0;
// A hand that cannot close yet is worth its deadwood plus this much for every card it lacks of
// six melded ones: low cards that meld nothing are still far from a knock.
constexpr int kKnockMeldCards = 6;
constexpr double kMissingMeldCost = 12.0;

}  // namespace

MaestroAI::MaestroAI() {
    SetDeck(48, 2);
}

void MaestroAI::SetDeck(int deckSize, int typeJoker) {
    if (!DeckCatalog::IsValidDeckSize(deckSize) || !DeckCatalog::IsValidJokerScheme(typeJoker)) {
        return;
    }
    deckSize_ = deckSize;
    typeJoker_ = typeJoker;
    ranks_ = deckSize / 4;
    cardCount_ = DeckCatalog::CardCount(deckSize, typeJoker);
    universe_ = std::make_shared<const std::vector<std::unique_ptr<Card>>>(
        DeckCatalog::MakeCards(deckSize, typeJoker));
    joker_.fill(false);
    for (int code = 0; code < cardCount_; ++code) {
        joker_[static_cast<std::size_t>(code)] =
            (*universe_)[static_cast<std::size_t>(code)]->IsJoker();
    }
    NewRound();
}

void MaestroAI::NewRound() {
    held_.fill(false);
    opponentThrew_.fill(false);
    opponentRefused_.fill(false);
    lastThrow_ = -1;
    opponentTurns_ = 0;
    observed_ = false;
    roundStart_ = true;
    mine_.fill(false);
}

int MaestroAI::CodeOf(const Card* card) const {
    if (card == nullptr || card->Value < 1) {
        return -1;
    }
    int code = -1;
    if (card->IsJoker() && card->CardID.size() > 1 && card->CardID.back() != 'J') {
        code = 0;  // the ace of oros playing as joker
    } else if (card->IsJoker()) {
        code = deckSize_ + card->Value - 1;
    } else if (card->Value <= ranks_) {
        const int suit = Constants::GetIndexSuit(card);
        code = suit < 4 ? suit * ranks_ + card->Value - 1 : -1;
    }
    return code >= 0 && code < cardCount_ ? code : -1;
}

MaestroAI::Outlook MaestroAI::OutlookOf(const Player& hand) {
    Outlook o;
    o.deadwood = hand.GetDeadwood();
    o.numCards = hand.bestPlayCards.numCards;
    o.knock = hand.IsKnock;
    o.menosDiez = hand.IsMenosDiez;
    o.runColor = hand.IsRunColor;
    o.jokers = static_cast<int>(std::count_if(hand.handPlayer.begin(), hand.handPlayer.end(),
                                              [](const Card* c) { return c->IsJoker(); }));
    return o;
}

MaestroAI::Outlook MaestroAI::Evaluate(const Codes& hand) {
    scratch_.handPlayer.clear();
    for (int code : hand) {
        scratch_.handPlayer.push_back((*universe_)[static_cast<std::size_t>(code)].get());
    }
    scratch_.FindBestPlay();
    return OutlookOf(scratch_);
}

double MaestroAI::CloseValue(const Outlook& o) const {
    if (o.runColor) {
        if (o.jokers == 0) {
            return kPureTolvenaValue;
        }
        return (o.jokers == 2 ? -25.0 : -50.0) - kOpponentDeadwood;
    }
    if (o.menosDiez) {
        return -10.0 - kOpponentDeadwood;
    }
    return o.deadwood - kOpponentDeadwood * kLayOffShare;
}

double MaestroAI::HandValue(const Outlook& o) const {
    if (o.CanClose()) {
        return CloseValue(o);
    }
    return o.deadwood + kMissingMeldCost * std::max(0, kKnockMeldCards - o.numCards);
}

double MaestroAI::DrawValue(Codes hand) {
    double expected = 0.0;
    double weight = 0.0;
    hand.push_back(-1);
    for (int code = 0; code < cardCount_; ++code) {
        const double p = pDraw_[static_cast<std::size_t>(code)];
        if (p <= 0.0) {
            continue;
        }
        hand.back() = code;
        expected += p * HandValue(Evaluate(hand));
        weight += p;
    }
    if (weight <= 0.0) {
        hand.pop_back();
        return HandValue(Evaluate(hand));  // nothing left to draw
    }
    return expected / weight;
}

void MaestroAI::Observe(const Player& self, const CardList& usedCards,
                        const CardList& takenByOpponent) {
    lastPile_ = usedCards;
    lastTaken_ = takenByOpponent;
    // Within a round the hand changes by at most a draw and a discard between two decisions;
    // a hand of mostly new cards is a new deal, whoever forgot to say so.
    int kept = 0;
    for (const Card* card : self.handPlayer) {
        const int code = CodeOf(card);
        kept += code >= 0 && mine_[static_cast<std::size_t>(code)] ? 1 : 0;
    }
    if (observed_ && kept + 2 < static_cast<int>(self.handPlayer.size())) {
        NewRound();
    }
    observed_ = true;
    mine_.fill(false);
    inPile_.fill(false);
    opponentHolds_.fill(false);
    for (const Card* card : self.handPlayer) {
        const int code = CodeOf(card);
        if (code >= 0) {
            mine_[static_cast<std::size_t>(code)] = true;
            held_[static_cast<std::size_t>(code)] = true;
        }
    }
    for (const Card* card : usedCards) {
        const int code = CodeOf(card);
        if (code >= 0) {
            inPile_[static_cast<std::size_t>(code)] = true;
            if (!held_[static_cast<std::size_t>(code)]) {
                opponentThrew_[static_cast<std::size_t>(code)] = true;
            }
        }
    }
    NoteTakenThisRound(takenByOpponent, usedCards.size());
    EstimateUnseen();
}

void MaestroAI::NoteTakenThisRound(const CardList& takenByOpponent, std::size_t pileSize) {
    std::array<int, kMaxCards> count{};
    int lastCode = -1;
    for (const Card* card : takenByOpponent) {
        lastCode = CodeOf(card);
        if (lastCode >= 0) {
            ++count[static_cast<std::size_t>(lastCode)];
        }
    }
    if (roundStart_) {
        // A list that spans rounds holds, at the first look of a round, only cards taken in
        // earlier ones; except the first face-up card, which an opponent moving first may
        // already have taken (the pile then holds only its discard).
        roundStart_ = false;
        stale_.fill(0);
        if (takenSpansRounds_) {
            stale_ = count;
            if (pileSize == 1 && lastCode >= 0) {
                --stale_[static_cast<std::size_t>(lastCode)];
            }
        }
    }
    opponentKnown_ = 0;
    for (int code = 0; code < cardCount_; ++code) {
        const auto i = static_cast<std::size_t>(code);
        // The opponent's discard takes the oldest entry of its card off the list.
        stale_[i] = std::min(stale_[i], count[i]);
        if (count[i] > stale_[i] && !mine_[i] && !inPile_[i]) {
            opponentHolds_[i] = true;
            ++opponentKnown_;
        }
    }
}

bool MaestroAI::Related(int a, int b, int maxGap) const {
    if (a == b || joker_[static_cast<std::size_t>(a)] || joker_[static_cast<std::size_t>(b)]) {
        return false;
    }
    if (ValueOf(a) == ValueOf(b)) {
        return true;
    }
    return SuitOf(a) == SuitOf(b) && std::abs(ValueOf(a) - ValueOf(b)) <= maxGap;
}

void MaestroAI::EstimateUnseen() {
    std::array<double, kMaxCards> weight{};
    double total = 0.0;
    for (int c = 0; c < cardCount_; ++c) {
        const auto i = static_cast<std::size_t>(c);
        pOpponent_[i] = opponentHolds_[i] ? 1.0 : 0.0;
        pDraw_[i] = 0.0;
        if (mine_[i] || inPile_[i] || opponentHolds_[i]) {
            continue;
        }
        double w = 1.0;
        for (int other = 0; other < cardCount_; ++other) {
            const auto j = static_cast<std::size_t>(other);
            if (opponentRefused_[j] && Related(c, other, 1)) {
                w *= kRefusedFactor;
            }
            if (opponentThrew_[j] && Related(c, other, 2)) {
                w *= ValueOf(c) == ValueOf(other) ? kThrewSameValueFactor : kThrewSameSuitFactor;
            }
            if (opponentHolds_[j] && Related(c, other, 2)) {
                w *= kTakenFactor;
            }
        }
        weight[i] = w;
        total += w;
    }
    if (total <= 0.0) {
        return;
    }
    const double hidden = std::max(0, kHandSize - opponentKnown_);
    double drawTotal = 0.0;
    for (int c = 0; c < cardCount_; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (weight[i] <= 0.0) {
            continue;
        }
        pOpponent_[i] = std::min(1.0, hidden * weight[i] / total);
        pDraw_[i] = 1.0 - pOpponent_[i];
        drawTotal += pDraw_[i];
    }
    if (drawTotal > 0.0) {
        for (double& p : pDraw_) {
            p /= drawTotal;
        }
    }
}

double MaestroAI::OpponentThreat() const {
    return std::min(kMaxThreat,
                    kThreatPerTurn * opponentTurns_ + kThreatPerTakenCard * opponentKnown_);
}

double MaestroAI::Danger(int code) const {
    if (joker_[static_cast<std::size_t>(code)]) {
        return 1.0;  // every level takes a joker
    }
    auto p = [this](int suit, int value) {
        if (value < 1 || value > ranks_) {
            return 0.0;
        }
        const auto i = static_cast<std::size_t>(suit * ranks_ + value - 1);
        return joker_[i] ? 0.0 : pOpponent_[i];
    };
    const int suit = SuitOf(code);
    const int value = ValueOf(code);
    double none = 1.0;  // probability that no meld is completed
    double sameValue[3];
    int n = 0;
    for (int s = 0; s < 4; ++s) {
        if (s != suit) {
            sameValue[n++] = p(s, value);
        }
    }
    for (int a = 0; a < n; ++a) {
        for (int b = a + 1; b < n; ++b) {
            none *= 1.0 - sameValue[a] * sameValue[b];
        }
    }
    const double below2 = p(suit, value - 2), below1 = p(suit, value - 1);
    const double above1 = p(suit, value + 1), above2 = p(suit, value + 2);
    none *= 1.0 - below2 * below1;
    none *= 1.0 - below1 * above1;
    none *= 1.0 - above1 * above2;
    const double partners = std::min(
        1.0, sameValue[0] + sameValue[1] + sameValue[2] + below2 + below1 + above1 + above2);
    for (int c = 0; c < cardCount_; ++c) {
        if (joker_[static_cast<std::size_t>(c)]) {
            none *= 1.0 - pOpponent_[static_cast<std::size_t>(c)] * partners;
        }
    }
    return 1.0 - none;
}

MaestroAI::Plan MaestroAI::ChooseDiscard(const Player& self) {
    Codes hand;
    std::vector<Card*> cards;
    for (Card* card : self.handPlayer) {
        const int code = CodeOf(card);
        if (code >= 0) {
            hand.push_back(code);
            cards.push_back(card);
        }
    }
    scratch_.CloseLimitNumber = self.CloseLimitNumber;
    scratch_.SixCardsLimit = self.SixCardsLimit;
    const double threat = OpponentThreat();
    Plan best;
    for (std::size_t k = 0; k < hand.size(); ++k) {
        Codes rest = hand;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(k));
        const Outlook now = Evaluate(rest);
        const double value = (1.0 - threat) * DrawValue(rest) + threat * now.deadwood +
                             kDangerCost * Danger(hand[k]);
        if (best.card == nullptr || value < best.value) {
            best.card = cards[k];
            best.value = value;
        }
    }
    return best;
}

bool MaestroAI::IsValidCard(const Player& self, const Card* top, const CardList& usedCards,
                            const CardList& takenByOpponent) {
    Observe(self, usedCards, takenByOpponent);
    if (lastThrow_ >= 0 && inPile_[static_cast<std::size_t>(lastThrow_)]) {
        opponentRefused_[static_cast<std::size_t>(lastThrow_)] = true;
    }
    lastThrow_ = -1;
    ++opponentTurns_;
    const int code = CodeOf(top);
    if (code < 0) {
        return false;
    }
    scratch_.CloseLimitNumber = self.CloseLimitNumber;
    scratch_.SixCardsLimit = self.SixCardsLimit;
    const Outlook now = OutlookOf(self);
    Codes hand;
    for (const Card* card : self.handPlayer) {
        const int c = CodeOf(card);
        if (c >= 0) {
            hand.push_back(c);
        }
    }
    Codes taken = hand;
    taken.push_back(code);
    const Outlook withTop = Evaluate(taken);
    // The controller keeps a taken card only when it melds more cards or lets us close.
    if (withTop.numCards <= now.numCards && !withTop.CanClose()) {
        return false;
    }
    return HandValue(withTop) < DrawValue(hand);
}

Card* MaestroAI::ThrowCard(const Player& self, const CardList& usedCards,
                           const CardList& takenByOpponent, int opponentPoints) {
    opponentTotal_ = opponentPoints;
    Observe(self, usedCards, takenByOpponent);
    const Plan plan = ChooseDiscard(self);
    lastThrow_ = CodeOf(plan.card);
    return plan.card;
}

bool MaestroAI::WantsToClose(const Player& self) {
    const Outlook now = OutlookOf(self);
    if (!now.CanClose()) {
        return false;
    }
    if (now.runColor || now.menosDiez) {
        return true;
    }
    if (static_cast<int>(self.handPlayer.size()) <= kHandSize) {
        return false;  // drawing first keeps the knock and may better it
    }
    if (self.totalPoints + now.deadwood > kLosingTotal) {
        return false;  // a knock would lose the match: only "-10" or Tolvena will do
    }
    if (opponentTotal_ + kOpponentDeadwood > kLosingTotal) {
        return true;
    }
    const CardList pile = lastPile_;
    const CardList taken = lastTaken_;
    Observe(self, pile, taken);  // the hand has grown by the card just drawn
    return CloseValue(now) <= ChooseDiscard(self).value + kWaitMargin;
}
