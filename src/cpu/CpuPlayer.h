#pragma once

#include <vector>

#include "cpu/AlmostCombine.h"
#include "cpu/BasicAI.h"
#include "cpu/CardInfo.h"
#include "cpu/ExtremeAI.h"
#include "cpu/HandQueries.h"
#include "cpu/HardAI.h"
#include "cpu/MaestroAI.h"
#include "cpu/NormalAI.h"
#include "cpu/SelectedAI.h"
#include "cpu/VeryHardAI.h"
#include "hand/Player.h"
#include "platform/RandomSource.h"

// The computer opponent: a hand with a level of skill and a store of knowledge about the cards.
// It works on plain card objects; nothing here needs a scene or a window.
//
// What the controller must maintain around the three decisions:
//  - Call FindBestPlay() on this hand after every change of it and before IsValidCard,
//    ThrowCard or CpuCanClose: every decision reads handPlayerAux, multiList and bestPlayCards
//    of the last evaluation.
//  - IsValidCard(top, usedCards) once per turn in which the discard pile is not empty; it counts
//    the turns (the Basic level closes only from its eleventh such turn). usedCards is the discard
//    pile, oldest first, top last. When it answers true, append top to handPlayer (it stays on
//    the pile while ThrowCard runs), evaluate, then ThrowCard.
//  - ThrowCard(usedCards, opponentTotalPoints) on the eight-card hand; none means discard nothing.
//  - cardsTakenByPlayer: append each card the opponent takes from the discard pile; when the
//    opponent discards, remove the first entry whose CardID equals the new top card. Never clear
//    it (not at a new round, not at a reshuffle of the pile).
//  - Reset() at each new round sets turns to 0. totalPoints is the CPU's match total.
//  - SetDeck with the match's deck; only the Maestro level reads it.
//  - SetAIDifficulty once after creation. Levels, behaviours, triangleCards and the grid's
//    combType carry over from turn to turn and from round to round.
class CpuPlayer : public Player {
  public:
    // Uses a process-wide generator for the Normal level's draw.
    CpuPlayer();
    // Draws the Normal level's one-in-five from random, which must outlive the player.
    explicit CpuPlayer(RandomSource& random);

    SelectedAI selectedAI = SelectedAI::VeryHard;
    // Cards the opponent took from the discard pile and still holds, oldest first.
    CardList cardsTakenByPlayer;
    // Triangles found at the Extreme level; entries are only ever added.
    std::vector<CardList> triangleCards;
    BasicAI basicAI;
    NormalAI normalAI;
    HardAI hardAI;
    VeryHardAI veryHardAI;  // also serves the Extreme level's fallback and seven-card check
    ExtremeAI extremeAI;
    MaestroAI maestroAI;
    std::vector<AlmostCombine> almostCombineCardsList;
    CardInfoGrid cardInfo;

    // 0 Basic, 1 Normal, 2 Hard, 3 VeryHard, 5 Maestro, any other number InsaneAI.
    void SetAIDifficulty(int _value);
    // The deck of the match: 40 or 48 cards, joker scheme 0, 1 or 2.
    void SetDeck(int deckSize, int typeJoker) { maestroAI.SetDeck(deckSize, typeJoker); }
    // Empty hand for a new round; also ends the round's memory of the Maestro level.
    void Reset();
    // Whether to take card, the top of the discard pile usedCards, instead of drawing.
    bool IsValidCard(Card* card, const CardList& usedCards);
    // The card of the hand to discard, or none when every card lies in the chosen melds.
    Card* ThrowCard(const CardList& usedCards, int playerPoints);
    // Whether the CPU may close now.
    bool CpuCanClose();

    void InitCardInfo();
    void SetCardInfo(const CardList& usedCards);
    void SetMeldCardInfo(CardInfo& cell);
    void FindAlmostCombinations();
    bool AlmostCombineIsPossible(const AlmostCombine& almostC) const;
    bool CardsInOneMeld(const Card* cardA, const Card* cardB) const;
    bool CardIsInRankTrio(const Card* card) const;
    int FindBestRunOfCard(const Card* card) const;
    static int GetIndexSuit(const Card* card);
    void SetTriangleCards();

  private:
    void LowerProbability(const Card* card);

    RandomSource* random_;
};
