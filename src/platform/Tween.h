#pragma once

#include <cstdint>
#include <functional>

class Tweener;

// Easing curves. OutQuad is the default of every tween.
enum class Ease { Linear = 0, InQuad = 1, OutQuad = 2, InOutQuad = 3 };

enum class LoopType { Restart = 0, Yoyo = 1 };

struct TweenId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 = no tween
};

// Handle to a running tween. Copyable; every call on a finished or killed tween does nothing.
// Settings apply at once, so set them in the frame the tween is created.
class Tween {
  public:
    Tween() = default;
    Tween(Tweener* owner, TweenId id) : owner_(owner), id_(id) {}

    // Waits this long before starting; a negative delay counts as 0.
    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    // loops < 0 runs without end; a yoyo loop goes forward and back.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Runs when the tween completes (not when it is killed).
    Tween& OnComplete(std::function<void()> callback);

    bool IsActive() const;
    void Kill();

    TweenId Id() const { return id_; }

  private:
    Tweener* owner_ = nullptr;
    TweenId id_;
};
