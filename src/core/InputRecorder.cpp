#include "core/InputRecorder.h"

#include "display/DisplayLink.h"
#include "display/input/Input.h"
#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"
#include "platform/win32/HostFile.h"
#include "platform/win32/PathMapping.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <vector>

namespace {

// Records read from a sequence file at a time.
constexpr std::size_t ReadChunkEvents = 4096;

// The device code an engine code reads and writes through the key table; codes without a
// key share device code 0, as the table leaves them.
DWORD DeviceCode(std::size_t engineCode)
{
    const DWORD device = g_keyboard.deviceCode[engineCode];
    return device < KeyboardBlock::CodeCount ? device : 0;
}

std::int32_t ClampTo(std::int64_t value, unsigned size)
{
    const std::int64_t last = size > 0 ? static_cast<std::int64_t>(size) - 1 : 0;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, last));
}

bool IsDue(std::uint32_t elapsed, std::uint64_t time) { return elapsed >= time; }

} // namespace

// ---------------------------------------------------------------------------------------
// Event records
// ---------------------------------------------------------------------------------------

CInputEvent CInputEvent::Read(ByteReader& reader)
{
    CInputEvent event;
    event.type = reader.U8();
    event.code = reader.U8();
    reader.Skip(2);
    event.a = reader.I32();
    event.b = reader.I32();
    event.time = reader.U32();
    return event;
}

void CInputEvent::Write(ByteWriter& writer) const
{
    writer.U8(type);
    writer.U8(code);
    writer.U16(0);
    writer.I32(a);
    writer.I32(b);
    writer.U32(time);
}

// ---------------------------------------------------------------------------------------
// Starts and stops
// ---------------------------------------------------------------------------------------

void CInputRecorder::Start(bool recordMouse)
{
    for (std::size_t k = 0; k < KeyCount; ++k)
        m_keys[k] = g_keyboard.keyState[DeviceCode(k)];
    m_mouseX = m_heldX = g_mouse.x;
    m_mouseY = m_heldY = g_mouse.y;
    m_recordMouse = recordMouse;
    m_lastButtons = g_mouse.buttons;
    m_events.clear();
    m_startTime = timeGetTime();
    m_recording = true;
    m_playing = false;
}

void CInputRecorder::BeginRecording(bool recordMouse)
{
    if (m_recording)
        return;
    Start(recordMouse);
}

void CInputRecorder::StartRecording(bool recordMouse, std::uint32_t delay, bool echo)
{
    if (m_recording && m_playing)
        return;
    Start(recordMouse);
    m_playing = true;
    m_echo = echo;
    m_playIndex = 0;
    m_delay = delay;
}

void CInputRecorder::StopMouseDelay()
{
    m_recording = false;
    m_playing = false;
}

// ---------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------

void CInputRecorder::SaveSequence(const char* path)
{
    if (!m_recording) {
        m_playing = false;
        return;
    }
    m_events.push_back(CInputEvent{});
    if (path) {
        const std::string hostPath = MapPath(path);
        std::FILE* file = hostPath.empty() ? nullptr : OpenHostFile(hostPath, "wb");
        if (file) {
            std::vector<std::uint8_t> bytes;
            ByteWriter writer(bytes);
            for (const CInputEvent& event : m_events) {
                event.Write(writer);
                if (event.type == CInputEvent::End)
                    break;
            }
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }
    m_recording = false;
    m_playing = false;
}

void CInputRecorder::PlaySequence(const char* name)
{
    if (m_playing)
        return;
    m_recording = false;
    m_playIndex = 0;
    m_mouseX = g_mouse.x;
    m_mouseY = g_mouse.y;
    m_playedButtons = g_mouse.buttons;
    if (!name)
        return;
    CFileManager& files = CCoreLink::Get().GetFileManager();
    std::uint32_t id = 0;
    if (!files.Open(id, name, "rb")) {
        files.Close(id);
        return;
    }
    m_events.clear();
    ReadEvents(id);
    files.Close(id);
    m_startTime = timeGetTime();
    m_playing = true;
}

// Appends records until an end record has been appended or the file ends; a record cut
// short by the end of the file is dropped.
void CInputRecorder::ReadEvents(std::uint32_t id)
{
    CFileManager& files = CCoreLink::Get().GetFileManager();
    std::vector<std::uint8_t> chunk(ReadChunkEvents * CInputEvent::Size);
    for (;;) {
        const std::int32_t got = files.Read(id, chunk.data(), static_cast<std::int32_t>(chunk.size()));
        if (got <= 0)
            return;
        ByteReader reader(chunk.data(), static_cast<std::size_t>(got));
        while (reader.Left() >= CInputEvent::Size) {
            const CInputEvent event = CInputEvent::Read(reader);
            m_events.push_back(event);
            if (event.type == CInputEvent::End)
                return;
        }
        if (static_cast<std::size_t>(got) < chunk.size())
            return;
    }
}

// ---------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------

void CInputRecorder::Update(std::uint32_t)
{
    const std::uint32_t elapsed = timeGetTime() - m_startTime;
    if (m_recording)
        Record(elapsed);
    if (m_playing && !m_recording)
        Play(elapsed);
    else if (m_playing)
        ReplayDelayed(elapsed);
}

void CInputRecorder::Record(std::uint32_t elapsed)
{
    for (std::size_t k = 0; k < KeyCount; ++k) {
        const std::uint8_t state = g_keyboard.keyState[DeviceCode(k)];
        if (state == m_keys[k])
            continue;
        m_keys[k] = state;
        m_events.push_back(CInputEvent{CInputEvent::Key, static_cast<std::uint8_t>(k), state, 0, elapsed});
    }
    const bool moved = m_recordMouse && (g_mouse.dx != 0 || g_mouse.dy != 0);
    const bool changed = moved || g_mouse.buttons != m_lastButtons;
    m_mouseX = g_mouse.dx;
    m_mouseY = g_mouse.dy;
    m_lastButtons = g_mouse.buttons;
    if (changed)
        m_events.push_back(CInputEvent{CInputEvent::Mouse, g_mouse.buttons, g_mouse.dx, g_mouse.dy, elapsed});
}

void CInputRecorder::Play(std::uint32_t elapsed)
{
    while (m_playIndex < m_events.size()) {
        const CInputEvent& event = m_events[m_playIndex];
        if (!IsDue(elapsed, event.time))
            return;
        if (event.type == CInputEvent::End) {
            m_playing = false;
            return;
        }
        if (event.type == CInputEvent::Key) {
            PlayKey(event);
        } else if (event.type == CInputEvent::Mouse) {
            g_mouse.buttons = event.code;
            m_playedButtons = event.code;
            Move(m_mouseX, m_mouseY, event);
            g_mouse.x = m_mouseX;
            g_mouse.y = m_mouseY;
            g_mouse.dx = event.a;
            g_mouse.dy = event.b;
        }
        ++m_playIndex;
    }
    m_playing = false;
}

void CInputRecorder::HoldPlayedButtons() const
{
    if (m_playing && !m_recording)
        g_mouse.buttons = m_playedButtons;
}

void CInputRecorder::PlayKey(const CInputEvent& event) const
{
    const DWORD device = DeviceCode(event.code);
    const std::uint8_t state = event.a != 0 ? 1 : 0;
    g_keyboard.keyState[device] = state;
    // A played release flips the toggle as a real one does.
    if (state == 0)
        g_keyboard.toggleState[device] ^= 1;
}

void CInputRecorder::ReplayDelayed(std::uint32_t elapsed)
{
    if (!m_echo) {
        g_mouse.x = m_heldX;
        g_mouse.y = m_heldY;
        g_mouse.dx = 0;
        g_mouse.dy = 0;
    }
    while (!m_events.empty()) {
        const CInputEvent event = m_events.front();
        if (!IsDue(elapsed, std::uint64_t(event.time) + m_delay))
            return;
        m_events.pop_front();
        if (event.type != CInputEvent::Mouse)
            continue;
        // The replayed mouse keeps its own track from where the replay started, so it moves
        // as the recorded one did, the delay later, whatever the live mouse does meanwhile.
        g_mouse.buttons = event.code;
        g_mouse.dx = event.a;
        g_mouse.dy = event.b;
        Move(m_heldX, m_heldY, event);
        g_mouse.x = m_heldX;
        g_mouse.y = m_heldY;
    }
}

void CInputRecorder::Move(std::int32_t& x, std::int32_t& y, const CInputEvent& event) const
{
    const CDisplayLink& display = CDisplayLink::Get();
    x = ClampTo(std::int64_t(x) + event.a, display.GetScreenWidth());
    y = ClampTo(std::int64_t(y) + event.b, display.GetScreenHeight());
}
