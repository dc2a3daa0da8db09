#pragma once

#include <functional>

#include "platform/Tween.h"

// Handle to a sequence: tweens played one after another on the sequence's own clock. A tween
// added to a sequence stops running on its own; its delay becomes a pause before it.
class Sequence {
  public:
    Sequence() = default;
    Sequence(Tweener* owner, TweenId id) : owner_(owner), id_(id) {}

    // Adds the tween at the current end of the sequence.
    Sequence& Append(const Tween& tween);
    // Adds a pause at the end; a negative interval counts as 0.
    Sequence& AppendInterval(float seconds);
    // Starts the tween at the given time of the sequence; the end grows to cover it.
    Sequence& Insert(float atSeconds, const Tween& tween);
    Sequence& SetDelay(float seconds);
    Sequence& OnComplete(std::function<void()> callback);

    bool IsActive() const;
    void Kill();
    // Length of the sequence so far (delays and pauses included).
    float Duration() const;

    TweenId Id() const { return id_; }

  private:
    Tweener* owner_ = nullptr;
    TweenId id_;
};
