#pragma once

// A recorded input sequence as the recorder's ".rec" file holds it, and the named marks kept
// beside it in a text file of its own ("<time> <name>" a line), so that a test can check the
// game at the points a sequence's author named.

#include "core/InputRecorder.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace RecPack {

struct Mark {
    std::string name;
    std::uint32_t time = 0;

    bool operator==(const Mark&) const = default;
};

struct Recording {
    // The screen the sequence plays on, whose size the mouse positions are clamped to, and
    // the design size its points are given in.
    std::uint32_t screenWidth = 0;
    std::uint32_t screenHeight = 0;
    std::uint32_t designWidth = 0;
    std::uint32_t designHeight = 0;
    // Without the end record.
    std::vector<CInputEvent> events;
    std::vector<Mark> marks;
};

// A decimal number that is the whole word and fits.
bool ReadNumber(std::string_view word, std::uint32_t& value);

// The file's bytes: every event, then the end record.
std::vector<std::uint8_t> WriteRecording(const std::vector<CInputEvent>& events);
// The events before the first end record (all of them when there is none); false, with what
// is wrong in error, for a file cut inside an event.
bool ReadRecording(std::span<const std::uint8_t> bytes, std::vector<CInputEvent>& events, std::string& error);

std::string WriteMarks(const std::vector<Mark>& marks);
// False, with the line's number and what is wrong in error, for a line it cannot read.
bool ReadMarks(std::string_view text, std::vector<Mark>& marks, std::string& error);
// The marks file beside a ".rec": its path with the extension ".marks".
std::string MarksPath(const std::string& recordingPath);

} // namespace RecPack
