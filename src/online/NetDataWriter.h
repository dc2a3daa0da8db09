#pragma once
#include "protocol/NetDataWriter.h"
