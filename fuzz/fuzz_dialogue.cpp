// Runs the input as a dialogue file started from the current scene of a loaded level: the
// script made and initialised, an update, the speaker asked for, and the dialogue stopped.
#include "FuzzCore.h"

#include "core/dialogue/DialogManager.h"
#include "core/world/Level.h"
#include "core/world/Scene.h"
#include "levelpack/LevelWriter.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

// The level whose one scene runs a script that answers every notification.
struct DialogueSetup : FuzzCoreSetup {
    DialogueSetup()
    {
        Store("Scp\\Room.scp", "ROOM = {}\n"
                               "function ROOM.Initialize() end\n"
                               "function ROOM.ActionNotify(name, action, object, number) return 1 end\n");
        const LevelPack::Level level{
            "A", {{"Hall", {{CScene::TypeWarp, "Door", "Scp\\Room.scp", 1.0f, {}, {}}}, {}, "Hall.db"}}};
        Store("Lvl\\a.lvl", LevelPack::WriteLevel(level));
        core->SetDialogManager(new CDialogManager);
        if (!core->LoadLevel("Lvl\\a.lvl") || !core->SetCurLevel("A") || !core->SetCurDecor("Hall") ||
            !core->SetCurScene("Door") || !core->GetCurLevel()->ActiveCurScene() || !core->GetCurScenePtr())
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static DialogueSetup setup;
    setup.StartScriptBudget(size);
    setup.Store("Scp\\Dial.scp", std::span(data, size));
    CDialogManager& dialog = *setup.core->GetDialogManager();
    if (dialog.StartDial("Scp\\Dial.scp")) {
        dialog.Update(1);
        dialog.WhoHasToTalk();
    }
    dialog.StopDial();
    dialog.Clear();
    setup.CollectGarbage();
    return 0;
}
