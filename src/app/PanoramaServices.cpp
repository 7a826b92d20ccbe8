/*
 * Connects the core's panorama slots to static functions of CWarpItem, so callers can reach the
 * panorama through the services table without naming the item class. A namespace-scope initialiser
 * does the filling.
 */
#include "app/PanoramaServices.h"

#include "core/CoreServices.h"
#include "items/WarpItem.h"

void RegisterPanoramaServices(CCoreServices& services)
{
    services.loaders[CCoreServices::WarpLoader] = CWarpItem::Register;
    services.setCameraScreen = CWarpItem::SetCameraScreen;
    services.setCameraDeadScreen = CWarpItem::SetCameraDeadScreen;
    // The wrapper takes the address of what the getter returns, so the slot hands out a pointer.
    services.warpCamera = [] { return &CWarpItem::GetCamera(); };
    services.warpTargetView = [] { return &CWarpItem::GetTargetView(); };
    services.warpFaceSurface = CWarpItem::GetFaceSurface;
    services.warpFaceTable = CWarpItem::GetViewTable;
    services.saveMaskedFacePixels = CWarpItem::SaveMaskedFacePixels;
    services.restoreMaskedFacePixels = CWarpItem::RestoreMaskedFacePixels;
    services.releaseWarpFaces = CWarpItem::ReleaseFaces;
}

namespace {

// The program's one registration point runs before main, so the core finds the slots filled.
const bool g_panoramaRegistered = (RegisterPanoramaServices(CCoreServices::Get()), true);

} // namespace
