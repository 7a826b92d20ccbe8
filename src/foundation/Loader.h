#pragma once

#include <istream>

// Opens the text streams that file readers read from, so a reader does not need to know
// whether its files come from the data folders, a model folder or memory.
class CLoader {
public:
    virtual ~CLoader() = default;
    // Returns an input stream over the named file, or null when it cannot be opened; the
    // stream stays the loader's to close.
    virtual std::istream* Open(const char* name, std::ios::openmode mode) = 0;
    // Hands back a stream that Open returned; null is accepted.
    virtual void Close(std::istream* stream) = 0;
};
