#include "app/GameCallbacks.h"

#include "foundation/Application.h"
#include "foundation/DebugLog.h"
#include "game/Game.h"
#include "platform/win32/Ole32.h"
#include "platform/win32/Time.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace {

constexpr DWORD Pause = 1000;

} // namespace

int GameMain(CApplication* application)
{
    // Past a file size limit a write must fail as on a full disc, with the save refused and
    // the game going on, rather than end the process with the player's progress.
    std::signal(SIGXFSZ, SIG_IGN);
    CoInitialize(nullptr);
    Sleep(Pause);
    KeepSilencedLine(true);
    const bool started = CGame::Init();
    KeepSilencedLine(false);
    const std::string silenced = TakeSilencedLine();
    if (started)
        return 0;
    // The failing step has logged its line, which only a log that is on shows: it goes to the
    // error output in every case. The shutdown callback still runs.
    if (!silenced.empty())
        std::fputs((silenced.back() == '\n' ? silenced : silenced + '\n').c_str(), stderr);
    if (application)
        application->ExitApplication(0);
    CApplication().ExitApplication(0);
}

int GameShutdown(CApplication*)
{
    // Deletes the installed core, if any, through its virtual destructor.
    CCore::SetInstance(nullptr);
    Sleep(Pause);
    CoUninitialize();
    return 0;
}

int GameOnException(std::exception& exception)
{
    DebugLog("%s", exception.what());
    return 0;
}
