/*
 * Turns changes in the input blocks into timed events and writes such events back into the blocks
 * through CFrameInput. Update runs once a frame and chooses by two flags: recording alone appends
 * events, playing alone walks the list by m_playIndex, and both together record while replaying
 * the mouse after a delay. The modes share m_events, whose times count from m_startTime. A saved
 * sequence ends with an end record, which stops both the reading of the file and the playback.
 */
#include "core/InputRecorder.h"

#include "core/FrameInput.h"
#include "display/DisplayLink.h"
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

// The sum comes in as 64 bits, so a large movement cannot overflow before it is limited. On a
// screen 800 wide, 790 + 25 = 815 becomes 799; a size of 0 gives 0.
std::int32_t ClampTo(std::int64_t value, unsigned size)
{
    const std::int64_t last = size > 0 ? static_cast<std::int64_t>(size) - 1 : 0;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, last));
}

// The time is 64 bits wide so that event time plus delay cannot wrap round to a small number and
// come due too early.
bool IsDue(std::uint32_t elapsed, std::uint64_t time) { return elapsed >= time; }

} // namespace

// ---------------------------------------------------------------------------------------
// Event records
// ---------------------------------------------------------------------------------------

CInputEvent CInputEvent::Read(ByteReader& reader)
{
    // The fields are read in the order Write puts them: 1 + 1 + 2 skipped + 4 + 4 + 4 = 16 bytes,
    // which must stay equal to Size.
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
    // The current states are the baseline Record compares with. A key already down at the start
    // gives no press event, but its release is recorded.
    for (std::size_t k = 0; k < KeyCount; ++k)
        m_keys[k] = CFrameInput::ReadDeviceKey(CFrameInput::DeviceCodeOf(k));
    const CFrameInput::CDeviceMouse mouse = CFrameInput::ReadDeviceMouse();
    m_mouseX = m_heldX = mouse.x;
    m_mouseY = m_heldY = mouse.y;
    m_recordMouse = recordMouse;
    m_lastButtons = mouse.buttons;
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
    // Set after Start, which clears it. Both flags on is what makes Update choose ReplayDelayed
    // instead of Play.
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
    // A default event has type End and time 0, so playback finds it due as soon as it is reached.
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
    // The recording ends here even when the name is null or the file does not open.
    m_recording = false;
    m_playIndex = 0;
    const CFrameInput::CDeviceMouse mouse = CFrameInput::ReadDeviceMouse();
    m_mouseX = mouse.x;
    m_mouseY = mouse.y;
    m_playedButtons = mouse.buttons;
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
    // The clock starts after the file is read, so loading time does not make the first events
    // late.
    m_startTime = timeGetTime();
    m_playing = true;
}

// Appends records until an end record has been appended or the file ends; a record cut
// short by the end of the file is dropped.
void CInputRecorder::ReadEvents(std::uint32_t id)
{
    CFileManager& files = CCoreLink::Get().GetFileManager();
    // The buffer holds whole records, 4096 * 16 = 65536 bytes, so a full read never splits one. A
    // last read of 40 bytes gives two records and drops the other 8.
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
    // Unsigned subtraction stays right when timeGetTime wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const std::uint32_t elapsed = timeGetTime() - m_startTime;
    // Recording comes first because ReplayDelayed overwrites the mouse block; the other way round,
    // replayed movement would be recorded again.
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
        const std::uint8_t state = CFrameInput::ReadDeviceKey(CFrameInput::DeviceCodeOf(k));
        if (state == m_keys[k])
            continue;
        m_keys[k] = state;
        m_events.push_back(CInputEvent{CInputEvent::Key, static_cast<std::uint8_t>(k), state, 0, elapsed});
    }
    const CFrameInput::CDeviceMouse mouse = CFrameInput::ReadDeviceMouse();
    const bool moved = m_recordMouse && (mouse.dx != 0 || mouse.dy != 0);
    // Without recordMouse, movement alone adds nothing, but a button change still does, and its
    // event carries that frame's movement.
    const bool changed = moved || mouse.buttons != m_lastButtons;
    m_mouseX = mouse.dx;
    m_mouseY = mouse.dy;
    m_lastButtons = mouse.buttons;
    if (changed)
        m_events.push_back(CInputEvent{CInputEvent::Mouse, mouse.buttons, mouse.dx, mouse.dy, elapsed});
}

void CInputRecorder::Play(std::uint32_t elapsed)
{
    // One frame plays every event that is due, so a slow frame catches up. The index advances
    // after an event is played, so one that is not due yet is tried again next frame.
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
            CFrameInput& input = CFrameInput::Get();
            input.PlayButtons(event.code);
            m_playedButtons = event.code;
            Move(m_mouseX, m_mouseY, event);
            input.PlayMotion(m_mouseX, m_mouseY, event.a, event.b);
        }
        ++m_playIndex;
    }
    // Reached when the list runs out without an end record, as with a file cut short.
    m_playing = false;
}

void CInputRecorder::HoldPlayedButtons() const
{
    if (m_playing && !m_recording)
        CFrameInput::Get().PlayButtons(m_playedButtons);
}

void CInputRecorder::PlayKey(const CInputEvent& event) const
{
    CFrameInput::Get().PlayKey(CFrameInput::DeviceCodeOf(event.code), event.a != 0 ? 1 : 0);
}

void CInputRecorder::ReplayDelayed(std::uint32_t elapsed)
{
    CFrameInput& input = CFrameInput::Get();
    // Without echo the live movement is replaced each frame by a still mouse at the held position,
    // until a due event moves it.
    if (!m_echo)
        input.PlayMotion(m_heldX, m_heldY, 0, 0);
    while (!m_events.empty()) {
        // A copy, since pop_front destroys the element while its fields are still needed. With a
        // delay of 500, an event recorded at 1200 is due at 1700. Key events are taken off the
        // list without being played.
        const CInputEvent event = m_events.front();
        if (!IsDue(elapsed, std::uint64_t(event.time) + m_delay))
            return;
        m_events.pop_front();
        if (event.type != CInputEvent::Mouse)
            continue;
        // The replayed mouse keeps its own track from where the replay started, so it moves
        // as the recorded one did, the delay later, whatever the live mouse does meanwhile.
        input.PlayButtons(event.code);
        Move(m_heldX, m_heldY, event);
        input.PlayMotion(m_heldX, m_heldY, event.a, event.b);
    }
}

void CInputRecorder::Move(std::int32_t& x, std::int32_t& y, const CInputEvent& event) const
{
    const CDisplayLink& display = CDisplayLink::Get();
    x = ClampTo(std::int64_t(x) + event.a, display.GetScreenWidth());
    y = ClampTo(std::int64_t(y) + event.b, display.GetScreenHeight());
}
