/*
 * Estimates text width from its code points: ten at size 20 measure 110 by 20.
 */
#include "engine/Backend.h"

#include "platform/InputField.h"

Vec2 Backend::MeasureText(std::string_view text, float size) const {
    return {0.55f * size * static_cast<float>(InputField::CodePointCount(text)), size};
}
