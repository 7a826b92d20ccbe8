#pragma once

// The game's own names that two script functions look up: the objects whose drag a level
// load undoes, and the level names by the group of their display name (groups of 3, 3, 1, 1,
// 1 and 2). Both lists stay empty until the game names its levels and objects.

#include <string>
#include <vector>

std::vector<std::string> GetGameDragObjects();
std::vector<std::vector<std::string>> GetGameLevelGroups();
