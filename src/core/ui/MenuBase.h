#pragma once

#include "core/ScriptObject.h"

class CItem;

// What the core uses of the menu screen, which lives above it.
class CMenuBase : public CScriptObject {
public:
    using CScriptObject::Create;
    // Creates the menu screen's script and sound bank; false when either fails.
    virtual bool Create(const char* name, const char* scriptFile, const char* text, float depth) = 0;
    // Pauses and resumes the sound of that name in the menu screen's bank: its music while a
    // video plays.
    virtual void PauseSound(const char* name) = 0;
    virtual void ResumeSound(const char* name) = 0;
    // The core destroys item: no page may keep it.
    virtual void ForgetItem(const CItem* item) { (void)item; }
};
