#include "engine/LabelFit.h"

#include <algorithm>

#include "platform/GameObject.h"

float LabelFit::Room(const GameObject& o) {
    if (o.label && o.label->maxWidth > 0.0f) {
        return o.label->maxWidth * 100.0f;
    }
    if (!o.label || !o.hasHitRect) {
        return 0.0f;
    }
    if (o.button) {
        return o.hitRect.width * 100.0f * 0.9f;  // centred, with a margin at both ends
    }
    if (o.toggle) {
        // The caption starts at the position and runs to the hit rectangle's right end.
        return (o.hitRect.x + o.hitRect.width) * 100.0f - 4.0f;
    }
    return 0.0f;
}

float LabelFit::DrawSize(const GameObject& o, float textScale, const Measure& width) {
    const float own = o.label ? o.label->size : 0.0f;
    const float scaled = own * textScale;
    const float room = Room(o);
    if (textScale <= 1.0f || room <= 0.0f) {
        return scaled;
    }
    const float wide = width(o.label->text, scaled);
    if (wide <= room) {
        return scaled;
    }
    return std::max(own, scaled * room / wide);
}
