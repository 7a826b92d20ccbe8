/*
 * Forwards both static calls to one slot, constant-initialised before dynamic initialisers run.
 */
#include "sound/SoundLink.h"

#include "base/LinkSlot.h"

namespace {
constinit LinkSlot<CSoundLink> g_link;
} // namespace

CSoundLink& CSoundLink::Get() { return g_link.Get(); }

void CSoundLink::Install(CSoundLink* core) { g_link.Install(core); }
