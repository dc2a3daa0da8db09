#pragma once

#include <functional>

#include "platform/Sequence.h"
#include "platform/Tween.h"
#include "platform/Vec.h"

class GameObject;

// The tween facility of a scene. Tweens advance with the frame time after the frame steps, so
// headless runs are exact. A tween starts from the value its target has when its delay ends.
class Tweener {
  public:
    virtual ~Tweener() = default;

    virtual Tween MoveTo(GameObject& target, Vec3 to, float duration) = 0;
    virtual Tween ScaleTo(GameObject& target, Vec3 to, float duration) = 0;
    // Tweens the sprite colour (with alpha).
    virtual Tween ColorTo(GameObject& target, Color to, float duration) = 0;
    virtual Sequence NewSequence() = 0;

    // True while a tween or a running sequence holds a tween of this object.
    virtual bool IsTweening(const GameObject& target) const = 0;
    // Kills every tween of the object, without completion callbacks; returns how many.
    virtual int Kill(GameObject& target) = 0;
    virtual void KillAll() = 0;
    // Running tweens and sequences (the tweens inside sequences are not counted).
    virtual int ActiveCount() const = 0;

    // Handle operations (Tween and Sequence forward here).
    virtual void SetDelay(TweenId id, float seconds) = 0;
    virtual void SetEase(TweenId id, Ease ease) = 0;
    virtual void SetLoops(TweenId id, int loops, LoopType type) = 0;
    virtual void SetOnComplete(TweenId id, std::function<void()> callback) = 0;
    virtual bool IsActive(TweenId id) const = 0;
    virtual void Kill(TweenId id) = 0;
    // Places the tween at time `at` of the sequence; the end grows to cover it.
    virtual void SequenceInsert(TweenId sequence, float at, TweenId tween) = 0;
    virtual void SequenceAppendInterval(TweenId sequence, float seconds) = 0;
    virtual float SequenceDuration(TweenId sequence) const = 0;
};
