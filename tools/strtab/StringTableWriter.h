#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes text databases ("STRv02.00.00"): the records in the order given, then for each
// distinct id in ascending order its voice name and its text. A text is stored with its
// zero byte; an empty voice name is stored with length 0.
struct StringTableEntry {
    std::uint32_t id = 0;
    std::string text;
    std::string voice;
    std::uint32_t extra = 0;
};

std::vector<std::uint8_t> WriteStringTable(const std::vector<StringTableEntry>& entries, std::uint32_t headerWord = 0);

// Reads the tool's source form: one entry a line, "id<TAB>voice<TAB>text", where "\n",
// "\t" and "\\" stand for a line end, a tab and a backslash; empty lines and lines
// beginning with '#' are skipped. False, with the line number, on a malformed line.
bool ParseStringTableSource(const std::string& source, std::vector<StringTableEntry>& entries, int& badLine);
