#include "foundation/Application.h"

namespace {
// Stands for the executable's module: the layers only pass the instance handle around.
char g_module;
constexpr int ShowNormal = 1;
} // namespace

int main()
{
    // WinMain reads the process's command line itself, through GetCommandLineA.
    return WinMain(reinterpret_cast<HINSTANCE>(&g_module), nullptr, nullptr, ShowNormal);
}
