#pragma once

// The notebook's page handlers: every side of sheets 1 to 9 has eight plain functions, which
// the notebook calls through one fixed dispatch (sheet 10 has none). A page's widgets and zones
// are built by its init handler and deleted by its clear handler, which must accept being
// called when the page was never built. An entry left empty does nothing and handles nothing.
// The files of the pages fill their entries in the table of CarnetPages.cpp; tests may
// replace them.

#include <cstdint>
#include <string>

class CCarnetInterface;
class CItem;
class CLayoutArea;

struct CCarnetPage {
    // The page becomes visible.
    void (*init)(CCarnetInterface& notebook) = nullptr;
    // Before every rebuild, when the screen closes, and at creation.
    void (*clear)(CCarnetInterface& notebook) = nullptr;
    // An area under the mouse gets Enter (entering true) or Leave; true when it was the page's.
    bool (*mouseMove)(CCarnetInterface& notebook, CLayoutArea* area, std::uintptr_t parameter, bool entering) = nullptr;
    // The left button released over an area (event 4, button 1); true when handled.
    bool (*click)(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t event, std::uintptr_t button) = nullptr;
    // The right button pressed over an area (event 3, button 2); true when handled.
    bool (*rightClick)(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t event,
                       std::uintptr_t button) = nullptr;
    // Before the back-to-game button closes the notebook, before a text scroll button acts and
    // before the pages are cleared: what the page put in the hand goes back. True when handled.
    bool (*leave)(CCarnetInterface& notebook) = nullptr;
    // Every frame, from the notebook's update.
    void (*update)(CCarnetInterface& notebook, std::uint32_t time) = nullptr;
    // Every frame, last in the notebook's draw.
    void (*draw)(CCarnetInterface& notebook) = nullptr;
};

// The end of an animation of page 8 recto's animated items: (item, animation name).
using CarnetAnimationHandler = void (*)(CCarnetInterface& notebook, CItem* item, const std::string& name);

namespace CarnetPages {

inline constexpr int FirstSheet = 1;
inline constexpr int LastSheet = 9;
// The sheet whose recto hears the animation ends.
inline constexpr int AnimatedSheet = 8;

// The handlers of a side of a sheet 1 to 9; null for any other sheet.
CCarnetPage* Find(int sheet, bool recto);
// Every entry back to the game's own pages.
void Reset();
// Page 8 recto's animation handler, read and written in place.
CarnetAnimationHandler& AnimationHandler();

} // namespace CarnetPages
