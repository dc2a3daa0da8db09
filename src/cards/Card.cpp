/*
 * Builds a card's identity and animates its scene object frame by frame. The start methods record
 * what is wanted, and Update then advances whichever motion the flags select. Moves and flips
 * share Elapsed, Duration and percent, so a started flip holds a move back until the flip ends.
 * Code that touches the scene object first checks that there is one, so a card without it can
 * still be given an identity.
 */
#include "cards/Card.h"

#include <cmath>
#include <utility>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Sprite.h"

Card::Card(std::string cardID, int value, std::string suit, int deckSize, std::string imagePath) {
    SetIdentity(std::move(cardID), value, std::move(suit), deckSize, std::move(imagePath));
}

void Card::SetIdentity(std::string cardID, int value, std::string suit, int deckSize,
                       std::string imagePath) {
    CardID = std::move(cardID);
    Value = value;
    Suit = std::move(suit);
    // Uses the members because the suit parameter has just been moved from.
    points = PointsFor(Value, Suit, deckSize);
    this->imagePath = std::move(imagePath);
}

int Card::PointsFor(int value, const std::string& suit, int deckSize) {
    if (suit == JOKER_SUIT) {
        return 25;
    }
    // With 40 cards a 7 scores 7 and an 8 scores 10; with 48 cards a 9 still scores 9.
    const int firstTenPointValue = deckSize == 40 ? 8 : 10;
    return value < firstTenPointValue ? value : 10;
}

void Card::SetCard(std::string cardID, const Sprite* Img, int value, std::string suit,
                   Vec2 position, int deckSize) {
    // Without an image the card keeps its earlier path, copied here before SetIdentity overwrites
    // the member.
    std::string path = Img ? Img->path : imagePath;
    SetIdentity(std::move(cardID), value, std::move(suit), deckSize, std::move(path));
    frontCard = Img;
    Position = position;
    Place(position, 0.0f);
}

void Card::StartTransition(float duration, Vec2 NewPos) {
    Duration = duration;
    // Makes the next step of the move take its starting point from where the card stands then,
    // which matters when a flip delays the move.
    isSetDelta = false;
    Active = true;
    isStartedTransition = true;
    destinyPosition = NewPos;
}

void Card::StartFlipDownToUp() {
    // Must run before the flags below change, since it reads them to tell which flip is under way.
    PrepareFlip(true);
    isFlipUpToDown = false;
    isStartedFlip = true;
    isFlipDownToUp = true;
    Active = true;
}

void Card::StartFlipUpToDown() {
    PrepareFlip(false);
    // A face-up flip still waiting for a move's end is dropped too.
    isFlipDownToUp = false;
    isStartedFlip = true;
    isFlipUpToDown = true;
    Active = true;
}

void Card::PrepareFlip(bool faceUp) {
    const bool turningUp = isStartedFlip && isFlipDownToUp;
    const bool turningDown = isFlipUpToDown;
    if (faceUp ? turningUp : turningDown) {
        return;  // the same flip goes on
    }
    if ((faceUp ? turningDown : turningUp) && percent > 0.0f) {
        // The flip under way turns back from the width it has reached.
        percent = 100.0f - percent;
        // Elapsed has to match the mirrored percent, or the flip would end early or late. Turning
        // back at 30 percent continues at 70, where the width is 0.4 as well, so the card does not
        // jump; with a Duration of 0.65, Elapsed becomes 0.455.
        Elapsed = Duration * percent / 100.0f;
        return;
    }
    // A flip of its own clock; a move it interrupts goes on afterwards from where the card is.
    if (isStartedTransition) {
        isSetDelta = false;
    }
    Elapsed = 0.0f;
    percent = 0.0f;
}

void Card::Reset(Vec2 position) {
    Position = position;
    isStartedFlip = false;
    Active = false;
    Selectable = false;
    isFlipUpToDown = false;
    isFlipDownToUp = false;
    isStartedTransition = false;
    isSetDelta = false;
    percent = 0.0f;
    Elapsed = 0.0f;
    IsFromFaceDownToFaceUp = true;
    if (GameObject* o = Object()) {
        o->sprite = backCard;
    }
    Place(position, 0.0f);
}

bool Card::IntersectWith(Vec2 position) const {
    const GameObject* o = Object();
    return o && o->HitTest(position);
}

const Sprite* Card::ShownImage() const {
    const GameObject* o = Object();
    return o ? o->sprite : nullptr;
}

void Card::Place(Vec2 position, float z) {
    if (GameObject* o = Object()) {
        o->position = Vec3(position, z);
        o->rotation = 0.0f;
    }
}

void Card::Awake() {
    // Also here, not only in Start: a deck may reset its cards before their first frame.
    if (const GameObject* o = Object()) {
        backCard = o->sprite;
    }
}

void Card::Start() {
    if (const GameObject* o = Object()) {
        backCard = o->sprite;
    }
    IsFromFaceDownToFaceUp = true;
    percent = 0.0f;
}

void Card::Update(float dt) {
    if (!Active) {
        return;
    }
    if (isStartedTransition && !isStartedFlip) {
        // The move's clock runs at twice the frame time.
        Elapsed += dt;
        Elapsed += dt;
        // Start and distance are fixed once per move; taking them again each frame would measure
        // from a point that is already moving.
        if (!isSetDelta) {
            isSetDelta = true;
            positionDelta = destinyPosition - Position;
            sourcePosition = Position;
        }
        AdvanceMove();
    }
    if (isStartedFlip && isFlipDownToUp) {
        Elapsed += dt;
        AdvanceFlip(dt, true);
    }
    if (isFlipUpToDown) {
        Elapsed += dt;
        AdvanceFlip(dt, false);
    }
}

void Card::AdvanceMove() {
    // Here percent is a fraction from 0 to 1, while a flip counts it from 0 to 100. Both end at
    // zero, so neither scale leaks into the next motion.
    percent = Elapsed / Duration;
    if (Elapsed > Duration) {
        Position = destinyPosition;
        isStartedTransition = false;
        Elapsed = 0.0f;
        percent = 0.0f;
        isSetDelta = false;
        Place(Position, 1.0f);
        // A face-up flip waiting for the move starts now and takes its first step within this same
        // Update call.
        if (Selectable && isFlipDownToUp) {
            isStartedFlip = true;
        }
        return;
    }
    Position = sourcePosition + positionDelta * percent;
    Place(Position, 1.0f);
}

void Card::AdvanceFlip(float dt, bool faceUp) {
    GameObject* o = Object();
    // A percent of zero marks a flip that has not advanced yet. One that turned back carries on
    // above zero, so it makes no second sound.
    if (percent == 0.0f && sound && o) {
        o->GetScene().PlaySound(flipSound);
    }
    // Time ends the flip, not percent, so a card lacking the image or the scene object still
    // finishes and clears its flags.
    if (Elapsed >= Duration) {
        isStartedFlip = false;
        Elapsed = 0.0f;
        percent = 0.0f;
        if (faceUp) {
            Selectable = true;
            isFlipDownToUp = false;
        } else {
            isFlipUpToDown = false;
        }
        if (o) {
            o->scale = Vec3(1.0f, 1.0f, 0.0f);
            // A flip cut short (a shorter move set the duration) still ends on its side.
            if (const Sprite* side = faceUp ? frontCard : backCard) {
                o->sprite = side;
                IsFromFaceDownToFaceUp = !faceUp;
            }
        }
        return;
    }
    const Sprite* image = faceUp ? frontCard : backCard;
    if (!image || !o) {
        return;
    }
    percent += dt / Duration * 100.0f;
    float horizontal;
    if (percent >= 100.0f) {
        percent = 0.0f;
        horizontal = 1.0f;
    } else if (percent < 50.0f) {
        // The width falls from 1 to 0 over the first half and grows back over the second: 25
        // percent gives 0.5, 50 gives 0 and 75 gives 0.5.
        horizontal = (100.0f - 2.0f * std::floor(percent)) / 100.0f;
    } else {
        // The side flag limits the image swap to one per flip. A flip that turned back before the
        // middle finds its side already showing and swaps nothing.
        if (faceUp && IsFromFaceDownToFaceUp) {
            o->sprite = frontCard;
            IsFromFaceDownToFaceUp = false;
        } else if (!faceUp && !IsFromFaceDownToFaceUp) {
            o->sprite = backCard;
            IsFromFaceDownToFaceUp = true;
        }
        horizontal = (2.0f * std::floor(percent) - 100.0f) / 100.0f;
    }
    o->scale = Vec3(horizontal, 1.0f, 0.0f);
}
