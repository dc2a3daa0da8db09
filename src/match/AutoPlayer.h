#pragma once
#include "tools/AutoPlayer.h"
