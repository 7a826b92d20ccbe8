/*
 * Answers a program's message boxes by one of three routes, tried in order: a replacement callback
 * when one is set, a line on standard error when no real display is in use, and otherwise an SDL
 * box. The callback and its context are shared by the whole process and stay in force until they
 * are set again.
 */
#include "platform/win32/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The dummy and offscreen drivers run headless: a box there would never be answered.
bool HasRealDisplay()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)
        return false;
    return SDL_GetNumVideoDisplays() > 0;
}

// Null becomes an empty line, and each line break character becomes one space, so "a\r\nb" comes
// out with two spaces.
std::string OneLine(const char* text)
{
    std::string line = text ? text : "";
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    return line;
}

MessageBoxAnswer g_answer = nullptr;
void* g_answerContext = nullptr;

} // namespace

void SetMessageBoxAnswer(MessageBoxAnswer answer, void* context)
{
    g_answer = answer;
    g_answerContext = context;
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    if (g_answer)
        return g_answer(text, caption, type, g_answerContext);
    // The low four bits hold the button set: 0x00010031 gives 1, MB_OKCANCEL, whatever icon and
    // flags come with it.
    const UINT buttonKind = type & 0xF;
    const bool withCancel = buttonKind == MB_OKCANCEL || buttonKind == MB_RETRYCANCEL;
    if (!HasRealDisplay()) {
        std::fprintf(stderr, "%s: %s\n", OneLine(caption).c_str(), OneLine(text).c_str());
        return withCancel ? IDCANCEL : IDOK;
    }
    const int first = buttonKind == MB_RETRYCANCEL ? IDRETRY : IDOK;
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, first, first == IDRETRY ? "Retry" : "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"},
    };
    SDL_MessageBoxData box{};
    box.flags = (type & 0xF0) == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    box.title = caption ? caption : "";
    box.message = text ? text : "";
    // Without a Cancel button SDL reads the first entry alone, so Cancel must stay second in the
    // array.
    box.numbuttons = withCancel ? 2 : 1;
    box.buttons = buttons;
    int answer = IDOK;
    if (SDL_ShowMessageBox(&box, &answer) != 0)
        return IDOK;
    // Closing the box without a button gives -1: the escape answer.
    if (answer < 0)
        return withCancel ? IDCANCEL : IDOK;
    return answer;
}
