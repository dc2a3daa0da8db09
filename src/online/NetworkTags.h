#pragma once
#include "protocol/NetworkTags.h"
