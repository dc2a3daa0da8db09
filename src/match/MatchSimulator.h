#pragma once
#include "tools/MatchSimulator.h"
