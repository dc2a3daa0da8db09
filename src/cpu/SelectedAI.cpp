/*
 * Maps a level number to a skill level case by case, so 4, -1 and 9 alike end up as InsaneAI.
 */
#include "cpu/SelectedAI.h"

SelectedAI SelectedAIFromNumber(int value) {
    switch (value) {
        case 0:
            return SelectedAI::Basic;
        case 1:
            return SelectedAI::Normal;
        case 2:
            return SelectedAI::Hard;
        case 3:
            return SelectedAI::VeryHard;
        case 5:
            return SelectedAI::Maestro;
        default:
            return SelectedAI::InsaneAI;
    }
}
