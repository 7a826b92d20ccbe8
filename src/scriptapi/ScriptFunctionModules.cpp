// The screen module, dialogue, inventory, drag and ignored-item family: the core's module
// stack, the current interface's dialogues and drag, the main interface's inventory and the
// core's set of names that scenes leave out.

#include "scriptapi/ScriptFunction.h"

#include "core/Core.h"
#include "core/Item.h"
#include "core/ui/Interface.h"
#include "core/ui/InterfaceCommands.h"
#include "core/world/Scene.h"
#include "foundation/CaseFold.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"

#include <string>

namespace {

CCore& Core() { return *CCore::GetInstance(); }

CInterface* Interface() { return Core().GetCurInterface(); }

// The active scene's bank while no module is open or the open one is closing; else, and
// when the scene has none, the current interface's.
CSoundManagerEx* CurrentSoundBank()
{
    const CScene* scene = Core().GetCurScenePtr();
    const CScriptObject* module = Core().GetCurModule();
    if (scene && scene->IsActive() && (!module || module->IsClosing()) && scene->GetSoundBank())
        return scene->GetSoundBank();
    const CInterface* ui = Interface();
    return ui ? ui->GetSoundBank() : nullptr;
}

// A negative text id plays nothing: its decimal text goes at once as a sound notification to
// the bank's script, then to the interface's when that is another.
void NotifyTextId(const CSoundManagerEx& bank, std::int32_t textId)
{
    const std::string name = std::to_string(textId);
    CScriptManager& scripts = Core().GetScriptManager();
    const std::uint32_t bankScript = bank.GetNotifyScript();
    if (bankScript != CSoundManagerEx::NoScript)
        scripts.SoundNotifyScript(bankScript, name.c_str(), false, true, 1);
    // The bank's script may have ended the interface.
    const CInterface* ui = Interface();
    if (ui && ui->GetScriptHandle() != bankScript && ui->GetScriptHandle() != CScriptObject::NoScript)
        scripts.SoundNotifyScript(ui->GetScriptHandle(), name.c_str(), false, true, 1);
}

} // namespace

//-- Screen modules

ScriptInteger CScriptFunction::StartPuzzle(ScriptText module)
{
    Core().CreateModule(module);
    return 0;
}

ScriptInteger CScriptFunction::StopPuzzle()
{
    Core().PostEndModule();
    return 0;
}

ScriptInteger CScriptFunction::StopPuzzleIm()
{
    // Called from the module's own script, the module leaves the engine now and is deleted
    // once the outermost script call has returned.
    Core().EndCurModule();
    return 0;
}

void CScriptFunction::PausePuzzle() { Core().PauseModule(); }

void CScriptFunction::ResumePuzzle() { Core().ResumeModule(); }

//-- Dialogues

ScriptInteger CScriptFunction::PlayDialog(ScriptText voice, ScriptInteger line, ScriptInteger textId, ScriptInteger red,
                                          ScriptInteger green, ScriptInteger blue)
{
    // Without an interface there is nothing to play on, nor a script to tell.
    CInterface* ui = Interface();
    CSoundManagerEx* bank = CurrentSoundBank();
    if (!ui || !bank)
        return -1;
    if (textId < 0) {
        NotifyTextId(*bank, textId);
        return 0;
    }
    const std::uint32_t colour = ScriptColour(red, green, blue);
    return ui->PlayDialog(voice, line, textId, &colour, bank) ? 0 : -1;
}

ScriptInteger CScriptFunction::PlayMultipleChoiceDialog(ScriptText text, ScriptInteger first, ScriptInteger second,
                                                        ScriptInteger third, ScriptInteger fourth, ScriptInteger fifth,
                                                        ScriptInteger red1, ScriptInteger green1, ScriptInteger blue1,
                                                        ScriptInteger red2, ScriptInteger green2, ScriptInteger blue2)
{
    CInterface* ui = Interface();
    if (!ui)
        return -1;
    const bool disabled = ui->DisableWorldItems(text, first, second, third, fourth, fifth,
                                                ScriptColour(red1, green1, blue1), ScriptColour(red2, green2, blue2));
    return disabled ? 0 : -1;
}

ScriptInteger CScriptFunction::StopDialog() { return InterfaceCommands::StopDialog(); }

//-- The inventory of the main interface

ScriptInteger CScriptFunction::AddInventoryItem(ScriptText object)
{
    return InterfaceCommands::AddInventoryItem(object);
}

ScriptInteger CScriptFunction::SupInventoryItem(ScriptText object)
{
    CInterface* inventory = Core().GetMainInterface();
    if (!inventory)
        return -1;
    return inventory->RemoveItem(object) ? 0 : -1;
}

ScriptInteger CScriptFunction::IsItemInInventory(ScriptText object)
{
    CInterface* inventory = Core().GetMainInterface();
    if (!inventory)
        return -1;
    return inventory->FindItem(object) ? 1 : 0;
}

//-- Drag and drop on the current interface

ScriptInteger CScriptFunction::SetDraggedItem(ScriptText object)
{
    CInterface* ui = Interface();
    if (!ui)
        return -1;
    ui->StartDrag(object ? Core().FindCoreItem(object) : nullptr);
    return 0;
}

ScriptInteger CScriptFunction::RemDraggedItem(ScriptText)
{
    CInterface* ui = Interface();
    if (!ui)
        return -1;
    ui->StartDrag(nullptr);
    return 0;
}

ScriptInteger CScriptFunction::IsDraggedItem(ScriptText object)
{
    CInterface* ui = Interface();
    if (!ui)
        return -1;
    const CItem* dragged = ui->GetDraggedItem();
    return dragged && CaseFold::Equal(dragged->GetName(), object ? object : "") ? 1 : 0;
}

ScriptInteger CScriptFunction::HasDraggedItem()
{
    CInterface* ui = Interface();
    if (!ui)
        return -1;
    return ui->GetDraggedItem() ? 1 : 0;
}

ScriptOptionalString CScriptFunction::GetDraggedItemName()
{
    CInterface* ui = Interface();
    const CItem* dragged = ui ? ui->GetDraggedItem() : nullptr;
    if (!dragged)
        return std::nullopt;
    return dragged->GetName();
}

void CScriptFunction::UndoDrag()
{
    if (CInterface* ui = Interface())
        ui->UndoDrag();
}

//-- Ignored items and the focus

void CScriptFunction::ResetIgnoredItemsList() { Core().ResetIgnoredItemsList(); }

void CScriptFunction::AddIgnoredItem(ScriptText name) { Core().AddIgnoredItem(name); }

void CScriptFunction::RemoveIgnoredItem(ScriptText name) { Core().RemoveIgnoredItem(name); }

ScriptInteger CScriptFunction::IsIgnoredItem(ScriptText name) { return Core().IsIgnoredItem(name) ? 1 : 0; }

void CScriptFunction::ResetFocus() { Core().SetFocusReset(true); }
