// Reads the input as a profile ("ini") file by every road the engine takes: the section list,
// the key lists of the first sections, those keys' values as text and as integers, then a
// write that rewrites the file around one key and the deletion of a section. Each call reads
// and parses the whole file again, so two sections and two keys of each already take every
// road of the lookups; more only repeat the parse (with four of each the target ran at under
// 300 inputs a second).
#include "ScratchFolder.h"
#include "SmallQuarantine.h"

#include "platform/win32/ProfileStrings.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

// The names of a NUL-separated list, as the listing calls return it.
std::vector<std::string> Names(const char* list, DWORD length)
{
    std::vector<std::string> names;
    for (DWORD at = 0; at < length && list[at];) {
        names.emplace_back(list + at);
        at += static_cast<DWORD>(names.back().size()) + 1;
    }
    return names;
}

// Sections, and keys a section, looked up: more only read the same lines again.
constexpr std::size_t Lookups = 2;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFolder folder;
    const std::string file = folder.Write("Fuzz.ini", std::span(data, size));
    static char buffer[4096];
    const DWORD sections = GetPrivateProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer, file.c_str());
    const std::vector<std::string> sectionNames = Names(buffer, sections);
    for (std::size_t s = 0; s < sectionNames.size() && s < Lookups; ++s) {
        const std::string& section = sectionNames[s];
        const DWORD keys = GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer, sizeof buffer, file.c_str());
        const std::vector<std::string> keyNames = Names(buffer, keys);
        for (std::size_t k = 0; k < keyNames.size() && k < Lookups; ++k) {
            const std::string& key = keyNames[k];
            char value[64];
            GetPrivateProfileStringA(section.c_str(), key.c_str(), "default", value, sizeof value, file.c_str());
            GetPrivateProfileIntA(section.c_str(), key.c_str(), -1, file.c_str());
        }
    }
    WritePrivateProfileStringA("Fuzz", "Key", "Value", file.c_str());
    if (!sectionNames.empty())
        WritePrivateProfileStringA(sectionNames.front().c_str(), nullptr, nullptr, file.c_str());
    return 0;
}
