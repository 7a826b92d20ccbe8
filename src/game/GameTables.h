#pragma once

// The game's own names that two script functions look up: the objects whose drag a level
// load undoes, and the level names by the group of their display name (groups of 3, 3, 1, 1,
// 1 and 2, whose display names are the texts 4529 to 4534).

#include <string>
#include <vector>

std::vector<std::string> GetGameDragObjects();
std::vector<std::vector<std::string>> GetGameLevelGroups();
