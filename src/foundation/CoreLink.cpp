#include "foundation/CoreLink.h"

#include "foundation/Camera.h"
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

const CCamera& CCoreLink::GetCamera(unsigned index) const
{
    // Made on first use, after the transform hierarchy's root exists.
    static const CCamera plainCameras[2];
    return plainCameras[index == 0 ? 0 : 1];
}
