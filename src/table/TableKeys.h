#pragma once

#include "platform/InputState.h"

// The keys of the card table, the same in every match: S draws from the stock (or rebuilds an
// empty stock from the discard pile), D takes the top discard, K, M and T press the knock,
// "-10" and Tolvena buttons, and C or Enter presses Continue.
struct TableKeys {
    bool drawStock = false;
    bool takePile = false;
    bool knock = false;
    bool menosDiez = false;
    bool runColor = false;
    bool proceed = false;  // C
    bool enter = false;

    // The keys that went down in this frame.
    static TableKeys Read(const InputState& input);

    // Of the three close buttons, the one the keys press (K before M before T), or null.
    template <class Button>
    Button* CloseButton(Button* knockButton, Button* menosDiezButton,
                        Button* runColorButton) const {
        if (knock) {
            return knockButton;
        }
        if (menosDiez) {
            return menosDiezButton;
        }
        return runColor ? runColorButton : nullptr;
    }
};
