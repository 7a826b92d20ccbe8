#pragma once

// The inventory screen's module ("Atelier"): it runs its script and shows the inventory
// interface over the interface that was current, normally the in-game one, whose dialogue text
// area stays on screen while the inventory is open.

#include "game/screens/ScreenModule.h"

class CAtelierInterface;

class CAtelier : public CScreenModule {
public:
    static constexpr const char* Name = "Atelier";
    static constexpr const char* Script = "scp\\Atelier.scp";
    static constexpr const char* InterfaceScript = "scp\\AtelierInterface.scp";

    CAtelier() = default;
    // Runs Destroy.
    ~CAtelier() override;

    // The module's script, then the inventory interface made and made current; false when the
    // script or the interface cannot be made.
    bool Start() override;
    // The band's text emptied and its area hidden, then the interface goes and the kept one is
    // current again.
    void Destroy() override;
    // The interface passes a display reset on to the in-game interface itself.
    void Release() override { CScriptObject::Release(); }
    void Refresh() override {}

    CAtelierInterface* GetInterface() const;
};
