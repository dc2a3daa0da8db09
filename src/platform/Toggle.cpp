/*
 * Keeps a toggle's state and its membership of a group in step; the destructor leaves the group,
 * so the group's list keeps no pointer to a destroyed toggle.
 */
#include "platform/Toggle.h"

#include "platform/ToggleGroup.h"

Toggle::~Toggle() {
    SetGroup(nullptr);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (group_ == group) {
        return;
    }
    if (group_) {
        group_->Remove(this);
    }
    group_ = group;
    if (group_) {
        group_->Add(this);
        // A toggle that joins while on wins over the one already on.
        if (isOn_) {
            group_->TurnOthersOff(this);
        }
    }
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) {
        return;
    }
    isOn_ = on;
    if (on && group_) {
        group_->TurnOthersOff(this);
    }
    if (onValueChanged) {
        onValueChanged(isOn_);
    }
}

// Silent for this toggle only: others switched off still get their callbacks.
void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    if (on && group_) {
        group_->TurnOthersOff(this);
    }
}

void Toggle::Click() {
    if (isOn_ && group_ && !group_->allowSwitchOff) {
        return;
    }
    SetIsOn(!isOn_);
}
