// The program's one registration point: every slot, loader and table the program fills, in the
// order they are filled, by one static initialiser. It runs before main, so the core, the
// script host and the application find them filled; a test that runs the start-up road links
// it by naming any of its groups or the script API table.

#include "app/FixedViewServices.h"
#include "app/GameCallbacks.h"
#include "app/InterfaceServices.h"
#include "app/Item3DServices.h"
#include "app/PanoramaServices.h"
#include "app/ScriptApiTable.h"
#include "app/SpriteServices.h"
#include "app/ViewServices.h"
#include "app/WarpStateServices.h"
#include "app/WidgetServices.h"
#include "app/ZoneServices.h"
#include "core/CoreServices.h"
#include "core/ui/InterfaceCommands.h"
#include "core/world/WarpState.h"
#include "foundation/Application.h"
#include "game/GameTables.h"
#include "items/FixedViewItem.h"
#include "items/Item3D.h"
#include "items/SpwItem.h"
#include "items/TicManager.h"
#include "items/ViewItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "script/ScriptManager.h"
#include "scriptapi/ScriptFunction.h"

namespace {

// Step 3: the binding, right after tolua; step 5, after the debugger link, the raw functions
// of the encyclopedia, which are closed before the binding.
constexpr ScriptApiEntry Entries[] = {
    {3, tolua_ScriptFunction_open, tolua_ScriptFunction_close},
    {5, RegisterDatabaseCallbacks, UnregisterDatabaseCallbacks},
};

} // namespace

std::span<const ScriptApiEntry> GetScriptApiTable() { return Entries; }

//-- The core's slots and loaders, by the classes above it that fill them

void RegisterFixedViewServices(CCoreServices& services)
{
    services.loaders[CCoreServices::FixedViewLoader] = CFixedViewItem::Register;
}

void RegisterPanoramaServices(CCoreServices& services)
{
    services.loaders[CCoreServices::WarpLoader] = CWarpItem::Register;
    services.setCameraScreen = CWarpItem::SetCameraScreen;
    services.setCameraDeadScreen = CWarpItem::SetCameraDeadScreen;
    services.warpCamera = [] { return &CWarpItem::GetCamera(); };
    services.warpTargetView = [] { return &CWarpItem::GetTargetView(); };
    services.warpFaceSurface = CWarpItem::GetFaceSurface;
    services.warpFaceTable = CWarpItem::GetViewTable;
    services.saveMaskedFacePixels = CWarpItem::SaveMaskedFacePixels;
    services.restoreMaskedFacePixels = CWarpItem::RestoreMaskedFacePixels;
    services.releaseWarpFaces = CWarpItem::ReleaseFaces;
}

void RegisterSpriteServices(CCoreServices& services)
{
    services.loaders[CCoreServices::SpwLoader] = CSpwItem::Register;
    services.enableSpwNotify = CSpwItem::EnableNotify;
    CSpwItem::SetTicManager(&CTicManager::Shared());
}

void RegisterZoneServices(CCoreServices& services)
{
    services.loaders[CCoreServices::ZoneLoader] = CZoneItem::Register;
    services.enableZoneNotify = CZoneItem::EnableNotify;
    services.setWarpCenteredView = CWarpItem::SetCenteredView;
}

void RegisterViewServices(CCoreServices& services)
{
    services.loaders[CCoreServices::ViewLoader] = CViewItem::Register;
}

void RegisterItem3DServices(CCoreServices& services)
{
    services.loaders[CCoreServices::Item3DLoader] = C3DItem::Register;
}

void RegisterWidgetServices(CCoreServices& services)
{
    services.newTgaItem = NewTgaItem;
    services.newJpegItem = NewJpegItem;
    services.newSprItem = NewSprItem;
    services.newTxtItem = NewTxtItem;
    services.newButtonItem = NewButtonItem;
    services.newPrintManager = NewPrintManager;
    services.newMenu = NewMenu;
    services.newVideoItem = NewVideoItem;
}

// The core has no use for the results, which only the scripts read.
void RegisterWarpStateServices(CCoreServices& services)
{
    services.saveWarpState = [] { WarpState::Save(); };
    services.restaureWarpState = [] { WarpState::Restaure(); };
    services.restaureOrientation = [] { WarpState::RestaureOrientation(); };
}

void RegisterInterfaceServices(CCoreServices& services)
{
    // The core has no use for StopDialog's result, which only the scripts read.
    services.stopDialog = [] { InterfaceCommands::StopDialog(); };
    services.addInventoryItem = InterfaceCommands::AddInventoryItem;
}

namespace {

template <class Callback, class Function>
void Register(void (*set)(const CCallback::Slot&), Function function)
{
    Callback callback(function);
    CCallback::Slot temporary = callback.Clone();
    set(temporary);
}

void RegisterProgram()
{
    CCoreServices& services = CCoreServices::Get();
    RegisterFixedViewServices(services);
    RegisterPanoramaServices(services);
    RegisterSpriteServices(services);
    RegisterZoneServices(services);
    RegisterViewServices(services);
    RegisterItem3DServices(services);
    RegisterWidgetServices(services);
    RegisterWarpStateServices(services);
    RegisterInterfaceServices(services);
    // The application's three callbacks.
    Register<CApplicationCallback>(SetMainCallback, GameMain);
    Register<CApplicationCallback>(SetShutdownCallback, GameShutdown);
    Register<CErrorCallback>(SetErrorCallback, GameOnException);
    // The script host's tables, and the game's names that the script functions look up: the
    // game cannot name the script API.
    CScriptManager::SetApi(Entries);
    CScriptFunction::SetGameTables(CScriptGameTables{GetGameDragObjects(), GetGameLevelGroups()});
}

const bool g_registered = (RegisterProgram(), true);

} // namespace
