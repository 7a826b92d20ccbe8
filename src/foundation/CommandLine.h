#pragma once

#include <vector>

// Splits a Windows command line into words written one after another into copy, which
// must hold strlen(line) + 1 bytes; returns the starts of the zero-terminated words.
// Blanks and tabs separate words; a word that begins with a double quote runs to the next
// one (and ends there); a double quote inside any other word is dropped.
std::vector<char*> SplitCommandLine(const char* line, char* copy);
