#pragma once

// How a round was closed, as the statistics and the score sheet keep it.
enum class CloseKind { knock, menosdiez, runcolor };
