#pragma once

// Skill level of the computer opponent. InsaneAI is the level shown as "Extreme".
enum class SelectedAI { Basic, Normal, Hard, VeryHard, InsaneAI, Maestro };

// The level for a level number: 0 Basic, 1 Normal, 2 Hard, 3 VeryHard, 5 Maestro, anything else
// InsaneAI.
SelectedAI SelectedAIFromNumber(int value);
