#include "foundation/DebugLog.h"

#include "foundation/CoreLink.h"
#include "platform/win32/HostFile.h"
#include "platform/win32/Kernel32.h"
#include "platform/win32/PathMapping.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <streambuf>
#include <string>
#include <utility>

// ---------------------------------------------------------------------------------------
// Shared state. The sound timer and movie reader threads log too, so the log and the
// stream share one lock; it is re-entrant because a replaced debug output function may
// itself log.
// ---------------------------------------------------------------------------------------

namespace {

struct LogState {
    std::recursive_mutex mutex;
    std::string hostPath; // the engine path given to InitDebugLog, mapped once
    bool toFile = true;
    bool toDebugger = true;
    DebugOutputFunction output = nullptr;
    std::atomic<bool> keepSilenced{false};
    std::string silenced; // the last line silenced while keepSilenced holds
};

// Built on first use, so that static initialisers of other files may already log.
LogState& State()
{
    static LogState state;
    return state;
}

constexpr size_t MaxLogText = 65535;
constexpr const char CutMarker[] = "...";

constexpr const char RuleLine[] = "//=========================================//";
constexpr const char BannerLine[] = "//      Fendral engine :  debug report     //";
static_assert(sizeof(RuleLine) == 46 && sizeof(BannerLine) == 46);

// Formats like vsnprintf, without a size limit but the log's: a longer text is cut and
// ends with a marker.
std::string FormatText(const char* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return {};
    size_t size = static_cast<size_t>(length) < MaxLogText ? static_cast<size_t>(length) : MaxLogText;
    std::string text(size, '\0');
    std::vsnprintf(text.data(), size + 1, format, args);
    if (static_cast<size_t>(length) > MaxLogText)
        text.replace(size - (sizeof(CutMarker) - 1), sizeof(CutMarker) - 1, CutMarker);
    return text;
}

void WriteLine(LogState& state, const std::string& text)
{
    bool endsLine = !text.empty() && text.back() == '\n';
    if (state.toDebugger) {
        OutputDebugStringA(text.c_str());
        if (!endsLine)
            OutputDebugStringA("\n");
    }
    if (!state.toFile || state.hostPath.empty())
        return;
    std::FILE* file = OpenHostFile(state.hostPath, "a+t");
    if (!file)
        return;
    std::fputs(text.c_str(), file);
    if (!endsLine)
        std::fputc('\n', file);
    std::fclose(file);
}

void WriteHeader()
{
    std::time_t now = std::time(nullptr);
    char when[64] = "";
    ctime_r(&now, when);
    DebugLog("%s", RuleLine);
    DebugLog("%s", BannerLine);
    DebugLog("%s", RuleLine);
    DebugLog("// Debugging : %s", when);
    DebugLog("%s", RuleLine);
}

} // namespace

// ---------------------------------------------------------------------------------------
// DebugLog
// ---------------------------------------------------------------------------------------

bool InitDebugLog(const char* path, bool toFile, bool toDebugger)
{
    if (!CCoreLink::Get().IsLogEnabled())
        return true;
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.toDebugger = toDebugger;
    if (!path) {
        state.toFile = false;
        return true;
    }
    state.hostPath = MapPath(path);
    if (std::FILE* file = OpenHostFile(state.hostPath, "wt"))
        std::fclose(file);
    state.toFile = toFile;
    WriteHeader();
    return true;
}

void DebugLog(const char* format, ...)
{
    const bool enabled = CCoreLink::Get().IsLogEnabled();
    LogState& state = State();
    if (!enabled && !state.keepSilenced.load())
        return;
    if (!format || !*format)
        return;
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    std::lock_guard lock(state.mutex);
    if (!enabled) {
        state.silenced = std::move(text);
        return;
    }
    WriteLine(state, text);
}

void KeepSilencedLine(bool keep) { State().keepSilenced.store(keep); }

std::string TakeSilencedLine()
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    return std::exchange(state.silenced, std::string());
}

// ---------------------------------------------------------------------------------------
// DebugStream
// ---------------------------------------------------------------------------------------

namespace {

void OutputToDebugger(const char* text) { OutputDebugStringA(text); }

// No put area: every character comes through overflow (or xsputn), where lines are cut
// at the line end or when the 1,023 usable bytes are full.
class DebugStreamBuf : public std::streambuf {
protected:
    int_type overflow(int_type c) override
    {
        std::lock_guard lock(State().mutex);
        Put(c);
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        std::lock_guard lock(State().mutex);
        for (std::streamsize i = 0; i < count; ++i)
            Put(traits_type::to_int_type(text[i]));
        return count;
    }

    // A flush hands nothing on: a partial line waits for its line end.
    int sync() override { return 0; }

private:
    static constexpr size_t LineSize = 1024;

    void Put(int_type c)
    {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            HandOn();
            return;
        }
        char ch = traits_type::to_char_type(c);
        m_line[m_length++] = ch;
        if (ch == '\n' || m_length == LineSize - 1)
            HandOn();
    }

    void HandOn()
    {
        m_line[m_length] = '\0';
        m_length = 0;
        if (DebugOutputFunction function = GetDebugOutputFunction())
            function(m_line);
    }

    char m_line[LineSize] = {};
    size_t m_length = 0;
};

DebugStreamBuf& StreamBuffer()
{
    static DebugStreamBuf buffer;
    return buffer;
}

} // namespace

DebugOutputFunction GetDebugOutputFunction()
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    return state.output ? state.output : OutputToDebugger;
}

DebugOutputFunction SetDebugOutputFunction(DebugOutputFunction function)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    DebugOutputFunction previous = state.output ? state.output : OutputToDebugger;
    state.output = function;
    return previous;
}

// Constructed before ordinary static objects, which may write to it from their initialisers.
__attribute__((init_priority(200))) std::ostream DebugStream(&StreamBuffer());
