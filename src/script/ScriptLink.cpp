#include "script/ScriptLink.h"

#include <atomic>

namespace {
CScriptLink g_plainCore;
// Atomic, as the other links are, so that installing never races a reader.
constinit std::atomic<CScriptLink*> g_installedCore{nullptr};
} // namespace

CScriptLink& CScriptLink::Get()
{
    CScriptLink* core = g_installedCore.load(std::memory_order_acquire);
    return core ? *core : g_plainCore;
}

void CScriptLink::Install(CScriptLink* core) { g_installedCore.store(core, std::memory_order_release); }
