#include "foundation/CoreLink.h"

#include "foundation/FileManager.h"

#include "base/LinkSlot.h"

namespace {
constinit LinkSlot<CCoreLink> g_link;
} // namespace

CCoreLink& CCoreLink::Get() { return g_link.Get(); }

void CCoreLink::Install(CCoreLink* core) { g_link.Install(core); }

CFileManager& CCoreLink::GetFileManager()
{
    // The plain core's own, empty until set up.
    static CFileManager plainFileManager;
    return plainFileManager;
}
