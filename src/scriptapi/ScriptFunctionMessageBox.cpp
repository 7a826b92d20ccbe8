// The message box, mask and colour filter family: the core's message box shortcuts on the
// current interface, and its mask.

#include "scriptapi/ScriptFunction.h"

#include "core/Core.h"
#include "core/ui/Interface.h"

namespace {

CCore& Core() { return *CCore::GetInstance(); }

// A box needs an interface to open on, and a handle other than -1.
bool CanOpenBox(ScriptInteger handle) { return handle != -1 && Core().GetCurInterface(); }

} // namespace

ScriptInteger CScriptFunction::ShowMessageHBox(ScriptInteger handle, ScriptText sprite, ScriptInteger textId,
                                               ScriptInteger flagOne, ScriptInteger flagTwo)
{
    if (!CanOpenBox(handle))
        return -1;
    Core().ShowMessageHBox(sprite, textId, flagOne != 0, flagTwo != 0, static_cast<std::uint32_t>(handle));
    return 0;
}

ScriptInteger CScriptFunction::ShowMessageTBox(ScriptInteger handle, ScriptText sprite, ScriptText text,
                                               ScriptInteger flagOne, ScriptInteger flagTwo)
{
    if (!CanOpenBox(handle))
        return -1;
    Core().ShowMessageTBox(sprite, text, flagOne != 0, flagTwo != 0, static_cast<std::uint32_t>(handle));
    return 0;
}

ScriptInteger CScriptFunction::CloseMessageBox()
{
    CInterface* ui = Core().GetCurInterface();
    if (!ui)
        return -1;
    // Closing with no box open would hide and detach what is not there.
    if (ui->IsMessageBoxOpen())
        ui->CloseMessageBox();
    return 0;
}

void CScriptFunction::CreateMask(ScriptText picture) { Core().CreateMask(picture); }

void CScriptFunction::DestroyMask() { Core().DestroyMask(); }

void CScriptFunction::CreateColorFilter(ScriptInteger, ScriptInteger, ScriptInteger) {}

void CScriptFunction::DestroyColorFilter() {}
