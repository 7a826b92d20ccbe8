#pragma once

// The zoomer's screen module: a close-up picture with commentary texts paged in the in-game
// band, which the screen borrows while it is open. Nothing in the game's factory makes it.

#include "game/screens/ScreenModule.h"

#include <string>

class CFendralZoomerInterface;

class CFendralZoomer : public CScreenModule {
public:
    static constexpr const char* Name = "FendralZoomer";
    static constexpr const char* DefaultScript = "scp\\FendralZoomer.scp";
    static constexpr const char* DefaultInterfaceScript = "scp\\FendralZoomerInterface.scp";

    // Null for either script: its default.
    CFendralZoomer(const char* script = nullptr, const char* interfaceScript = nullptr);
    // The module's script, the zoomer made current before it is created with its own script
    // (whose Initialize therefore finds it current), then the module script's Initialize,
    // whose result is returned; false when the module's script cannot be made.
    bool Start() override;

    const std::string& GetModuleScript() const { return m_script; }
    const std::string& GetInterfaceScript() const { return m_interfaceScript; }
    CFendralZoomerInterface* GetInterface() const;

private:
    std::string m_script;
    std::string m_interfaceScript;
};
