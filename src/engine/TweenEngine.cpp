/*
 * Animates the position, scale and colour of game objects, alone or as steps of a sequence.
 * Creating a tween takes a record from the pool and hands back its index with a generation; later
 * calls on that handle go through Get, which finds nothing once the record has been freed. Advance
 * moves the clock of each record that runs on its own, Step turns time into a fraction of a leg,
 * and Apply writes the eased value to the target. Callbacks wait in pending_ until the loop over
 * the pool is over.
 */
#include "engine/TweenEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/Easing.h"
#include "platform/GameObject.h"

namespace {

std::array<float, 4> FromVec(Vec3 v) {
    return {v.x, v.y, v.z, 0.0f};
}
std::array<float, 4> FromColor(Color c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

// Reuses the most recently freed slot before growing the pool. The reference is taken only after
// emplace_back, which can move the records, and the generation survives the reset so that handles
// to the slot's former tween stay stale.
int TweenEngine::Acquire(Kind kind) {
    int index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<int>(records_.size());
        records_.emplace_back();
    }
    Record& r = records_[static_cast<std::size_t>(index)];
    std::uint32_t generation = r.generation;
    std::vector<TweenId> children = std::move(r.children);  // keep the capacity
    children.clear();
    r = Record{};
    r.generation = generation;
    r.alive = true;
    r.kind = kind;
    r.children = std::move(children);
    ++activeCount_;
    return index;
}

// A negative duration becomes zero, which Step treats as an instant change. The starting value is
// read later, in Capture. The increment of tweenCount_ is paired with the decrement in Free.
Tween TweenEngine::Create(Kind kind, GameObject& target, std::array<float, 4> to, float duration) {
    const int index = Acquire(kind);
    Record& r = records_[static_cast<std::size_t>(index)];
    r.target = &target;
    r.to = to;
    r.duration = std::max(0.0f, duration);
    ++target.tweenCount_;
    return Tween(this, TweenId{static_cast<std::uint32_t>(index), r.generation});
}

Tween TweenEngine::MoveTo(GameObject& target, Vec3 to, float duration) {
    return Create(Kind::Move, target, FromVec(to), duration);
}

Tween TweenEngine::ScaleTo(GameObject& target, Vec3 to, float duration) {
    return Create(Kind::Scale, target, FromVec(to), duration);
}

Tween TweenEngine::ColorTo(GameObject& target, Color to, float duration) {
    return Create(Kind::Color, target, FromColor(to), duration);
}

Sequence TweenEngine::NewSequence() {
    const int index = Acquire(Kind::Sequence);
    return Sequence(this, TweenId{static_cast<std::uint32_t>(index),
                                  records_[static_cast<std::size_t>(index)].generation});
}

// Returns null for generation 0, an index outside the pool, a dead record or a slot reused since.
// The pointer holds only until the pool grows.
TweenEngine::Record* TweenEngine::Get(TweenId id) {
    if (id.generation == 0 || id.index >= records_.size()) {
        return nullptr;
    }
    Record& r = records_[id.index];
    return (r.alive && r.generation == id.generation) ? &r : nullptr;
}

const TweenEngine::Record* TweenEngine::Get(TweenId id) const {
    return const_cast<TweenEngine*>(this)->Get(id);
}

// Raising the generation cuts off old handles; on wrap-around it skips 0, which Get rejects. A
// sequence takes its children with it, except those killed earlier, whose ids no longer resolve.
void TweenEngine::Free(int index) {
    Record& r = records_[static_cast<std::size_t>(index)];
    if (!r.alive) {
        return;
    }
    r.alive = false;
    if (++r.generation == 0) {
        r.generation = 1;
    }
    if (r.target) {
        --r.target->tweenCount_;
        r.target = nullptr;
    }
    // SequenceInsert already took a placed tween out of the count, so subtracting it here would
    // count it twice.
    if (r.parent < 0) {
        --activeCount_;
    }
    r.onComplete = nullptr;
    if (r.kind == Kind::Sequence) {
        for (TweenId child : r.children) {
            if (Get(child)) {
                Free(static_cast<int>(child.index));
            }
        }
        r.children.clear();
    }
    free_.push_back(index);
}

// A step that has ended still counts until its sequence is freed or the step is killed.
bool TweenEngine::IsTweening(const GameObject& target) const {
    return target.tweenCount_ > 0;
}

// The count on the target lets the scan stop once its last tween is gone. Killed tweens do not run
// their completion callbacks.
int TweenEngine::Kill(GameObject& target) {
    int killed = 0;
    for (std::size_t i = 0; i < records_.size() && target.tweenCount_ > 0; ++i) {
        if (records_[i].alive && records_[i].target == &target) {
            Free(static_cast<int>(i));
            ++killed;
        }
    }
    return killed;
}

void TweenEngine::KillAll() {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].alive && records_[i].parent < 0) {
            Free(static_cast<int>(i));
        }
    }
    pending_.clear();
}

int TweenEngine::ActiveCount() const {
    return activeCount_;
}

// An endless tween counts as one leg, so a sequence holding it gets a finite length. With delay
// 0.5 and duration 1, three loops span 3.5 seconds and endless loops 1.5.
float TweenEngine::Span(const Record& r) const {
    int loops = r.loops < 0 ? 1 : r.loops;
    return r.delay + r.duration * static_cast<float>(loops);
}

void TweenEngine::SetDelay(TweenId id, float seconds) {
    Record* r = Get(id);
    if (!r) {
        return;
    }
    r->delay = std::max(0.0f, seconds);
    if (r->parent >= 0) {
        Record& seq = records_[static_cast<std::size_t>(r->parent)];
        // The length can only grow here: offset 1, delay 0.5 and duration 2 make it at least 3.5
        // seconds.
        seq.length = std::max(seq.length, r->offset + Span(*r));
    }
}

void TweenEngine::SetEase(TweenId id, Ease ease) {
    if (Record* r = Get(id)) {
        r->ease = ease;
    }
}

void TweenEngine::SetLoops(TweenId id, int loops, LoopType type) {
    Record* r = Get(id);
    if (!r || r->kind == Kind::Sequence) {
        return;
    }
    r->loops = loops == 0 ? 1 : loops;
    r->loopType = type;
}

void TweenEngine::SetOnComplete(TweenId id, std::function<void()> callback) {
    if (Record* r = Get(id)) {
        r->onComplete = std::move(callback);
    }
}

bool TweenEngine::IsActive(TweenId id) const {
    return Get(id) != nullptr;
}

void TweenEngine::Kill(TweenId id) {
    if (Get(id)) {
        Free(static_cast<int>(id.index));
    }
}

// A tween can be placed once, and a sequence cannot be placed in another; such calls change
// nothing.
void TweenEngine::SequenceInsert(TweenId sequence, float at, TweenId tween) {
    Record* seq = Get(sequence);
    Record* t = Get(tween);
    if (!seq || !t || seq->kind != Kind::Sequence || t->kind == Kind::Sequence || t->parent >= 0) {
        return;
    }
    t->parent = static_cast<int>(sequence.index);
    t->offset = std::max(0.0f, at);
    t->elapsed = 0.0f;
    --activeCount_;  // it now runs on the sequence's clock
    seq->children.push_back(tween);
    seq->length = std::max(seq->length, t->offset + Span(*t));
}

void TweenEngine::SequenceAppendInterval(TweenId sequence, float seconds) {
    Record* seq = Get(sequence);
    if (seq && seq->kind == Kind::Sequence) {
        // Moves the end later without adding a step: length 3 and an interval of 0.5 give 3.5.
        seq->length += std::max(0.0f, seconds);
    }
}

float TweenEngine::SequenceDuration(TweenId sequence) const {
    const Record* seq = Get(sequence);
    return (seq && seq->kind == Kind::Sequence) ? seq->delay + seq->length : 0.0f;
}

// Runs once the delay is over, so the tween starts from the value its target has by then.
void TweenEngine::Capture(Record& r) {
    GameObject& o = *r.target;
    switch (r.kind) {
        case Kind::Move:
            r.from = FromVec(o.position);
            break;
        case Kind::Scale:
            r.from = FromVec(o.scale);
            break;
        case Kind::Color:
            r.from = FromColor(o.color);
            break;
        case Kind::Sequence:
            break;
    }
}

void TweenEngine::Apply(Record& r, float fraction) {
    float e = ApplyEase(r.ease, fraction);
    if (r.kind == Kind::Color && r.loops < 0) {
        // An eased value of 0.3 becomes 3.6, rounds to 4 and yields 4/12, about 0.333.
        e = std::round(e * kPulseSteps) / kPulseSteps;
    }
    std::array<float, 4> v;
    for (std::size_t k = 0; k < 4; ++k) {
        v[k] = r.from[k] + (r.to[k] - r.from[k]) * e;
    }
    // Writes the stored ends themselves, whatever the ease returned and free of interpolation
    // rounding.
    if (fraction >= 1.0f) {
        v = r.to;
    } else if (fraction <= 0.0f) {
        v = r.from;
    }
    GameObject& o = *r.target;
    switch (r.kind) {
        case Kind::Move:
            o.position = Vec3(v[0], v[1], v[2]);
            break;
        case Kind::Scale:
            o.scale = Vec3(v[0], v[1], v[2]);
            break;
        case Kind::Color:
            o.color = Color{v[0], v[1], v[2], v[3]};
            break;
        case Kind::Sequence:
            break;
    }
}

bool TweenEngine::Step(Record& r, float time) {
    if (time < r.delay) {
        return false;
    }
    if (!r.started) {
        Capture(r);
        r.started = true;
    }
    float active = time - r.delay;
    // Keeps the division below from dividing by zero. An endless tween of zero length stays alive
    // and writes its end value each frame.
    if (r.duration <= 0.0f) {
        Apply(r, 1.0f);
        return r.loops >= 0;
    }
    float cycles = active / r.duration;
    if (r.loops >= 0 && cycles >= static_cast<float>(r.loops)) {
        // An even number of yoyo legs finishes where it began: two legs go there and back, three
        // end at the target value.
        bool endsBack = r.loopType == LoopType::Yoyo && r.loops % 2 == 0;
        Apply(r, endsBack ? 0.0f : 1.0f);
        return true;
    }
    float whole = std::floor(cycles);
    float phase = cycles - whole;
    // Odd legs run backwards. With duration 2, at 3.5 seconds past the delay, cycles is 1.75, so
    // phase 0.75 turns into 0.25.
    if (r.loopType == LoopType::Yoyo && static_cast<long long>(whole) % 2 == 1) {
        phase = 1.0f - phase;
    }
    Apply(r, phase);
    return false;
}

void TweenEngine::Advance(float dt) {
    // Records created by callbacks are added after this loop, so the size is fixed here.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        // A placed tween is stepped by its sequence below; stepping it here as well would run it
        // on two clocks.
        if (!r.alive || r.parent >= 0) {
            continue;
        }
        r.elapsed += dt;
        if (r.kind != Kind::Sequence) {
            if (Step(r, r.elapsed)) {
                if (r.onComplete) {
                    // Moved out before Free, which clears the callback.
                    pending_.push_back(std::move(r.onComplete));
                }
                Free(static_cast<int>(i));
            }
            continue;
        }
        float t = r.elapsed - r.delay;
        if (t < 0.0f) {
            continue;
        }
        // Steps run in the order they were inserted, so if two write the same property in one
        // frame, the later one wins.
        for (TweenId childId : r.children) {
            Record* c = Get(childId);
            if (!c || c->done) {
                continue;
            }
            float local = t - c->offset;
            if (local < 0.0f) {
                continue;
            }
            if (Step(*c, local)) {
                c->done = true;
                if (c->onComplete) {
                    pending_.push_back(std::move(c->onComplete));
                }
            }
        }
        // Checked after the steps, so this frame's values are written and their callbacks queued
        // before the sequence ends.
        if (t >= r.length) {
            if (r.onComplete) {
                pending_.push_back(std::move(r.onComplete));
            }
            Free(static_cast<int>(i));
        }
    }
    // Callbacks may create tweens and so move the records; by now no reference into the pool is
    // held. Swapping keeps the capacity of both vectors.
    running_.swap(pending_);
    for (auto& callback : running_) {
        callback();
    }
    running_.clear();
}
