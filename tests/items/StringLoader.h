#pragma once

// A loader that opens one text in memory under any name, and notes what it was asked.

#include "foundation/Loader.h"

#include <sstream>
#include <string>

class StringLoader : public CLoader {
public:
    explicit StringLoader(std::string text) : m_text(std::move(text)) {}

    std::istream* Open(const char* name, std::ios::openmode mode) override
    {
        opened = name;
        openMode = mode;
        return new std::istringstream(m_text);
    }
    void Close(std::istream* stream) override
    {
        ++closed;
        delete stream;
    }

    std::string opened;
    std::ios::openmode openMode{};
    int closed = 0;

private:
    std::string m_text;
};
