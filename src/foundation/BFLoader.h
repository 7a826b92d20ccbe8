#pragma once

#include "foundation/Loader.h"

#include <string>

// Opens files through the file manager under a fixed name prefix. The prefix is joined to
// each name as it is (no separator is added), and the joined name passes the file
// manager's confinement like any other data name.
class CBFLoader : public CLoader {
public:
    explicit CBFLoader(std::string prefix) : m_prefix(std::move(prefix)) {}

    std::istream* Open(const char* name, std::ios::openmode mode) override;
    void Close(std::istream* stream) override;

    const std::string& GetPrefix() const { return m_prefix; }

private:
    std::string m_prefix;
};
