/*
 * Plays a chain of named states by keeping the index of the current one and the time spent in it.
 * Time left over when a state ends carries into the next, so long frames do not slow the chain.
 * The index refers into the public states list, which must not shrink below it during play.
 */
#include "platform/NamedAnimation.h"

int NamedAnimation::Index(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool NamedAnimation::Play(std::string_view stateName) {
    int i = Index(stateName);
    if (i < 0) {
        return false;
    }
    current_ = i;
    time_ = 0.0f;
    return true;
}

void NamedAnimation::Stop() {
    current_ = -1;
    time_ = 0.0f;
}

bool NamedAnimation::IsInState(std::string_view stateName) const {
    return current_ >= 0 && states[static_cast<std::size_t>(current_)].name == stateName;
}

std::string_view NamedAnimation::CurrentState() const {
    if (current_ < 0) {
        return {};
    }
    return states[static_cast<std::size_t>(current_)].name;
}

const Sprite* NamedAnimation::Advance(float dt) {
    // A chain of states may end several times in one long frame; bound the hops by the count.
    for (std::size_t hops = 0; current_ >= 0 && hops <= states.size(); ++hops) {
        const State& s = states[static_cast<std::size_t>(current_)];
        if (time_ + dt < s.length) {
            time_ += dt;
            if (s.frames.empty()) {
                return nullptr;
            }
            auto n = s.frames.size();
            // With 4 frames, length 1 and time 0.3 this gives 1.2, so frame 1; the clamp below
            // covers rounding up to n.
            auto k = static_cast<std::size_t>(time_ / s.length * static_cast<float>(n));
            return s.frames[k < n ? k : n - 1];
        }
        // At time 0.4 of a 0.5 state, a dt of 0.3 leaves 0.2 for the next one.
        dt -= s.length - time_;
        time_ = 0.0f;
        // A next name that matches no state also gives -1 and stops the animation.
        current_ = s.next.empty() ? -1 : Index(s.next);
    }
    return nullptr;
}
