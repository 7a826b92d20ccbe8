#pragma once

// The notebook screen's module ("Carnet"): it runs its script and shows the notebook interface
// over the interface that was current. The inventory screen sets the snapshot flag on the
// module the factory gives it, so that the notebook draws itself once into the notebook
// thumbnail and closes. The notebook's sub-blocks of a saved game's inventory block are read
// and written here too.

#include "game/screens/ScreenModule.h"

#include <cstdio>

class CCarnetInterface;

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
    // Tool page 0 to 7: its index, the count of its tools of row 0, then each tool.
    static bool WritePage(int page, std::FILE* file);
    static bool ReadPage(std::FILE* file);
    // The page puzzles' values (CCarnetPuzzleState), 203 bytes.
    static bool WritePuzzleState(std::FILE* file);
    static bool ReadPuzzleState(std::FILE* file);

private:
    bool m_snapshot = false;
};
