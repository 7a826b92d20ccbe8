/*
 * Holds the one process-wide slot through which script code reaches the engine core.
 */
#include "script/ScriptLink.h"

#include "base/LinkSlot.h"

namespace {
constinit LinkSlot<CScriptLink> g_link;
} // namespace

CScriptLink& CScriptLink::Get() { return g_link.Get(); }

void CScriptLink::Install(CScriptLink* core) { g_link.Install(core); }
