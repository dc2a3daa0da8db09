#pragma once
#include "tools/BotRunner.h"
