#include "platform/win32/Kernel32.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>

void OutputDebugStringA(LPCSTR text)
{
    if (text)
        std::fputs(text, stderr);
}

DWORD GetModuleFileNameA(HMODULE, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    std::string path(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size())
        return 0;
    path.resize(static_cast<size_t>(length));
    for (char& c : path)
        if (c == '/')
            c = '\\';
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

namespace {

// The engine's splitter cannot carry a double quote inside a word (a quoted word ends at
// the next quote, a quote elsewhere is dropped), so a word's quotes are left out; a word
// holding a blank or a tab, or an empty one, goes between double quotes.
void AppendWord(std::string& line, std::string_view word)
{
    if (!line.empty())
        line += ' ';
    std::string unquoted;
    for (char c : word)
        if (c != '"')
            unquoted += c;
    bool quote = unquoted.empty() || unquoted.find_first_of(" \t") != std::string::npos;
    if (quote)
        line += '"';
    line += unquoted;
    if (quote)
        line += '"';
}

std::string ReadCommandLine()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\0', start);
        if (end == std::string::npos)
            end = raw.size();
        words.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    return Win32Detail::JoinCommandLine(words);
}

// Any fixed value works as long as it cannot be a real handle; Windows uses -2 likewise.
HANDLE const CurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

thread_local int t_priority = THREAD_PRIORITY_NORMAL;

int NiceValue(int priority)
{
    if (priority >= THREAD_PRIORITY_TIME_CRITICAL)
        return -20;
    return -5 * priority;
}

} // namespace

std::string Win32Detail::JoinCommandLine(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words)
        AppendWord(line, word);
    return line;
}

LPCSTR GetCommandLineA()
{
    static const std::string line = ReadCommandLine();
    return line.c_str();
}

HANDLE GetCurrentThread() { return CurrentThread; }

int GetThreadPriority(HANDLE thread) { return thread == CurrentThread ? t_priority : THREAD_PRIORITY_ERROR_RETURN; }

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    if (thread != CurrentThread)
        return FALSE;
    t_priority = priority;
    // On Linux a thread's nice value is its own; failing to raise it is not an error here.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), NiceValue(priority));
    return TRUE;
}
