#pragma once

#include "core/ScriptObject.h"

// What the core uses of the menu screen, which lives above it.
class CMenuBase : public CScriptObject {
public:
    using CScriptObject::Create;
    // Creates the menu screen's script and sound bank; false when either fails.
    virtual bool Create(const char* name, const char* scriptFile, const char* text, float depth) = 0;
};
