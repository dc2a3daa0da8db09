#pragma once

class PreferenceStore;

// The accessibility settings, all off unless stored as 1: the suit's emblem beside each card's
// corner index, larger texts, card moves without motion, and a discard that takes a second tap.
struct AccessOptions {
    // Texts of the table and the menus grow by this much with the larger text on.
    static constexpr float kLargeTextScale = 1.25f;

    bool suitMarks = false;
    bool largeText = false;
    bool reducedMotion = false;
    bool confirmDiscard = false;

    static AccessOptions Read(const PreferenceStore& store);
    float TextScale() const { return largeText ? kLargeTextScale : 1.0f; }
};
