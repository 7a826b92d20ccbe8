// Opens the input as a ".bf" archive and reads every member it lists.
#include "ScratchFolder.h"

#include "foundation/BigFile.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

void ReadFolder(CBigFile& file, const std::string& prefix, int depth)
{
    BigFileIterator it;
    std::vector<std::uint8_t> buffer(70000);
    for (bool ok = file.FindFirst(&it); ok; ok = file.FindNext(&it)) {
        std::string path = prefix + it.entry->name;
        if (!it.file) {
            if (depth < 8 && file.ChangeFolder(("\\" + path).c_str())) {
                ReadFolder(file, path + "\\", depth + 1);
                file.ChangeFolder("\\");
                file.ChangeFolder(("\\" + prefix).c_str());
            }
            continue;
        }
        std::int32_t handle = 0;
        if (!file.OpenFile(("\\" + path).c_str(), &handle, CBigFile::BinaryMode))
            continue;
        std::uint32_t count = 0;
        for (int reads = 0; reads < 64 && file.ReadFile(handle, buffer.data(), 7 + reads * 1000, &count) && count;
             ++reads) {
        }
        file.Seek(handle, 3, 0);
        file.ReadFile(handle, buffer.data(), 100, &count);
        file.CloseFile(handle);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The archive is opened by name: in memory where the host allows, not on the disk.
    static const ScratchFolder folder;
    const std::string name = folder.Write("Fuzz.bf", std::span(data, size));
    CBigFile file;
    file.Init(CBigFile::LibraryVersion);
    if (file.OpenArchive(name.c_str(), 0))
        ReadFolder(file, "", 0);
    return 0;
}
