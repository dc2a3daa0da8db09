#pragma once
#include "tools/LoadTestBot.h"
