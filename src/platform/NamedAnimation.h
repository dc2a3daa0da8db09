#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Sprite;

// An animation made of named states, each lasting a fixed time and showing its frames in turn on
// the object's sprite. When a state ends the animation goes on to the state's `next` state, or
// stops when `next` is empty. Advanced by the engine after the frame steps.
class NamedAnimation {
  public:
    struct State {
        std::string name;
        float length = 1.0f;
        std::vector<const Sprite*> frames;
        std::string next;
    };

    std::vector<State> states;

    // Starts the named state from its beginning; false (and nothing changes) for an unknown name.
    bool Play(std::string_view stateName);
    void Stop();
    bool IsPlaying() const { return current_ >= 0; }
    bool IsInState(std::string_view stateName) const;
    // The current state's name, empty when stopped.
    std::string_view CurrentState() const;
    // Time spent in the current state.
    float StateTime() const { return time_; }

    // Advances by dt; returns the frame to show, or nullptr when stopped or the state has no
    // frames.
    const Sprite* Advance(float dt);

  private:
    int Index(std::string_view stateName) const;
    int current_ = -1;
    float time_ = 0.0f;
};
