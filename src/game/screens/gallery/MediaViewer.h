#pragma once

// The bonus gallery's screen module, which the game opens for "Bonus": it runs its script and
// shows the gallery interface, current while the module lives, over the interface that was
// current before.

#include "game/screens/ScreenModule.h"

#include <string>

class CMediaViewerInterface;

class CMediaViewer : public CScreenModule {
public:
    static constexpr const char* Name = "MediaViewer";
    static constexpr const char* DefaultScript = "scp\\MediaViewer.scp";
    static constexpr const char* DefaultInterfaceScript = "scp\\MediaViewerInterface.scp";

    // Null for either script: its default.
    CMediaViewer(const char* script, const char* interfaceScript);
    // The module's script, the gallery made current with its own script (whose Initialize runs
    // first), then the module script's Initialize, whose result is returned; false when the
    // module's script cannot be made.
    bool Start() override;
    // Makes the gallery, current before its script runs; its Create's result.
    virtual bool CreateInterface();

    const std::string& GetModuleScript() const { return m_script; }
    const std::string& GetInterfaceScript() const { return m_interfaceScript; }
    CMediaViewerInterface* GetInterface() const;

private:
    std::string m_script;
    std::string m_interfaceScript;
};
