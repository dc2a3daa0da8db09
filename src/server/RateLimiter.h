#pragma once
#include "platform/RateLimiter.h"
