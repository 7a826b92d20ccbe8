/*
 * Drives the mmio calls over two kinds of source: bytes in memory behind an installed I/O
 * procedure, and a real file in a temporary folder. The fixture installs MemoryProc under
 * MemoryCode, and Open puts the bytes into g_memory before it opens a compound name whose
 * extension selects that procedure. All such opens share the one g_memory, so one file at a time
 * can be in use. Chunk builds the RIFF bytes that the descend test walks through.
 */
#include "platform/winmm/Mmio.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr FOURCC MemoryCode = mmioFOURCC('M', 'E', 'M', 'T');

// The file every "MEMT" name opens, and what its procedure was asked.
struct MemoryFile {
    std::string bytes;
    long position = 0;
    int reads = 0;
    int closes = 0;
    std::string openedName;
};
// SetUp replaces it with a fresh value, so the read and close counts start at zero in each test.
MemoryFile g_memory;

// The meaning of first and second depends on the message: the file name for an open, buffer and
// byte count for a read, offset and origin for a seek.
LRESULT MemoryProc(LPSTR mmioInfo, UINT message, LPARAM first, LPARAM second)
{
    auto& info = *reinterpret_cast<MMIOINFO*>(mmioInfo);
    switch (message) {
    case MMIOM_OPEN:
        g_memory.openedName = reinterpret_cast<const char*>(first);
        g_memory.position = 0;
        return g_memory.openedName.find("refused") == std::string::npos ? 0 : MMIOERR_CANNOTOPEN;
    case MMIOM_READ: {
        ++g_memory.reads;
        // Limits the read to what is left, and to 0 at or past the end. With 6 bytes, position 4
        // and a request for 8, the count is 2.
        long count = std::clamp<long>(long(g_memory.bytes.size()) - g_memory.position, 0, static_cast<long>(second));
        std::memcpy(reinterpret_cast<void*>(first), g_memory.bytes.data() + g_memory.position, std::size_t(count));
        g_memory.position += count;
        info.lDiskOffset = g_memory.position;
        return count;
    }
    case MMIOM_SEEK: {
        long base = second == SEEK_SET ? 0 : second == SEEK_CUR ? g_memory.position : long(g_memory.bytes.size());
        g_memory.position = base + static_cast<long>(first);
        return g_memory.position;
    }
    case MMIOM_CLOSE:
        ++g_memory.closes;
        return 0;
    default:
        return -1;
    }
}

// Writes size as given, whatever the length of body, so that a test can build chunks whose header
// lies about their contents.
std::string Chunk(const char* id, const std::string& body, std::uint32_t size)
{
    std::string out(id, 4);
    // The size goes out low byte first, as RIFF stores it: 16 becomes the bytes 16, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(size >> (8 * i));
    return out + body;
}
// Pads an odd body to an even length but keeps the unpadded length in the header. "xyz" is written
// with size 3 and takes 8 + 4 = 12 bytes.
std::string Chunk(const char* id, const std::string& body)
{
    return Chunk(id, body + (body.size() % 2 ? std::string(1, '\0') : ""), std::uint32_t(body.size()));
}

class MmioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_memory = MemoryFile{};
        ASSERT_EQ(mmioInstallIOProcA(MemoryCode, &MemoryProc, MMIO_INSTALLPROC), &MemoryProc);
    }
    void TearDown() override { mmioInstallIOProcA(MemoryCode, nullptr, MMIO_REMOVEPROC); }

    HMMIO Open(std::string bytes)
    {
        g_memory.bytes = std::move(bytes);
        // The name is a writable array because mmioOpenA takes a non-const pointer. Its extension
        // is in lower case while the code is 'MEMT', so the match has to disregard case.
        char name[] = "snd\\file.memt+wav";
        return mmioOpenA(name, nullptr, MMIO_READ);
    }
};

TEST_F(MmioTest, CompoundNamesGoToTheProcedureOfTheirCode)
{
    HMMIO file = Open("abcdef");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(g_memory.openedName, "snd\\file.memt+wav");
    char buffer[8] = {};
    // Unbuffered: each read reaches the procedure.
    EXPECT_EQ(mmioRead(file, buffer, 2), 2);
    EXPECT_EQ(mmioRead(file, buffer + 2, 2), 2);
    EXPECT_EQ(g_memory.reads, 2);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(mmioSeek(file, -1, SEEK_END), 5);
    // 7 is no seek origin, so the call fails instead of moving the position.
    EXPECT_EQ(mmioSeek(file, 0, 7), -1);
    EXPECT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(g_memory.closes, 1);

    struct Case {
        const char* name;
        MMRESULT error;
    } refusals[] = {
        {"snd\\refused.MEMT+wav", MMIOERR_CANNOTOPEN}, // the procedure's own answer
        {"snd\\file.NONE+wav", MMIOERR_CANNOTOPEN},    // no procedure of that code
        {"snd\\file+wav", MMIOERR_CANNOTOPEN},         // a '+' without a code
        {"snd\\file.TOOLONG+wav", MMIOERR_CANNOTOPEN},
    };
    for (const Case& c : refusals) {
        MMIOINFO info;
        std::string name = c.name;
        EXPECT_EQ(mmioOpenA(name.data(), &info, MMIO_READ), nullptr) << c.name;
        EXPECT_EQ(info.wErrorRet, c.error) << c.name;
    }
    // A lookup returns the installed procedure and leaves it in place, while removing a code that
    // was never installed gives null.
    EXPECT_EQ(mmioInstallIOProcA(MemoryCode, nullptr, MMIO_FINDPROC), &MemoryProc);
    EXPECT_EQ(mmioInstallIOProcA(mmioFOURCC('N', 'O', 'N', 'E'), nullptr, MMIO_REMOVEPROC), nullptr);
}

TEST_F(MmioTest, DescendFindsChunksWithinTheirParent)
{
    // Offsets: RIFF header 0, "WAVE" 8, LIST 12, odd1 26, "fmt " 38, end of the form 62. The 3
    // bytes of odd1 are followed by a pad byte, without which "fmt " would start at 37.
    const std::string form =
        Chunk("RIFF", "WAVE" + Chunk("LIST", "INFOab") + Chunk("odd1", "xyz") + Chunk("fmt ", std::string(16, 'f')));
    HMMIO file = Open(form + Chunk("data", "after the form"));
    ASSERT_NE(file, nullptr);
    MMCKINFO riff;
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    EXPECT_EQ(riff.dwDataOffset, 8u);
    // The chunk size counts the form type too: 62 - 8 = 54.
    EXPECT_EQ(riff.cksize, form.size() - 8);
    EXPECT_EQ(mmioSeek(file, 0, SEEK_CUR), 12) << "past the form type";

    MMCKINFO chunk;
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    ASSERT_EQ(mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR) << "past the odd chunk's pad";
    EXPECT_EQ(chunk.cksize, 16u);
    ASSERT_EQ(mmioAscend(file, &chunk, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(mmioSeek(file, 0, SEEK_CUR), LONG(form.size()));

    // A chunk after the parent's end is not the parent's.
    ASSERT_EQ(mmioSeek(file, 12, SEEK_SET), 12);
    // The data chunk does exist, at offset 62 right behind the form, so a search that ignored the
    // parent's end would find it.
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    EXPECT_EQ(mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    ASSERT_EQ(mmioSeek(file, 12, SEEK_SET), 12);
    MMCKINFO list;
    list.fccType = mmioFOURCC('I', 'N', 'F', 'O');
    ASSERT_EQ(mmioDescend(file, &list, &riff, MMIO_FINDLIST), MMSYSERR_NOERROR);
    // The size covers the list type and its contents: "INFO" and "ab" make 6.
    EXPECT_EQ(list.cksize, 6u);
    mmioClose(file, 0);

    // A form that claims more than 4 GiB, a chunk that runs off the file.
    for (const std::string& bytes : {Chunk("RIFF", "WAVE", 0xFFFFFFFF) + Chunk("junk", "", 0xFFFFFFF0),
                                     Chunk("RIFF", "WAVE" + Chunk("junk", "ab", 100), 200), std::string("RI")}) {
        HMMIO damaged = Open(bytes);
        MMCKINFO top;
        top.fccType = mmioFOURCC('W', 'A', 'V', 'E');
        // Whether a damaged form can be entered at all is left open. If it can, the search inside
        // has to end with "not found" rather than run on past the data.
        if (mmioDescend(damaged, &top, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR) {
            MMCKINFO inner;
            inner.ckid = mmioFOURCC('f', 'm', 't', ' ');
            EXPECT_EQ(mmioDescend(damaged, &inner, &top, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
        }
        mmioClose(damaged, 0);
    }
}

TEST_F(MmioTest, PlainNamesOpenHostFiles)
{
    TempFolder folder;
    folder.Write("Snd/Door.wav", "RIFF");
    // Backslashes and another letter case still have to reach Snd/Door.wav on the host.
    std::string name = folder.Path() + "\\snd\\door.WAV";
    HMMIO file = mmioOpenA(name.data(), nullptr, MMIO_READ);
    ASSERT_NE(file, nullptr);
    char buffer[8] = {};
    // The file holds 4 bytes, so a request for 8 returns 4. The zeroed buffer ends the string for
    // the comparison that follows.
    EXPECT_EQ(mmioRead(file, buffer, 8), 4);
    EXPECT_STREQ(buffer, "RIFF");
    EXPECT_EQ(mmioRead(file, buffer, 8), 0);
    EXPECT_EQ(mmioSeek(file, 0, SEEK_END), 4);
    EXPECT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
    std::string missing = folder.Path() + "\\absent.wav";
    MMIOINFO info;
    EXPECT_EQ(mmioOpenA(missing.data(), &info, MMIO_READ), nullptr);
    EXPECT_EQ(info.wErrorRet, MMIOERR_CANNOTOPEN);
}

} // namespace
