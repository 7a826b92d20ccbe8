#pragma once

// The profile screen: two logo movies, one after the other, then five profile lines of which
// the interface script hears the one the player picks.

#include "game/screens/ScreenModule.h"

#include <cstdint>

class CProfilesInterface;

class CProfiles : public CScreenModule {
public:
    static constexpr const char* Script = "scp\\Profiles.scp";
    static constexpr const char* InterfaceScript = "scp\\ProfilesInterface.scp";
    static constexpr const char* FirstLogo = "vid\\zor.qmv";
    static constexpr const char* SecondLogo = "vid\\ostrel.qmv";
    static constexpr int LogoWidth = 640;
    static constexpr int LogoHeight = 480;

    // The module's script, whose Initialize is not run, then the interface made current with
    // the cursor hidden; false when the module's script cannot be made.
    bool Start() override;
    // The logo countdown: each step queues the next movie, which the core plays before the
    // module's next update; the last one shows the cursor.
    void Update(std::uint32_t time) override;

    // 2 and 1: a logo is due; 0: the cursor; below 0: the profile lines are shown.
    std::int32_t GetLogoCountdown() const { return m_logoCountdown; }
    CProfilesInterface* GetInterface() const;

private:
    std::int32_t m_logoCountdown = 2;
};
