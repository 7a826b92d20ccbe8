// The archive code allocates with the non-throwing forms and turns a failure into its error
// codes. This program's non-throwing allocations can be made to fail one at a time.
#include "foundation/BigFile.h"
#include "foundation/BigFileCodec.h"

#include "bfpack/BigFileWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>

namespace {

struct AllocationFault {
    static inline std::atomic<int> seen{0};
    // The number of the allocation to refuse; 0 refuses none.
    static inline std::atomic<int> refused{0};

    static void* Allocate(std::size_t size, bool array) noexcept
    {
        if (++seen == refused)
            return nullptr;
        try {
            return array ? ::operator new[](size) : ::operator new(size);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    // Refuses the next allocation but skip of them.
    static void RefuseAfter(int skip) { refused = seen + skip + 1; }
    static void RefuseNone() { refused = 0; }
};

} // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocationFault::Allocate(size, false); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocationFault::Allocate(size, true); }

namespace {

TEST(OutOfMemory, TheCodecReportsAWindowOrTreeItCannotHave)
{
    for (int skip : {0, 1}) {
        CBigFileCodec codec;
        AllocationFault::RefuseAfter(skip);
        EXPECT_EQ(codec.Create(CBigFileCodec::Version), CBigFileCodec::OutOfMemory) << skip;
        AllocationFault::RefuseNone();
        EXPECT_EQ(codec.Create(CBigFileCodec::Version), 0) << skip;
    }
}

TEST(OutOfMemory, EachAllocationOfAMemberOpenFailsWithTheMemoryCode)
{
    TempFolder folder;
    CBigFileWriter writer;
    writer.AddFile("Snd\\theme.ogg", std::string(3000, 'o') + "fin", CBigFileWriter::Storage::Compressed);
    std::string path = folder.Path() + "/oom.bf";
    ASSERT_TRUE(writer.Save(path));
    CBigFile archive;
    archive.Init(CBigFile::LibraryVersion);
    ASSERT_TRUE(archive.OpenArchive(path.c_str(), 0));

    // How many allocations a successful open makes.
    std::int32_t handle = -1;
    int before = AllocationFault::seen;
    ASSERT_TRUE(archive.OpenFile("snd\\theme.ogg", &handle, CBigFile::BinaryMode));
    int allocations = AllocationFault::seen - before;
    ASSERT_TRUE(archive.CloseFile(handle));
    ASSERT_GT(allocations, 0);

    for (int skip = 0; skip < allocations; ++skip) {
        handle = -1;
        AllocationFault::RefuseAfter(skip);
        EXPECT_FALSE(archive.OpenFile("snd\\theme.ogg", &handle, CBigFile::BinaryMode)) << skip;
        AllocationFault::RefuseNone();
        EXPECT_EQ(archive.GetErrorCode(), BigFileError::Memory) << skip;
        EXPECT_EQ(handle, 0) << skip;
    }
    // Nothing was left behind: the first handle is free again and the member reads whole.
    ASSERT_TRUE(archive.OpenFile("snd\\theme.ogg", &handle, CBigFile::BinaryMode));
    EXPECT_EQ(handle, 1);
    std::string content(3003, '\0');
    std::uint32_t count = 0;
    EXPECT_TRUE(archive.ReadFile(handle, content.data(), 3003, &count));
    EXPECT_EQ(content, std::string(3000, 'o') + "fin");
    archive.CloseFile(handle);
}

} // namespace
