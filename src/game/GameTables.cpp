#include "game/GameTables.h"

std::vector<std::string> GetGameDragObjects() { return {}; }

std::vector<std::vector<std::string>> GetGameLevelGroups() { return {}; }
