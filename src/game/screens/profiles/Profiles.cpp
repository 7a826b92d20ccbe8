/*
 * Opens the profile screen: Start builds the interface and hides the cursor, then Update counts
 * down from 2, queueing one logo movie per call before the cursor returns.
 */
#include "game/screens/profiles/Profiles.h"

#include "core/Core.h"
#include "game/screens/profiles/ProfilesInterface.h"

#include <memory>

bool CProfiles::Start()
{
    if (!CScriptObject::Create("Profiles", Script, Depth))
        return false;
    KeepCurrentInterface();
    CCore& core = *CCore::GetInstance();
    auto lines = std::make_unique<CProfilesInterface>(int(core.GetScreenWidth()), int(core.GetScreenHeight()));
    lines->Create(InterfaceScript);
    MakeCurrent(std::move(lines));
    if (!CheckInterfaceScript())
        return false;
    core.ShowCursor(false);
    return true;
}

void CProfiles::Update(std::uint32_t time)
{
    (void)time;
    if (m_logoCountdown < 0)
        return;
    CCore& core = *CCore::GetInstance();
    if (m_logoCountdown == 2)
        core.StartVideo(FirstLogo, -1, -1, LogoWidth, LogoHeight, "");
    else if (m_logoCountdown == 1)
        core.StartVideo(SecondLogo, -1, -1, LogoWidth, LogoHeight, "");
    // The countdown runs 2, 1, 0, -1. The third call queues no movie but shows the cursor, and the
    // -1 it leaves makes later calls return early.
    if (--m_logoCountdown < 0)
        core.ShowCursor(true);
}

CProfilesInterface* CProfiles::GetInterface() const { return static_cast<CProfilesInterface*>(OwnInterface()); }
