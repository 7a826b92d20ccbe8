#include "app/GameCallbacks.h"

#include "foundation/Application.h"
#include "foundation/DebugLog.h"
#include "game/Game.h"
#include "platform/win32/Ole32.h"
#include "platform/win32/Time.h"

namespace {

constexpr DWORD Pause = 1000;

} // namespace

int GameMain(CApplication* application)
{
    CoInitialize(nullptr);
    Sleep(Pause);
    if (CGame::Init())
        return 0;
    // The failing step has logged its line; the shutdown callback still runs.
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

namespace {

template <class Callback, class Function>
void Register(void (*set)(const CCallback::Slot&), Function function)
{
    Callback callback(function);
    CCallback::Slot temporary = callback.Clone();
    set(temporary);
}

void RegisterAppCallbacks()
{
    Register<CApplicationCallback>(SetMainCallback, GameMain);
    Register<CApplicationCallback>(SetShutdownCallback, GameShutdown);
    Register<CErrorCallback>(SetErrorCallback, GameOnException);
}

const bool g_registered = (RegisterAppCallbacks(), true);

} // namespace
