#pragma once

// The older journal screen's module: it runs its script and shows the journal interface,
// current while the module lives, over the interface that was current before.

#include "game/screens/ScreenModule.h"

class CJournalInterface;

class CJournal : public CScreenModule {
public:
    static constexpr const char* Name = "Journal";
    static constexpr const char* Script = "scp\\Journal.scp";
    static constexpr const char* InterfaceScript = "scp\\JournalInterface.scp";

    // Tells the journal it is being shown.
    CJournal();
    // The module's script, the journal interface made and made current, then the module
    // script's Initialize, whose result is returned; false when the module's script cannot
    // be made.
    bool Start() override;
    // The screen below is not told of a display reset.
    void Release() override { CScriptObject::Release(); }
    void Refresh() override {}

    CJournalInterface* GetInterface() const;
};
