#pragma once
#include "tools/OnlineBot.h"
