#pragma once
#include "table/MatchRules.h"
