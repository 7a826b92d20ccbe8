#pragma once

#include <exception>

class CApplication;

// The game's three application callbacks, registered during static initialisation.
// Builds the game; until the game object exists it starts no task.
int GameMain(CApplication* application);
// Tears the game down.
int GameShutdown(CApplication* application);
// Writes the exception's text to the debug log as one line.
int GameOnException(std::exception& exception);
