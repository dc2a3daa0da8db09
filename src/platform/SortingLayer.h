#pragma once

// Sorting layers, drawn in this order; within a layer by sorting order, then creation order.
enum class SortingLayer { Background = 0, Cards = 1, Labels = 2, UI = 3 };

// Layer name as scenes spell it ("Background", "Cards", "Labels", "UI").
const char* SortingLayerName(SortingLayer layer);
