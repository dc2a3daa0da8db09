#pragma once
#include "tools/MatchAudit.h"
