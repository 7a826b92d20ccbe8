#include "display/DisplayLink.h"

#include "foundation/Camera.h"

#include <atomic>

namespace {
CDisplayLink g_plainCore;
// Atomic, as the foundation's link is, so that installing never races a reader on another
// thread.
constinit std::atomic<CDisplayLink*> g_installedCore{nullptr};
} // namespace

CDisplayLink& CDisplayLink::Get()
{
    CDisplayLink* core = g_installedCore.load(std::memory_order_acquire);
    return core ? *core : g_plainCore;
}

void CDisplayLink::Install(CDisplayLink* core) { g_installedCore.store(core, std::memory_order_release); }

const CCamera& CDisplayLink::GetCamera(unsigned index) const
{
    // Made on first use, after the transform hierarchy's root exists.
    static const CCamera plainCameras[2];
    return plainCameras[index == 0 ? 0 : 1];
}
