#pragma once

// The page viewer's screen module, which the game opens for its menus, journal, credits and
// avatar screens, each with its own pair of scripts. The module only runs its script: its
// interface, made current while the module lives, does the screen's work.

#include "game/screens/ScreenModule.h"

#include <string>

class CMediaViewer2Interface;

class CMediaViewer2 : public CScreenModule {
public:
    static constexpr const char* DefaultScript = "scp\\MediaViewer2.scp";
    static constexpr const char* DefaultInterfaceScript = "scp\\MediaViewer2Interface.scp";

    // Null for either script: its default.
    CMediaViewer2(const char* script, const char* interfaceScript);
    // The module's script, the interface made current with its own script (whose Initialize
    // runs first), then the module script's Initialize, whose result is returned; false when
    // the module's script cannot be made. When it fails and the game ends on its failure, one
    // line says so and the game ends.
    bool Start() override;
    // The screen the game opens on has nothing under it: without it the player would be left
    // with nothing to click.
    void SetEndsGameOnFailure() { m_endsGameOnFailure = true; }
    // Makes the interface, current before its script runs; its Create's result.
    virtual bool CreateInterface();

    const std::string& GetModuleScript() const { return m_script; }
    const std::string& GetInterfaceScript() const { return m_interfaceScript; }
    CMediaViewer2Interface* GetInterface() const;

private:
    std::string m_script;
    std::string m_interfaceScript;
    bool m_endsGameOnFailure = false;

    bool Open();
};
