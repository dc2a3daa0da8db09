#pragma once
#include "protocol/NetDataReader.h"
