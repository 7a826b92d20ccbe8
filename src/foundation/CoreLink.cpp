#include "foundation/CoreLink.h"

#include "foundation/FileManager.h"

#include <atomic>

namespace {
CCoreLink g_plainCore;
// Atomic because the log reads it from the sound timer and movie reader threads.
constinit std::atomic<CCoreLink*> g_installedCore{nullptr};
} // namespace

CCoreLink& CCoreLink::Get()
{
    CCoreLink* core = g_installedCore.load(std::memory_order_acquire);
    return core ? *core : g_plainCore;
}

void CCoreLink::Install(CCoreLink* core) { g_installedCore.store(core, std::memory_order_release); }

CFileManager& CCoreLink::GetFileManager()
{
    // The plain core's own, empty until set up.
    static CFileManager plainFileManager;
    return plainFileManager;
}
