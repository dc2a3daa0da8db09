#pragma once

#include "platform/Tween.h"

// The eased fraction of a tween at linear progress t (0..1).
float ApplyEase(Ease ease, float t);
