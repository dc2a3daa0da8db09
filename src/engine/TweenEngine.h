#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Tweener.h"

// The tween facility behind Tweener. Records live in a pool that is reused, so running tweens
// allocate nothing per frame. Completion callbacks run after all tweens of the frame advanced.
// An endless colour loop (a pulsing glow) moves in kPulseSteps steps per leg: its frames repeat,
// so a window at rest draws it only when its colour changes, and its tints recur.
class TweenEngine final : public Tweener {
  public:
    Tween MoveTo(GameObject& target, Vec3 to, float duration) override;
    Tween ScaleTo(GameObject& target, Vec3 to, float duration) override;
    Tween ColorTo(GameObject& target, Color to, float duration) override;
    Sequence NewSequence() override;

    bool IsTweening(const GameObject& target) const override;
    int Kill(GameObject& target) override;
    void KillAll() override;
    int ActiveCount() const override;

    void SetDelay(TweenId id, float seconds) override;
    void SetEase(TweenId id, Ease ease) override;
    void SetLoops(TweenId id, int loops, LoopType type) override;
    void SetOnComplete(TweenId id, std::function<void()> callback) override;
    bool IsActive(TweenId id) const override;
    void Kill(TweenId id) override;
    void SequenceInsert(TweenId sequence, float at, TweenId tween) override;
    void SequenceAppendInterval(TweenId sequence, float seconds) override;
    float SequenceDuration(TweenId sequence) const override;

    // Advances every running tween by dt, then runs the completion callbacks of the frame.
    void Advance(float dt);

    // 12 steps keep a one-second leg smooth to the eye (a step moves a glow's pixels by at most
    // about 5 of 255 levels) while a window at rest draws about 12 frames a second for it.
    static constexpr float kPulseSteps = 12.0f;

  private:
    enum class Kind : std::uint8_t { Move, Scale, Color, Sequence };

    struct Record {
        std::uint32_t generation = 1;
        bool alive = false;
        Kind kind = Kind::Move;
        GameObject* target = nullptr;
        std::array<float, 4> from{};
        std::array<float, 4> to{};
        float duration = 0.0f;
        float delay = 0.0f;
        float elapsed = 0.0f;
        bool started = false;
        bool done = false;
        Ease ease = Ease::OutQuad;
        int loops = 1;
        LoopType loopType = LoopType::Restart;
        std::function<void()> onComplete;
        int parent = -1;                // index of the owning sequence, -1 when it runs on its own
        float offset = 0.0f;            // start time within the owning sequence
        std::vector<TweenId> children;  // sequences only
        float length = 0.0f;            // sequences only: end of the last step
    };

    // A free record (or a new one), reset to a live tween of this kind; returns its index.
    int Acquire(Kind kind);
    Tween Create(Kind kind, GameObject& target, std::array<float, 4> to, float duration);
    Record* Get(TweenId id);
    const Record* Get(TweenId id) const;
    void Free(int index);
    // Advances a tween to `time` seconds after its placement; true when it has ended.
    bool Step(Record& r, float time);
    void Capture(Record& r);
    void Apply(Record& r, float fraction);
    float Span(const Record& r) const;

    std::vector<Record> records_;
    std::vector<int> free_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
    int activeCount_ = 0;
};
