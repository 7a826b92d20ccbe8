#pragma once

#include "foundation/Callback.h"
#include "platform/win32/Types.h"

#include <exception>
#include <string>

// The application object: it carries no state; its address is the argument of the main and
// shutdown callbacks. Both operations end the process and never return.
class CApplication {
public:
    // Runs the main callback, the task scheduler until no task is left, the shutdown
    // callback, then exits with code 0. A std::exception escaping any of them goes to the
    // error callback instead of the shutdown callback, and the process exits with code 0.
    [[noreturn]] void RunApplication(int count, char** words);
    // Runs the shutdown callback, then exits with code.
    [[noreturn]] void ExitApplication(int code);
};

// The callback kinds of the three application slots.
using CApplicationCallback = CFunctionCallback<CApplication*>;
using CErrorCallback = CFunctionCallback<std::exception&>;

// Each gives the application slot a clone of the slot's callable (or empties it).
void SetMainCallback(const CCallback::Slot& slot);
void SetShutdownCallback(const CCallback::Slot& slot);
void SetErrorCallback(const CCallback::Slot& slot);
const CCallback::Slot& GetMainCallback();
const CCallback::Slot& GetShutdownCallback();
const CCallback::Slot& GetErrorCallback();

// The process entry: keeps the process parameters, splits GetCommandLineA into words and
// hands them to RunApplication.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

// The process parameters WinMain keeps for the window and the input layer.
HINSTANCE GetInstanceHandle();
int GetShowCommand();

// The words of the command line that RunApplication keeps.
int GetCommandLineArgCount();
// Returns a copy of the word, or an empty string when index is out of range.
std::string GetCommandLineArg(int index);
// Returns the index of the first word equal to word (case-sensitive), or -1.
int FindCommandLineArg(const std::string& word);
// Returns the value of an environment variable, or an empty string when it is not set.
std::string GetEnvironmentValue(const std::string& name);
