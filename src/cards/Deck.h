#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cards/Card.h"
#include "platform/Behaviour.h"
#include "platform/Sequence.h"
#include "platform/Vec.h"

class RandomSource;
struct ObjectTemplate;

// Every card object of a match, in dealing order. Built once per match controller; the cards
// are reused from round to round and handed out by `deckIndex`.
//
// On its scene object the deck instantiates its cards from `CardPrefab` (the card's look: back
// image, size, hit rectangle; its setup may attach the Card and set the flip sound, otherwise the
// deck attaches a plain Card). A deck that is not attached to a scene owns plain cards, so tools
// and tests can shuffle and deal without a table.
class Deck : public Behaviour {
  public:
    Deck() = default;
    ~Deck() override;
    Deck(const Deck&) = delete;
    Deck& operator=(const Deck&) = delete;

    std::vector<Card*> _deck;
    int deckIndex = 0;
    bool IsShuffling = false;
    // Deck size of the current match (jokers not counted); 54 until the first deck is built.
    // One value for the class on each thread, so engines on several threads do not race.
    static inline thread_local int tam = 54;
    const ObjectTemplate* CardPrefab = nullptr;
    std::vector<Sequence> listSeq;

    // Random source of the shuffles. Without one each Shuffle() seeds a new generator from the
    // clock; tools and tests set one so a match repeats with a seed.
    RandomSource* random = nullptr;

    void Awake() override;

    // Builds the cards face down at the deck position. _deckSize is 40 or 48, typeJoker 0, 1 or 2
    // (anything else builds nothing and logs an error).
    void InitComponents(int _deckSize, int typeJoker);
    // n exchanges, each with a position drawn from the whole deck.
    void Shuffle();
    // Puts the cards in the order of the identifiers (the server's order).
    void Shuffle(const std::vector<std::string>& _deckS);
    // Every card back to the deck face down, deckIndex 0, then Shuffle().
    void Reset();
    void ResetWithoutShuffle();
    // Starts the 4.2 s shuffle animation of all cards.
    void ShowShuffleAnimation();
    // Drops finished sequences from listSeq, last to first.
    void UpdateListSeq();
    static void SwapValues(std::vector<Card*>& source, int index1, int index2);
    // Fixed arrangements for trying closes by hand.
    void PutJoker();
    void RunColorPlayer();

    // The deck position in world units.
    static Vec2 DeckPosition();

  private:
    void Exchange(int i, int j);
    std::vector<std::unique_ptr<Card>> ownedCards_;
};
