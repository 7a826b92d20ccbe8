// Cuts arbitrary bytes into socket frames and hands every record to a connected debugger
// link, whose client (a window of this program) acknowledges at once.
#include "platform/win32/PeerFrame.h"
#include "platform/win32/Window.h"
#include "script/LuaDebugServer.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdlib>

namespace {

LRESULT Client(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcA(window, message, wParam, lParam);
    // The acknowledgement goes back into the server from inside the window procedure, so it
    // arrives while the server's own send is still on the stack.
    COPYDATASTRUCT ack{CLuaDebugServer::CommandAcknowledge, 0, nullptr};
    if (CLuaDebugServer* server = CLuaDebugServer::Get())
        server->OnCopyData(window, &ack);
    return TRUE;
}

struct Link {
    Link()
    {
        // The last argument, 0, keeps a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        WNDCLASSA description{};
        description.lpfnWndProc = &Client;
        description.lpszClassName = "FuzzDebugClient";
        RegisterClassA(&description);
        CreateWindowExA(0, "FuzzDebugClient", "LuaDebug Client", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr,
                        nullptr);
        state = luaL_newstate();
        luaL_dostring(state, "t = {x = 1, s = string.rep('z', 5000)} n = 3 b = true");
        // Set comes before Connect because Client finds the server through Get and drops the
        // acknowledgement when that gives null.
        CLuaDebugServer::Set(&server);
        server.Connect(state);
    }
    lua_State* state = nullptr;
    CLuaDebugServer server{nullptr};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first input and kept, so server and Lua state carry over from one input to the
    // next.
    static Link link;
    PeerFrame::Reader reader;
    reader.Append({data, size});
    PeerFrame::Frame frame;
    // Any result but a whole frame ends the input, so a cut-off tail is ignored.
    while (reader.Next(frame) == PeerFrame::Reader::Result::Frame) {
        // A closing command is skipped because later inputs share this link.
        if (frame.kind != PeerFrame::KindRecord || frame.data == CLuaDebugServer::CommandClientClosing)
            continue;
        COPYDATASTRUCT record{frame.data, static_cast<DWORD>(frame.bytes.size()),
                              frame.bytes.empty() ? nullptr : frame.bytes.data()};
        link.server.OnCopyData(nullptr, &record);
    }
    return 0;
}
