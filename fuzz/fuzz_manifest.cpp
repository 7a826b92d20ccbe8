// Loads arbitrary bytes as the manifest.
#include "foundation/FileManager.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CFileManager files;
    files.LoadManifest(std::span<const std::uint8_t>(data, size));
    return 0;
}
