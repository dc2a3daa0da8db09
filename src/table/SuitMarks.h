#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Vec.h"

class Card;
class GameObject;
class Scene;

// The suit's emblem beside the corner index of every card that shows its face, so that the
// suits can be told apart by shape as well as by colour. It follows its card in LateUpdate,
// after the cards have moved, and is drawn just above it.
class SuitMarks : public Behaviour {
  public:
    // Where the mark's centre stands from the card's centre, and its side, in world units.
    static constexpr Vec2 kOffset{-0.23f, 0.745f};
    static constexpr float kSide = 0.21f;

    // A mark for each card of `cards`, on an object of its own in the scene.
    static SuitMarks& AddTo(Scene& scene, const std::vector<Card*>& cards);

    void LateUpdate(float dt) override;

    // The mark of a card of the deck, or null.
    const GameObject* MarkOf(const Card* card) const;

  private:
    struct Mark {
        const Card* card;
        GameObject* object;
    };
    std::vector<Mark> marks_;
};
