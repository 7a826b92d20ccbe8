#pragma once

// The older menu screen's module: it runs its script and shows the menu interface, current
// while the module lives, over the interface that was current before.

#include "game/screens/ScreenModule.h"

#include <string>

class CMenuInterface;

class CMenusModule : public CScreenModule {
public:
    static constexpr const char* Name = "Menus";
    static constexpr const char* Script = "scp\\Menus.scp";
    static constexpr const char* InterfaceScript = "scp\\MenusInterface.scp";

    // Keeps a copy of the name; null is "".
    explicit CMenusModule(const char* name);
    // The module's script, the menu interface made and made current, then the module script's
    // Initialize, whose result is returned; false when the module's script cannot be made.
    bool Start() override;

    const std::string& GetModuleName() const { return m_moduleName; }
    CMenuInterface* GetInterface() const;

private:
    std::string m_moduleName;
};
