#include "game/screens/notebook/CarnetPages.h"

#include <array>
#include <cstddef>

namespace {

struct SheetPages {
    CCarnetPage verso;
    CCarnetPage recto;
};

// Sheets 1 to 9. The pages' own files give their handlers here; an entry left empty handles
// nothing.
std::array<SheetPages, CarnetPages::LastSheet> g_pages = {};

CarnetAnimationHandler g_animation = nullptr;

} // namespace

namespace CarnetPages {

CCarnetPage* Find(int sheet, bool recto)
{
    if (sheet < FirstSheet || sheet > LastSheet)
        return nullptr;
    SheetPages& pages = g_pages[std::size_t(sheet - FirstSheet)];
    return recto ? &pages.recto : &pages.verso;
}

CarnetAnimationHandler& AnimationHandler() { return g_animation; }

} // namespace CarnetPages
