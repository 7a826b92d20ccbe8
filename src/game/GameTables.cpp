#include "game/GameTables.h"

// The demo's objects that can be in hand when a level loads: the lantern, the torn page and
// the rope it uses, and five more of its harbour house.
std::vector<std::string> GetGameDragObjects()
{
    return {"Lanterne", "Feuillet3", "Cordage", "Ancre", "Filet", "Boussole", "Longuevue", "Coquillage"};
}

// The demo's level "Demo" heads the harbour house's group; the other groups name the places
// of its story.
std::vector<std::vector<std::string>> GetGameLevelGroups()
{
    return {{"Demo", "Grenier", "Cave"}, {"Port", "Phare", "Digue"}, {"Ecluse"}, {"Moulin"}, {"Chapelle"},
            {"Marais", "Dune"}};
}
