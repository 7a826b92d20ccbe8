#pragma once

// Records what the keyboard and the mouse do as timed events and plays such a list back
// into the input blocks, as if the player acted. The core keeps one for the developer keys
// (a recording saved to and replayed from "scp/sequence.rec"); the panorama keeps its own to
// replay the mouse a fixed delay later. Times are real milliseconds from timeGetTime.

#include "base/ByteReader.h"
#include "base/ByteWriter.h"

#include <array>
#include <cstdint>
#include <deque>

// One recorded event, 16 bytes little-endian in memory and in files alike.
struct CInputEvent {
    enum Type : std::uint8_t { End = 0, Key = 1, Mouse = 2 };
    static constexpr std::size_t Size = 16;

    std::uint8_t type = End;
    // The engine key code, or the mouse button byte.
    std::uint8_t code = 0;
    // A key's new state (0 up, 1 down), or the frame's horizontal mouse movement.
    std::int32_t a = 0;
    // 0 for a key, or the frame's vertical mouse movement.
    std::int32_t b = 0;
    // Milliseconds from the start of the recording.
    std::uint32_t time = 0;

    // Reads one record; the reader's sticky failure tells a short one.
    static CInputEvent Read(ByteReader& reader);
    // Appends the record's 16 bytes, the two reserved ones as 0.
    void Write(ByteWriter& writer) const;

    bool operator==(const CInputEvent&) const = default;
};

class CInputRecorder {
public:
    // Engine key codes the recording scans.
    static constexpr std::size_t KeyCount = 256;

    // Starts a recording of the keys, and of mouse movement when recordMouse is set (else
    // only button changes); nothing while one runs.
    void BeginRecording(bool recordMouse);
    // Starts a recording whose mouse events come back delay milliseconds later: in place
    // of the live mouse, or beside it with echo. Nothing while a delayed replay runs.
    void StartRecording(bool recordMouse, std::uint32_t delay, bool echo);
    // Ends a recording and writes it, through its first end record, to the engine path
    // (null writes nothing); a file that cannot be made is skipped. Playback stops too.
    void SaveSequence(const char* path);
    // Reads a sequence through the file manager and plays it; nothing while one plays. A
    // recording in progress ends unwritten; a file that does not open keeps the events.
    void PlaySequence(const char* name);
    // Once a frame: records the changes and plays the events that are due. The time is not
    // used: the recorder keeps its own clock.
    void Update(std::uint32_t time);
    // While a sequence plays, puts its last played button byte back into the input block
    // over the device's own, which the window's read put there: the core calls it before
    // it copies the buttons for the frame, so played clicks reach its button flags.
    void HoldPlayedButtons() const;
    // Stops recording and playing; the events stay.
    void StopMouseDelay();
    // Frees the events.
    void Clear() { m_events.clear(); }

    bool IsPlaying() const { return m_playing; }
    bool IsRecording() const { return m_recording; }
    const std::deque<CInputEvent>& GetEvents() const { return m_events; }

private:
    void Start(bool recordMouse);
    void Record(std::uint32_t elapsed);
    void Play(std::uint32_t elapsed);
    void ReplayDelayed(std::uint32_t elapsed);
    void PlayKey(const CInputEvent& event) const;
    // Moves a position by the event's movement, inside the screen.
    void Move(std::int32_t& x, std::int32_t& y, const CInputEvent& event) const;
    void ReadEvents(std::uint32_t id);

    bool m_playing = false;
    bool m_recording = false;
    bool m_recordMouse = false;
    bool m_echo = false;
    std::array<std::uint8_t, KeyCount> m_keys{};
    std::uint32_t m_startTime = 0;
    // While playing the simulated mouse; while recording the last frame's movement.
    std::int32_t m_mouseX = 0;
    std::int32_t m_mouseY = 0;
    // Where a delayed replay holds the live mouse.
    std::int32_t m_heldX = 0;
    std::int32_t m_heldY = 0;
    std::uint32_t m_lastButtons = 0;
    // The button byte of the last played mouse event, or the live one at the start.
    std::uint8_t m_playedButtons = 0;
    std::uint32_t m_playIndex = 0;
    std::uint32_t m_delay = 0;
    // A delayed replay takes its events off the front while the recording appends.
    std::deque<CInputEvent> m_events;
};
