/*
 * Feeds SDL keyboard, mouse and drop events to a recording window and checks the shell behaviour
 * that comes out as window messages. Each test pushes events carrying the window's SDL id, pumps
 * them, and reads the recorded list, which is shared by all windows and so is cleared before the
 * pump. Cursor, icon and drop-list calls are then checked directly through their return values.
 * The drop test also uses the handle carried by the message, which stays usable until DragFinish.
 */
#include "RecordingWindow.h"

#include "platform/win32/Cursor.h"
#include "platform/win32/DropFiles.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Clears the recording before pushing, so nothing sent earlier, such as the messages from showing
// the window, is in the result. Only message ids are returned, in the order they were recorded.
std::vector<UINT> MessagesOf(std::initializer_list<SDL_Event> events, Uint32 id)
{
    RecordingWindow::Messages().clear();
    for (SDL_Event event : events) {
        event.window.windowID = id;
        SDL_PushEvent(&event);
    }
    RecordingWindow::Pump();
    std::vector<UINT> messages;
    for (const RecordedMessage& m : RecordingWindow::Messages())
        messages.push_back(m.message);
    return messages;
}

// The window id stays 0 here, because the case tables are built from these events; the loop that
// pushes them fills it in on its own copy.
SDL_Event Key(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    event.key.repeat = repeat;
    return event;
}

TEST(Win32ShellTest, AltPressedAndReleasedAloneAsksForTheMenu)
{
    RecordingWindow window;
    ShowWindow(window.handle, SW_SHOWNORMAL);
    const Uint32 id = window.SDLWindowId();
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        bool menu;
    };
    // The menu is asked for when Alt goes up with no other key pressed since it went down. A
    // repeat of Alt itself does not count as another key, while F4 in between cancels the request
    // even though it is released first.
    const Case cases[] = {
        {"alone", {Key(SDL_KEYDOWN, SDL_SCANCODE_LALT), Key(SDL_KEYUP, SDL_SCANCODE_LALT)}, true},
        {"right alt, repeating",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_RALT), Key(SDL_KEYDOWN, SDL_SCANCODE_RALT, 1),
          Key(SDL_KEYUP, SDL_SCANCODE_RALT)},
         true},
        {"with F4",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_LALT), Key(SDL_KEYDOWN, SDL_SCANCODE_F4), Key(SDL_KEYUP, SDL_SCANCODE_F4),
          Key(SDL_KEYUP, SDL_SCANCODE_LALT)},
         false},
        {"another key alone", {Key(SDL_KEYDOWN, SDL_SCANCODE_A), Key(SDL_KEYUP, SDL_SCANCODE_A)}, false},
    };
    for (const Case& c : cases) {
        RecordingWindow::Messages().clear();
        for (SDL_Event event : c.events) {
            event.key.windowID = id;
            SDL_PushEvent(&event);
        }
        RecordingWindow::Pump();
        // Counting, rather than looking for one match, makes a request sent twice fail as well.
        int menus = 0;
        for (const RecordedMessage& m : RecordingWindow::Messages())
            if (m.message == WM_SYSCOMMAND && m.wParam == SC_KEYMENU && m.lParam == 0)
                ++menus;
        EXPECT_EQ(menus, c.menu ? 1 : 0) << c.what;
    }
}

TEST(Win32ShellTest, MotionSetsTheCursorFirstAndTheDefaultProcedureTakesTheClassCursor)
{
    RecordingWindow window;
    ShowWindow(window.handle, SW_SHOWNORMAL);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window.SDLWindowId();
    motion.motion.x = 3;
    motion.motion.y = 4;
    SDL_PushEvent(&motion);
    // Pushing only queues the motion, so clearing here drops the messages from showing the window
    // and keeps those the pump is about to send. The exact count of two below depends on it.
    RecordingWindow::Messages().clear();
    RecordingWindow::Pump();
    const std::vector<RecordedMessage>& got = RecordingWindow::Messages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_SETCURSOR);
    EXPECT_EQ(got[0].wParam, reinterpret_cast<WPARAM>(window.handle));
    // The low word holds the hit-test result and the high word the mouse message that caused the
    // request.
    EXPECT_EQ(got[0].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(got[1].message, WM_MOUSEMOVE);

    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetClassLongPtrA(window.handle, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(arrow));
    // Clears the current cursor, so that the arrow returned by the next SetCursor can only have
    // been put there by the default procedure.
    SetCursor(nullptr);
    EXPECT_EQ(DefWindowProcA(window.handle, WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    EXPECT_EQ(SetCursor(nullptr), arrow);
    // The class keeps what was set; other indices and windows give 0.
    EXPECT_EQ(SetClassLongPtrA(window.handle, GCLP_HCURSOR, 0), reinterpret_cast<ULONG_PTR>(arrow));
    // A window index, not a class one, so the call is refused and the style is left alone.
    EXPECT_EQ(SetClassLongPtrA(window.handle, GWL_STYLE, 5), 0u);
    EXPECT_EQ(SetClassLongPtrA(reinterpret_cast<HWND>(0x7777), GCLP_HICON, 5), 0u);
    const HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    // Each call returns the value it replaces: 0 for the first, the icon for the second, which
    // also leaves the class without a small icon again.
    EXPECT_EQ(SetClassLongPtrA(window.handle, GCLP_HICONSM, reinterpret_cast<LONG_PTR>(icon)), 0u);
    EXPECT_EQ(SetClassLongPtrA(window.handle, GCLP_HICONSM, 0), reinterpret_cast<ULONG_PTR>(icon));
}

TEST(Win32ShellTest, TheProgramsOwnIconIsNullWithoutItsPicture)
{
    // No "Icon101.bmp" lies beside the test program.
    EXPECT_EQ(LoadIconA(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCEA(101)), nullptr);
    // A stock icon, asked for with a null instance, does not depend on a picture file.
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
}

TEST(Win32ShellTest, OneDropBecomesOneListOfItsFiles)
{
    RecordingWindow window;
    ShowWindow(window.handle, SW_SHOWNORMAL);
    // 5 + 300 = 305 characters, longer than the 260-byte buffer used below, so both the full
    // length and the cut copy can be checked.
    const std::string longName = "/tmp/" + std::string(300, 'x');
    SDL_Event begin{};
    begin.type = SDL_DROPBEGIN;
    begin.drop.windowID = window.SDLWindowId();
    SDL_PushEvent(&begin);
    for (const std::string& name : {std::string("/tmp/a.txt"), longName}) {
        SDL_Event file{};
        file.type = SDL_DROPFILE;
        file.drop.windowID = window.SDLWindowId();
        // SDL's receivers free a dropped name with SDL_free, so it must come from SDL's allocator
        // and not point into the string.
        file.drop.file = SDL_strdup(name.c_str());
        SDL_PushEvent(&file);
    }
    // Copying the opening event keeps the same window id, so both ends belong to one drop.
    SDL_Event complete = begin;
    complete.type = SDL_DROPCOMPLETE;
    SDL_PushEvent(&complete);
    RecordingWindow::Messages().clear();
    RecordingWindow::Pump();
    HDROP drop = nullptr;
    for (const RecordedMessage& m : RecordingWindow::Messages())
        if (m.message == WM_DROPFILES) {
            EXPECT_EQ(drop, nullptr) << "one message for the drop";
            drop = reinterpret_cast<HDROP>(m.wParam);
        }
    ASSERT_NE(drop, nullptr);
    // The index 0xFFFFFFFF asks for the number of files. With a real index and a null buffer, the
    // next call asks for the name's length without its terminator.
    EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFileA(drop, 1, nullptr, 0), longName.size());
    char name[260];
    EXPECT_EQ(DragQueryFileA(drop, 0, name, sizeof name), 10u);
    EXPECT_STREQ(name, "/tmp/a.txt");
    // Cut to the buffer, as Windows does.
    EXPECT_EQ(DragQueryFileA(drop, 1, name, sizeof name), 259u);
    EXPECT_EQ(std::string(name), longName.substr(0, 259));
    // With two files the last index is 1, so index 2 yields 0.
    EXPECT_EQ(DragQueryFileA(drop, 2, name, sizeof name), 0u);
    // Ends the life of the list; the same handle then reports no files.
    DragFinish(drop);
    EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 0u);
    // An empty drop sends nothing.
    EXPECT_EQ(MessagesOf({begin, complete}, window.SDLWindowId()), std::vector<UINT>{});
}

} // namespace
