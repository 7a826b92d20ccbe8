#pragma once

#include <string_view>

// Case folding of data-file names. The manifest, the catalogue and the archives must
// agree on which names are equal whatever the process locale, so this is one fixed table:
// ASCII letters plus the letters of Windows-1252 (the code page of the game's texts).
// Bytes without a partner in that code page (digits, punctuation, 0xDF, 0xB5) stay, and so
// do the trail bytes of double-byte characters when the process's code page has them.
namespace CaseFold {

char ToUpper(char c);
char ToLower(char c);

// Negative, zero or positive as a sorts before, equal to or after b once both are
// lower-cased; bytes compare as unsigned values.
int Compare(std::string_view a, std::string_view b);
bool Equal(std::string_view a, std::string_view b);

} // namespace CaseFold
