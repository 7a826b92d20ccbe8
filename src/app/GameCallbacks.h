#pragma once

#include <exception>

class CApplication;

// The game's three application callbacks, registered during static initialisation.
// Ignores SIGXFSZ, then builds and starts the game; a game that does not start ends the program with code 0.
int GameMain(CApplication* application);
// Deletes the game.
int GameShutdown(CApplication* application);
// Writes the exception's text to the debug log as one line.
int GameOnException(std::exception& exception);
