/*
 * Turns a sorting layer into a string literal; a value outside the enumerators, possible through a
 * cast, gives "Cards".
 */
#include "platform/SortingLayer.h"

const char* SortingLayerName(SortingLayer layer) {
    switch (layer) {
        case SortingLayer::Background:
            return "Background";
        case SortingLayer::Cards:
            return "Cards";
        case SortingLayer::Labels:
            return "Labels";
        case SortingLayer::UI:
            return "UI";
    }
    return "Cards";
}
