/*
 * Turns input events and named marks into file contents and back; opening the files is left to the
 * caller. Events are fixed-size binary records closed by an end record, marks are text lines. Both
 * readers clear their output first and, on failure, leave in it what was read before the fault.
 */
#include "recpack/Recording.h"

#include <charconv>
#include <sstream>

namespace RecPack {

bool ReadNumber(std::string_view word, std::uint32_t& value)
{
    // Success needs the parse to reach the end of the word, so "12x" fails, though value may then
    // already hold 12.
    const char* end = word.data() + word.size();
    const auto [stop, fault] = std::from_chars(word.data(), end, value);
    return fault == std::errc() && stop == end;
}

std::vector<std::uint8_t> WriteRecording(const std::vector<CInputEvent>& events)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter writer(bytes);
    for (const CInputEvent& event : events)
        event.Write(writer);
    CInputEvent{}.Write(writer);
    return bytes;
}

bool ReadRecording(std::span<const std::uint8_t> bytes, std::vector<CInputEvent>& events, std::string& error)
{
    events.clear();
    ByteReader reader(bytes);
    while (reader.Left() >= CInputEvent::Size) {
        const CInputEvent event = CInputEvent::Read(reader);
        if (event.type == CInputEvent::End)
            return true;
        events.push_back(event);
    }
    if (reader.Left() == 0)
        return true;
    // Whole events were consumed before this, so the position is where the cut one starts.
    error = "cut inside the event at byte " + std::to_string(reader.Position());
    return false;
}

std::string WriteMarks(const std::vector<Mark>& marks)
{
    std::string text;
    for (const Mark& mark : marks)
        text += std::to_string(mark.time) + " " + mark.name + "\n";
    return text;
}

bool ReadMarks(std::string_view text, std::vector<Mark>& marks, std::string& error)
{
    marks.clear();
    std::istringstream in{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty())
            continue;
        std::istringstream words(line);
        std::string time;
        Mark mark;
        std::string rest;
        // A third word is a fault, so a mark's name can't contain blanks.
        if (!(words >> time >> mark.name) || words >> rest || !ReadNumber(time, mark.time)) {
            error = "line " + std::to_string(number) + ": not \"<time> <name>\"";
            return false;
        }
        marks.push_back(mark);
    }
    return true;
}

std::string MarksPath(const std::string& recordingPath)
{
    const std::size_t slash = recordingPath.find_last_of("/\\");
    const std::size_t dot = recordingPath.find_last_of('.');
    // A dot in a folder's name is no extension: "a.b/run" gives "a.b/run.marks", "run.rec" gives
    // "run.marks".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? recordingPath.substr(0, dot) : recordingPath) + ".marks";
}

} // namespace RecPack
