#pragma once
#include "protocol/OnlineNameRule.h"
