#pragma once
#include "frontend/DeckPreviewScene.h"
