#include "display/DisplayLink.h"

#include "foundation/Camera.h"

#include "base/LinkSlot.h"

namespace {
constinit LinkSlot<CDisplayLink> g_link;
} // namespace

CDisplayLink& CDisplayLink::Get() { return g_link.Get(); }

void CDisplayLink::Install(CDisplayLink* core) { g_link.Install(core); }

const CCamera& CDisplayLink::GetCamera(unsigned index) const
{
    // Made on first use, after the transform hierarchy's root exists.
    static const CCamera plainCameras[2];
    return plainCameras[index == 0 ? 0 : 1];
}
