#pragma once

#include <string>

#include "platform/Behaviour.h"
#include "platform/Vec.h"

struct Sprite;
struct SoundClip;

// One physical card of a match. The identity fields come first and never change once the deck
// has built the card; the table half of the card (images, position, move and flip) builds on
// them. Cards are referred to by pointer: there is exactly one object per physical card.
//
// On the table the card is a behaviour of its scene object and animates itself in its frame
// step: a straight move whose clock runs at twice the frame time, and a flip that narrows the
// card, swaps its image once at the middle and widens it again. A card that was never attached
// to a scene object keeps only its identity (the evaluation code uses it so).
class Card : public Behaviour {
  public:
    // Suit letter of a joker. Any card with this letter melds only as a joker.
    static constexpr const char* JOKER_SUIT = "J";

    Card() = default;
    Card(std::string cardID, int value, std::string suit, int deckSize, std::string imagePath);
    virtual ~Card() = default;

    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;

    // Sets the identity; `points` follows from the suit, the value and the deck size.
    void SetIdentity(std::string cardID, int value, std::string suit, int deckSize,
                     std::string imagePath);

    bool IsJoker() const { return Suit == JOKER_SUIT; }

    // Score of an unmelded card: 25 for a joker, the value below 8 (40 cards) or 10 (48 cards),
    // else 10.
    static int PointsFor(int value, const std::string& suit, int deckSize);

    std::string CardID;
    int points = 0;
    int Value = 0;
    std::string Suit;
    // Asset path of the face image, e.g. "Images/Cards/10B".
    std::string imagePath;

    // --- The card on the table ---

    const Sprite* frontCard = nullptr;  // face image, given by SetCard
    const Sprite* backCard = nullptr;   // the template's image when the card starts
    Vec2 Position;                      // where the card stands, world units
    Vec2 destinyPosition;
    Vec2 sourcePosition;
    Vec2 positionDelta;
    bool Active = false;
    bool Selectable = false;
    bool isFlipUpToDown = false;
    bool isFlipDownToUp = true;
    bool isStartedTransition = false;
    // Duration of the current move or flip; only StartTransition sets it.
    float Duration = DEFAULT_DURATION;
    float Elapsed = 0.0f;
    bool isStartedFlip = false;
    float percent = 0.0f;
    bool IsFromFaceDownToFaceUp = true;
    bool isSetDelta = false;
    bool sound = true;
    // The flip sound of the card template.
    const SoundClip* flipSound = nullptr;

    // Duration of a card that has never been moved.
    static constexpr float DEFAULT_DURATION = 0.65f;

    // Identity, face image and place; the card keeps showing its back.
    void SetCard(std::string cardID, const Sprite* Img, int value, std::string suit, Vec2 position,
                 int deckSize);
    void StartTransition(float duration, Vec2 NewPos);
    // Whatever runs already, the card ends on the side of the last flip requested.
    void StartFlipDownToUp();
    void StartFlipUpToDown();
    bool IsAnimate() const { return isStartedTransition || isStartedFlip || isFlipUpToDown; }
    // Back to `position` face down, with every motion and selection state cleared.
    void Reset(Vec2 position);
    // Whether the card's hit rectangle contains the world point.
    bool IntersectWith(Vec2 position) const;
    // The image the card shows now (nullptr without a scene object).
    const Sprite* ShownImage() const;

    void Awake() override;
    void Start() override;
    void Update(float dt) override;

  private:
    // Sets the clock for a requested flip: the same flip under way goes on, the opposite one
    // turns back from where it is, anything else starts afresh.
    void PrepareFlip(bool faceUp);
    void AdvanceMove();
    // Shared by both flips; faceUp selects the face-up flip.
    void AdvanceFlip(float dt, bool faceUp);
    void Place(Vec2 position, float z);
};
