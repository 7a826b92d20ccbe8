/*
 * Starts the process, runs it and ends it. WinMain stores the process parameters, splits the
 * command line into words held by a global, and passes them to RunApplication. That publishes the
 * words to the argument getters before it calls the main callback, so callbacks and tasks can read
 * them. Control leaves through std::exit and does not come back to WinMain. The slots and
 * parameters are plain globals with no lock.
 */
#include "foundation/Application.h"

#include "foundation/CommandLine.h"
#include "foundation/Task.h"
#include "platform/win32/Kernel32.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

CCallback::Slot g_mainCallback;
CCallback::Slot g_shutdownCallback;
CCallback::Slot g_errorCallback;

HINSTANCE g_instance = nullptr;
HINSTANCE g_previousInstance = nullptr;
LPSTR g_commandLine = nullptr;
int g_showCommand = 0;

// The command-line copy and its words live until the process ends.
struct CommandLineCopy {
    std::unique_ptr<char[]> text;
    std::vector<char*> words;
};
CommandLineCopy g_commandLineCopy;

int g_wordCount = 0;
char** g_words = nullptr;

} // namespace

void SetMainCallback(const CCallback::Slot& slot) { CCallback::Assign(g_mainCallback, slot); }

void SetShutdownCallback(const CCallback::Slot& slot) { CCallback::Assign(g_shutdownCallback, slot); }

void SetErrorCallback(const CCallback::Slot& slot) { CCallback::Assign(g_errorCallback, slot); }

const CCallback::Slot& GetMainCallback() { return g_mainCallback; }

const CCallback::Slot& GetShutdownCallback() { return g_shutdownCallback; }

const CCallback::Slot& GetErrorCallback() { return g_errorCallback; }

void CApplication::RunApplication(int count, char** words)
{
    g_wordCount = count;
    g_words = words;
    try {
        CCallback::Call(g_mainCallback, this);
        TaskScheduler::Run();
        CCallback::Call(g_shutdownCallback, this);
    } catch (std::exception& e) {
        CCallback::Call(g_errorCallback, &e);
    }
    // std::exit destroys globals but not locals, so WinMain's application object is never
    // destroyed; it holds nothing that would need it.
    std::exit(0);
}

void CApplication::ExitApplication(int code)
{
    CCallback::Call(g_shutdownCallback, this);
    std::exit(code);
}

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand)
{
    g_instance = instance;
    g_previousInstance = previousInstance;
    g_commandLine = commandLine;
    g_showCommand = showCommand;

    // The process's own command line, as Windows programs read it, not the argument.
    const char* line = GetCommandLineA();
    g_commandLineCopy.text = std::make_unique<char[]>(std::strlen(line) + 1);
    g_commandLineCopy.words = SplitCommandLine(line, g_commandLineCopy.text.get());

    CApplication application;
    application.RunApplication(static_cast<int>(g_commandLineCopy.words.size()), g_commandLineCopy.words.data());
}

HINSTANCE GetInstanceHandle() { return g_instance; }

int GetShowCommand() { return g_showCommand; }

int GetCommandLineArgCount() { return g_wordCount; }

std::string GetCommandLineArg(int index)
{
    // Before RunApplication the count is 0, so any index gives an empty string. The null test
    // comes last because it needs an index known to be in range.
    if (index < 0 || index >= g_wordCount || !g_words[index])
        return {};
    return g_words[index];
}

int FindCommandLineArg(const std::string& word)
{
    for (int i = 0; i < g_wordCount; ++i)
        if (g_words[i] && word == g_words[i])
            return i;
    return -1;
}

std::string GetEnvironmentValue(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    // The value is copied into the result, since later changes to the environment may overwrite
    // getenv's text. An unset variable and an empty one look alike.
    return value ? value : "";
}
