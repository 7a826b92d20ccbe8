#pragma once

// The older credits screen's module: timed credit cards over the whole screen, each with a
// text on one half, changed with a transition while the credits music plays, until a key or
// a click once the cards have begun, or the script, ends it. Nothing in the game's factory
// makes it: the factory's "Credits" is the page viewer.

#include "game/screens/ScreenModule.h"

class CCreditsInterface;

class CCredits : public CScreenModule {
public:
    static constexpr const char* Name = "Credits";
    static constexpr const char* Script = "scp\\Credits.scp";
    static constexpr const char* InterfaceScript = "scp\\CreditsInterface.scp";

    // The module's script, the credits interface made over the whole screen with its own
    // script and made current, then the module script's Initialize, whose result is returned;
    // false when the module's script cannot be made.
    bool Start() override;
    // The screen below is not told of a display reset.
    void Release() override { CScriptObject::Release(); }
    void Refresh() override {}

    CCreditsInterface* GetInterface() const;
};
