#pragma once

// The notebook screen's module ("Carnet"): it runs its script and shows the notebook interface
// over the interface that was current. The inventory screen sets the snapshot flag on the
// module the factory gives it, so that the notebook draws itself once into the notebook
// thumbnail and closes. The notebook's sub-blocks of a saved game's inventory block are read
// and written here too.

#include "game/inventory/Inventory.h"
#include "game/screens/ScreenModule.h"

#include <cstdio>

class CCarnetInterface;
struct CCarnetPuzzleState;

class CCarnet : public CScreenModule {
public:
    static constexpr const char* Name = "Carnet";
    static constexpr const char* Script = "scp\\Carnet.scp";
    static constexpr const char* InterfaceScript = "scp\\CarnetInterface.scp";

    CCarnet() = default;
    // Runs Destroy.
    ~CCarnet() override;

    // The module's script (false when it cannot be made), the notebook interface made with the
    // snapshot flag and made current, then the module script's Initialize, whose result is
    // returned.
    bool Start() override;
    // The screen below is not told of a display reset.
    void Release() override { CScriptObject::Release(); }
    void Refresh() override {}

    void SetSnapshot(bool snapshot) { m_snapshot = snapshot; }
    bool IsSnapshot() const { return m_snapshot; }
    CCarnetInterface* GetInterface() const;

    //-- The notebook's sub-blocks of the inventory block, field by field on the save stream
    // Tool page p (0 to 7): p, the count n of row 0's tools in columns 0 to 2, then for each
    // of them in column order its row, column and slot entry record. Looking the three keys up
    // adds the missing ones as empty slots.
    static bool WritePage(int page, std::FILE* file);
    // One page block into pages (the eight tool pages): the page named is emptied, then
    // filled. False for a page index outside 0 to 7, a count above 3, a key outside row 0,
    // columns 0 to 2, or a short record. Restores read into a staged copy, applied later.
    static bool ReadPage(std::FILE* file, CInventory::ToolPage* pages);
    // The 203 bytes of the page puzzles: the gear centres, the fountain's place variables
    // (nPlaceT2 twice) and press state, the sign code's 75 bytes, each wheel's low byte three
    // times.
    static bool WritePuzzleState(std::FILE* file);
    // The same 203 bytes into state; a wheel byte above 35 reads as 0.
    static bool ReadPuzzleState(std::FILE* file, CCarnetPuzzleState& state);

private:
    bool m_snapshot = false;
};
