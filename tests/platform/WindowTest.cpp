/*
 * Checks windows, their messages, the keyboard and the screen metrics as a Win32 program would see
 * them, with SDL underneath. Most tests create a recording window, act on it through a Win32 call
 * or a pushed SDL event, and compare the messages its procedure recorded. Pushed events become
 * messages only when the queue is pumped, while calls such as SetWindowPos and UpdateWindow are
 * checked without a pump. The recording, the cursor, the code page and the event queue are shared
 * by the whole process, so tests clear them or leave them as the next one expects.
 */
#include "RecordingWindow.h"

#include "platform/win32/Cursor.h"
#include "platform/win32/Keyboard.h"
#include "platform/win32/MbCodePage.h"
#include "platform/win32/PresentedFrame.h"
#include "platform/win32/SystemMetrics.h"
#include "platform/win32/TopLevelWindows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Reduces the recording to its ids, so that a whole sequence can be compared at once, order
// included.
std::vector<UINT> MessageIds()
{
    std::vector<UINT> ids;
    for (const RecordedMessage& m : RecordingWindow::Messages())
        ids.push_back(m.message);
    return ids;
}

// Returns the first match, or null if there is none. The pointer leads into the shared vector, so
// it must not be used after the recording is cleared or grows.
const RecordedMessage* Find(UINT id)
{
    for (const RecordedMessage& m : RecordingWindow::Messages())
        if (m.message == id)
            return &m;
    return nullptr;
}

TEST(Win32WindowTest, ClassesAreFoundWithoutRegardToCaseAndRegisteredOnce)
{
    WNDCLASSA description{};
    description.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    description.lpfnWndProc = DefWindowProcA;
    description.cbWndExtra = 8;
    description.lpszClassName = "Q7 - Class";
    description.lpszMenuName = "Q7 - Class";
    WNDCLASSA found{};
    // Before registration the lookup has to fail, which also shows that no earlier test left this
    // class behind.
    EXPECT_FALSE(GetClassInfoA(nullptr, "Q7 - Class", &found));
    EXPECT_NE(RegisterClassA(&description), 0);
    // A second registration of the same name returns 0 and leaves the first in place.
    EXPECT_EQ(RegisterClassA(&description), 0);
    // The lookup ignores case, yet the name handed back is spelled as it was registered.
    ASSERT_TRUE(GetClassInfoA(nullptr, "q7 - CLASS", &found));
    // CS_VREDRAW 0x1, CS_HREDRAW 0x2 and CS_OWNDC 0x20 add up to 0x23.
    EXPECT_EQ(found.style, 0x23u);
    EXPECT_EQ(found.cbWndExtra, 8);
    EXPECT_STREQ(found.lpszClassName, "Q7 - Class");
    EXPECT_EQ(CreateWindowExA(0, "no such class", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(Win32WindowTest, GeometryFollowsStyleAndSendsMoveAndSize)
{
    RecordingWindow window;
    ASSERT_NE(window.handle, nullptr);
    DWORD style = static_cast<DWORD>(GetWindowLongA(window.handle, GWL_STYLE));
    // The rectangle starts as the wanted client area and is grown to the outer window around it.
    // Its left and top therefore become negative by the width of the border and the height of the
    // caption with the border.
    RECT frame{0, 0, 640, 480};
    ASSERT_TRUE(AdjustWindowRectEx(&frame, style, GetMenu(window.handle) != nullptr, WS_EX_APPWINDOW));
    EXPECT_LT(frame.left, 0);
    EXPECT_LT(frame.top, frame.left); // the caption sits above the frame

    // The outer size is passed, so the client area must come out at exactly 640 by 480. The
    // position arguments are ignored because of SWP_NOMOVE.
    ASSERT_TRUE(SetWindowPos(window.handle, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    RECT client{};
    ASSERT_TRUE(GetClientRect(window.handle, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    const RecordedMessage* size = Find(WM_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->lParam, MAKELPARAM(640, 480));
    // A change of size alone must not report a move.
    EXPECT_EQ(Find(WM_MOVE), nullptr);

    // SWP_NOSIZE makes the two zeros harmless: the window moves and keeps its size.
    ASSERT_TRUE(SetWindowPos(window.handle, nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    RECT rect{};
    GetWindowRect(window.handle, &rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 50);
    POINT corner{0, 0};
    ClientToScreen(window.handle, &corner);
    // frame.left and frame.top are negative, so subtracting them steps right and down from the
    // window's corner to the client area's.
    EXPECT_EQ(corner.x, 100 - frame.left);
    EXPECT_EQ(corner.y, 50 - frame.top);
    ASSERT_NE(Find(WM_MOVE), nullptr);
    // WM_MOVE carries the screen position of the client area's corner, not the 100, 50 given for
    // the window.
    EXPECT_EQ(Find(WM_MOVE)->lParam, MAKELPARAM(corner.x, corner.y));
}

// SDL shows UTF-8; the window keeps the bytes of the process's code page that it was given.
TEST(Win32WindowTest, TitlesReachSDLInUtf8FromTheProcessCodePage)
{
    RecordingWindow window;
    ASSERT_NE(window.handle, nullptr);
    struct Case {
        int codePage;
        const char* title;
        const char* utf8;
    };
    // The titles cover single bytes that become two or three in UTF-8 (0x80 in 1252 is the euro
    // sign, E2 82 AC), a double-byte character in 932, and plain ASCII, which stays as it is.
    const Case cases[] = {
        {1252, "Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
        {1251, "\xC0\xFF", "\xD0\x90\xD1\x8F"},
        {932, "\x82\xA0", "\xE3\x81\x82"},
        {1252, "plain", "plain"},
    };
    for (const Case& c : cases) {
        // Has to come before the title is set, since the conversion uses the code page in force.
        // The same byte 0xFF, for instance, is a different letter in 1251 and in 1252.
        MbSetCodePage(c.codePage);
        ASSERT_TRUE(SetWindowTextA(window.handle, c.title));
        EXPECT_STREQ(SDL_GetWindowTitle(GetSDLWindow(window.handle)), c.utf8) << c.codePage;
        char back[64] = "";
        GetWindowTextA(window.handle, back, sizeof back);
        EXPECT_STREQ(back, c.title) << c.codePage;
    }
    // The code page belongs to the process, so later tests get 1252 whatever row the table ends
    // with.
    MbSetCodePage(1252);
}

TEST(Win32WindowTest, ExtraMemoryHoldsPointerSizedSlotsWithinItsSize)
{
    RecordingWindow window;
    int object = 0;
    // The return value is the slot's previous content, so 0 shows that a new window's extra memory
    // starts cleared.
    EXPECT_EQ(SetWindowLongPtrA(window.handle, 0, reinterpret_cast<LONG_PTR>(&object)), 0);
    EXPECT_EQ(GetWindowLongPtrA(window.handle, 0), reinterpret_cast<LONG_PTR>(&object));
    // Overwrites only the upper four bytes of the eight-byte pointer, which changes it because a
    // 64-bit stack address has bits set there. This shows that both calls work on the same memory
    // by byte offset.
    SetWindowLongA(window.handle, 4, 0);
    EXPECT_NE(GetWindowLongPtrA(window.handle, 0), reinterpret_cast<LONG_PTR>(&object));
    // A slot reaching past the 8 bytes is refused.
    EXPECT_EQ(SetWindowLongPtrA(window.handle, 4, 1), 0);
    // Offset 8 is the first byte past the extra memory, so nothing is read and the result is 0.
    EXPECT_EQ(GetWindowLongA(window.handle, 8), 0);
    // WS_POPUP is the top bit, so it goes in as a negative LONG and is cast back to DWORD for the
    // comparison.
    SetWindowLongA(window.handle, GWL_STYLE, static_cast<LONG>(WS_POPUP));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window.handle, GWL_STYLE)), WS_POPUP);
}

TEST(Win32WindowTest, ShowingActivatesTheApplicationOnceAndUpdatePaints)
{
    RecordingWindow window;
    ShowWindow(window.handle, SW_SHOWNORMAL);
    // The window was already activated by being shown, so this must not send a second
    // WM_ACTIVATEAPP.
    SetForegroundWindow(window.handle);
    // Paints at once: no pump runs in this test, yet WM_PAINT is recorded.
    UpdateWindow(window.handle);
    EXPECT_EQ(MessageIds(), (std::vector<UINT>{WM_ACTIVATEAPP, WM_PAINT}));
    EXPECT_EQ(RecordingWindow::Messages()[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(GetForegroundWindow(), window.handle);
}

TEST(Win32WindowTest, SDLEventsBecomeWindowMessages)
{
    RecordingWindow window;
    ShowWindow(window.handle, SW_SHOWNORMAL);
    Uint32 id = window.SDLWindowId();
    // Builds a window event of the given kind; the id is captured by value, so the helpers do not
    // depend on the window object.
    auto windowEvent = [id](Uint8 kind) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = id;
        event.window.event = kind;
        return event;
    };
    auto keyEvent = [id](Uint32 type, SDL_Scancode scancode, Uint8 repeat) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = id;
        event.key.keysym.scancode = scancode;
        event.key.repeat = repeat;
        return event;
    };
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = id;
    // Two notches towards the user. At 120 a notch that is -240, carried as a 16-bit value in the
    // high word of wParam.
    wheel.wheel.y = -2;
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = id;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.x = 7;
    button.button.y = 9;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = id;
    motion.motion.x = 30;
    motion.motion.y = 40;

    // The rows run in order and share state: the button is pressed and never released, so the
    // motion after it reports MK_RBUTTON. In a key's lParam the low word is the repeat count and
    // bits 16 to 23 the scan code. Bit 24 marks an extended key, bit 30 a key that was already
    // down and bit 31 a release, so right Ctrl going up gives 0xC11D0001. An lParam of -1 means
    // that it is not checked.
    struct Case {
        const char* what;
        SDL_Event event;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {"focus lost", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WM_ACTIVATEAPP, FALSE, 0},
        {"focus gained", windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WM_ACTIVATEAPP, TRUE, 0},
        {"minimised", windowEvent(SDL_WINDOWEVENT_MINIMIZED), WM_SIZE, SIZE_MINIMIZED, 0},
        {"restored", windowEvent(SDL_WINDOWEVENT_RESTORED), WM_SIZE, SIZE_RESTORED, MAKELPARAM(320 - 8, 240 - 27)},
        {"exposed", windowEvent(SDL_WINDOWEVENT_EXPOSED), WM_PAINT, 0, 0},
        {"key down", keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, 0), WM_KEYDOWN, 'A', 0x001E0001},
        {"auto-repeat", keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, 1), WM_KEYDOWN, 'A', 0x401E0001},
        {"key up, extended", keyEvent(SDL_KEYUP, SDL_SCANCODE_RCTRL, 0), WM_KEYUP, VK_CONTROL,
         static_cast<LPARAM>(0xC11D0001u)},
        {"wheel", wheel, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-240)) << 16, -1},
        {"button", button, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 9)},
        {"motion", motion, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(30, 40)},
    };
    for (Case& c : cases) {
        RecordingWindow::Messages().clear();
        // SDL returns 1 when the event was queued and 0 when a filter dropped it, in which case
        // the row would test nothing.
        ASSERT_EQ(SDL_PushEvent(&c.event), 1);
        RecordingWindow::Pump();
        auto& got = RecordingWindow::Messages();
        // Searches instead of taking the first message, because one event may send several: a
        // motion sends WM_SETCURSOR before WM_MOUSEMOVE.
        auto it =
            std::find_if(got.begin(), got.end(), [&](const RecordedMessage& m) { return m.message == c.message; });
        ASSERT_NE(it, got.end()) << c.what;
        EXPECT_EQ(it->wParam, c.wParam) << c.what;
        if (c.lParam != -1) {
            EXPECT_EQ(it->lParam, c.lParam) << c.what;
        }
    }
}

TEST(Win32WindowTest, ClosingRunsCloseDestroyAndQuit)
{
    RecordingWindow window;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = window.SDLWindowId();
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    // The default handling of WM_CLOSE destroys the window; a procedure posts the quit.
    ASSERT_TRUE(RecordingWindow::Pump());
    // The exact sequence matters: the default handling of WM_CLOSE leads to WM_DESTROY, and each
    // is sent once.
    EXPECT_EQ(MessageIds(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(window.handle));
    // A destroyed window's handle is refused and reads as 0 instead of reaching its old memory.
    EXPECT_EQ(GetWindowLongPtrA(window.handle, 0), 0);
    // The quit is posted first but arrives last: it is held back until the queue has no other
    // message. GetMessageA then returns FALSE with the exit code 3 in wParam.
    PostQuitMessage(3);
    PostMessageA(nullptr, WM_USER, 0, 0);
    MSG message{};
    ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_USER);
    EXPECT_FALSE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
    // The quit is handed out once; after that the queue is empty.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

TEST(Win32WindowTest, ChildWindowsLiveInTheirParentsClientArea)
{
    RecordingWindow parent;
    ASSERT_NE(parent.handle, nullptr);
    POINT origin{0, 0};
    // The screen position of the parent's client corner, which every child position below is
    // measured from.
    ASSERT_TRUE(ClientToScreen(parent.handle, &origin));
    // A child needs a live parent.
    EXPECT_EQ(CreateWindowExA(0, "Recording", "", WS_CHILD, 0, 0, 8, 4, nullptr, nullptr, nullptr, nullptr), nullptr);
    // 7 and 5 are client coordinates of the parent, so on the screen the child lies at origin + 7,
    // origin + 5.
    HWND child = CreateWindowExA(0, "Recording", "", WS_CHILD, 7, 5, 8, 4, parent.handle, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent.handle);
    EXPECT_EQ(GetParent(parent.handle), nullptr);
    // A child has no SDL window of its own.
    EXPECT_EQ(GetSDLWindow(child), nullptr);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(child, &rect));
    EXPECT_EQ(rect.left, origin.x + 7);
    EXPECT_EQ(rect.top, origin.y + 5);
    EXPECT_EQ(rect.right - rect.left, 8);
    // The new position is again relative to the parent's client area, and SWP_NOSIZE keeps the 8
    // by 4 size although 0, 0 is passed.
    ASSERT_TRUE(SetWindowPos(child, HWND_TOPMOST, 1, 2, 0, 0, SWP_NOSIZE));
    ASSERT_TRUE(GetWindowRect(child, &rect));
    EXPECT_EQ(rect.left, origin.x + 1);
    EXPECT_EQ(rect.bottom - rect.top, 4);
    // A child moves with its parent.
    RECT parentRect{};
    ASSERT_TRUE(GetWindowRect(parent.handle, &parentRect));
    // The child is at 1, 2 inside the client area, so moving the parent by 30, 20 puts it at
    // origin + 31, origin + 22.
    ASSERT_TRUE(SetWindowPos(parent.handle, nullptr, parentRect.left + 30, parentRect.top + 20, 0, 0,
                             SWP_NOSIZE | SWP_NOACTIVATE));
    ASSERT_TRUE(GetWindowRect(child, &rect));
    EXPECT_EQ(rect.left, origin.x + 31);
    EXPECT_EQ(rect.top, origin.y + 22);
    // Showing a child activates nothing, and it is no top-level window; WS_VISIBLE shows one
    // at once.
    EXPECT_FALSE(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE);
    HWND shown = CreateWindowExA(0, "Recording", "", WS_CHILD | WS_VISIBLE, 0, 0, 2, 2, parent.handle, nullptr, nullptr,
                                 nullptr);
    EXPECT_TRUE(GetWindowLongA(shown, GWL_STYLE) & WS_VISIBLE);
    // Follows the checks on the style, since showing the child would set WS_VISIBLE.
    ShowWindow(child, SW_SHOW);
    EXPECT_NE(GetForegroundWindow(), child);
    // Walks the whole chain of top-level windows to its null end; the child must not turn up
    // anywhere in it.
    for (HWND window = FindWindowA(nullptr, nullptr); window; window = GetWindow(window, GW_HWNDNEXT))
        EXPECT_NE(window, child);
    // Black until something is drawn into it.
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(CopyPresentedFrame(child, pixels, width, height));
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 4);
    // 8 by 4 is 32 pixels, all of them zero.
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(32, 0));
    char name[6] = {};
    // The six bytes hold five characters and the terminator, so "Recording" is cut to "Recor" and
    // the result counts the five.
    EXPECT_EQ(GetClassNameA(child, name, sizeof name), 5);
    EXPECT_STREQ(name, "Recor");
    EXPECT_EQ(GetClassNameA(reinterpret_cast<HWND>(0x7777), name, sizeof name), 0);
    // The parent's destruction takes its child first.
    DestroyWindow(parent.handle);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(shown));
    // Once the child is gone its pixels are gone too, and the copy reports failure.
    EXPECT_FALSE(CopyPresentedFrame(child, pixels, width, height));
}

TEST(Win32WindowTest, SDLQuitBecomesWMQuit)
{
    // No window is made here, so the test starts SDL's event queue itself and gives it back at the
    // end.
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Starts at -1, so that the 0 checked below must have been written by the pump.
    int code = -1;
    EXPECT_FALSE(RecordingWindow::Pump(&code));
    EXPECT_EQ(code, 0);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(Win32KeyboardTest, KeyMessagesLeaveKeyStatesAndCharacters)
{
    RecordingWindow window;
    ShowWindow(window.handle, SW_SHOWNORMAL);
    // Pumps after every event, because the key state and the characters are produced as the
    // messages are handled, not when SDL queues them.
    auto push = [&](Uint32 type, SDL_Scancode scancode) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = window.SDLWindowId();
        event.key.keysym.scancode = scancode;
        SDL_PushEvent(&event);
        RecordingWindow::Pump();
    };
    push(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT);
    push(SDL_KEYDOWN, SDL_SCANCODE_2);
    BYTE state[256];
    GetKeyboardState(state);
    // The high bit means that a key is down. A left shift sets both the general shift entry and
    // its own at 0xA0.
    EXPECT_TRUE(state[VK_SHIFT] & 0x80);
    EXPECT_TRUE(state[0xA0] & 0x80);
    const RecordedMessage* character = Find(WM_CHAR);
    ASSERT_NE(character, nullptr);
    // Shift was still down when the 2 arrived, so the character is the one the US layout has above
    // it.
    EXPECT_EQ(character->wParam, static_cast<WPARAM>('@'));
    push(SDL_KEYUP, SDL_SCANCODE_LSHIFT);
    GetKeyboardState(state);
    EXPECT_FALSE(state[VK_SHIFT] & 0x80);

    // The key states are passed in by each row, so these results do not depend on the keys pushed
    // above. The result is the number of characters made: 0x70 makes none, which gives 0 and
    // leaves the output reading 0.
    struct Case {
        UINT virtualKey;
        bool shift;
        int result;
        WORD character;
    } cases[] = {
        {'Q', false, 1, 'q'},      {'Q', true, 1, 'Q'}, {0xBF, true, 1, '?'},
        {VK_SPACE, false, 1, ' '}, {0x70, false, 0, 0}, {0x6B, false, 1, '+'},
    };
    for (const Case& c : cases) {
        BYTE keys[256] = {};
        keys[VK_SHIFT] = c.shift ? 0x80 : 0;
        WORD got = 0;
        EXPECT_EQ(ToAscii(c.virtualKey, 0, keys, &got, 0), c.result) << c.virtualKey;
        EXPECT_EQ(got, c.character) << c.virtualKey;
    }
    EXPECT_EQ(MapVirtualKeyA('A', MAPVK_VK_TO_VSC), 0x1Eu);
    EXPECT_EQ(MapVirtualKeyA(VK_CONTROL, MAPVK_VK_TO_VSC), 0x1Du);
}

TEST(Win32SystemTest, ScreenWorkAreaAndCursor)
{
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
    // The work area may be as wide as the screen but no wider.
    EXPECT_LE(area.right - area.left, width);
    // An action that is not supported returns FALSE instead of pretending to fill the area.
    EXPECT_FALSE(SystemParametersInfoA(0x1234, 0, &area, 0));

    // The call returns a display counter that starts at 0: hiding takes it to -1 and showing
    // brings it back, which leaves it balanced for other tests.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    EXPECT_NE(arrow, nullptr);
    // SetCursor returns the cursor it replaces. The first call expects none, so a cursor left set
    // earlier in the process would fail it; the last shows that setting the same cursor again
    // returns it.
    EXPECT_EQ(SetCursor(nullptr), nullptr);
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_EQ(SetCursor(arrow), arrow);
}

} // namespace
