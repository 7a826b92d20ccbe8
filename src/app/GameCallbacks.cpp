#include "app/GameCallbacks.h"

#include "foundation/Application.h"
#include "foundation/DebugLog.h"
#include "platform/win32/Ole32.h"
#include "platform/win32/Time.h"

int GameMain(CApplication*)
{
    CoInitialize(nullptr);
    Sleep(1000);
    return 0;
}

int GameShutdown(CApplication*)
{
    Sleep(1000);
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
