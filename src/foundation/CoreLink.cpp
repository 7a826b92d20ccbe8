#include "foundation/CoreLink.h"

#include "foundation/FileManager.h"

namespace {
CCoreLink g_plainCore;
CCoreLink* g_installedCore = nullptr;
}

CCoreLink& CCoreLink::Get()
{
    return g_installedCore ? *g_installedCore : g_plainCore;
}

void CCoreLink::Install(CCoreLink* core)
{
    g_installedCore = core;
}

CFileManager& CCoreLink::GetFileManager()
{
    // The plain core's own, empty until set up.
    static CFileManager plainFileManager;
    return plainFileManager;
}
