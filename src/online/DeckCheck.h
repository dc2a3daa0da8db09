#pragma once

#include <string>
#include <vector>

// Checks one round's deck after the server reveals its seed: the seed must give the commitment
// sent when the round was dealt, and the deal replayed from it must agree with every card this
// seat saw (its own hand, the first discard, its stock draws, the face-up card and size of every
// reshuffle, the opponent's moves and the hand it revealed).
class DeckCheck {
  public:
    // A new round. `ownHand` is this seat's dealt hand.
    void Begin(std::string commitment, bool dealer, std::vector<std::string> ownHand,
               std::string firstDiscard);

    void OwnDraw(const std::string& card);
    void RivalDraw();
    void RivalTake(const std::string& card);
    void RivalDiscard(const std::string& card);
    // Cards that went from one hand onto the other's melds.
    void OwnLayoff(const std::string& card);
    void RivalLayoff(const std::string& card);
    // A refill: the pile bottom to top as it stood, the card left face up and the new stock's size.
    void Reshuffle(std::vector<std::string> pile, std::string faceUp, int stockCount);

    // The round is not recorded any more.
    void Cancel() {
        active_ = false;
        events_.clear();
    }
    // Whether a round is being recorded.
    bool Active() const { return active_; }

    // Empty when the round agrees with `seedHex`, else what did not. The round's record ends.
    std::string Finish(const std::string& seedHex, const std::vector<std::string>& rivalHand);

  private:
    enum class Kind {
        OwnDraw,
        RivalDraw,
        RivalTake,
        RivalDiscard,
        OwnLayoff,
        RivalLayoff,
        Shuffle
    };
    struct Event {
        Kind kind;
        std::string card;
        std::vector<std::string> pile;
        int count = 0;
    };

    void Add(Event event);
    std::string Replay(const std::string& seedHex, const std::vector<std::string>& rivalHand) const;

    bool active_ = false;
    std::string commitment_;
    bool dealer_ = false;
    std::vector<std::string> ownHand_;
    std::string firstDiscard_;
    std::vector<Event> events_;
};
