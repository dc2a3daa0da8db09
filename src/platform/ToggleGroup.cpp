/*
 * Holds plain pointers to toggles it does not own, which join and leave through Toggle::SetGroup.
 */
#include "platform/ToggleGroup.h"

#include <algorithm>

#include "platform/Toggle.h"

// Clears the back pointers, so a toggle that outlives the group does not call Remove on it.
ToggleGroup::~ToggleGroup() {
    for (Toggle* t : toggles_) {
        t->group_ = nullptr;
    }
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* t : toggles_) {
        if (t->IsOn()) {
            return t;
        }
    }
    return nullptr;
}

void ToggleGroup::Add(Toggle* t) {
    if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) {
        toggles_.push_back(t);
    }
}

void ToggleGroup::Remove(Toggle* t) {
    toggles_.erase(std::remove(toggles_.begin(), toggles_.end(), t), toggles_.end());
}

void ToggleGroup::TurnOthersOff(Toggle* keep) {
    // Index loop: a callback may add toggles to the group.
    for (std::size_t i = 0; i < toggles_.size(); ++i) {
        Toggle* t = toggles_[i];
        if (t != keep && t->IsOn()) {
            // Written directly, before the callback, so the callback already sees this toggle off.
            t->isOn_ = false;
            if (t->onValueChanged) {
                t->onValueChanged(false);
            }
        }
    }
}
