// Loads arbitrary bytes as the text database, into an empty table and again into the
// filled one, whose entries then take their texts from the same bytes.
#include "foundation/StringManager.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> database(data, size);
    CStringManager strings;
    if (strings.LoadFromMemory(database))
        strings.LoadFromMemory(database);
    return 0;
}
