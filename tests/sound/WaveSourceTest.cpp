/*
 * Runs generated WAV files through two readers, the WavDecoder calls and the library's MmioWave
 * calls, and checks names, seeks and the lifetime of the "FAST" procedure. A test adds files to
 * m_data, picks Loose or Packed, and calls the information function, which opens the file into a
 * state that the later reads, seeks and close share. The MmioWave path also needs an archive set
 * on the library and a name from RouteFileName before that. When the information call fails, the
 * state must hold no file, as the tests then skip the close.
 */
#include "foundation/BigFile.h"
#include "foundation/DebugLog.h"
#include "sound/MmioNames.h"
#include "sound/MmioWaveSource.h"
#include "sound/SoundLibrary.h"
#include "sound/WavDecoder.h"
#include "support/CoreLinkDouble.h"

#include "SoundFiles.h"
#include "SoundTestLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// The code under which the use-count test looks for the installed procedure.
constexpr FOURCC FastCode = mmioFOURCC('F', 'A', 'S', 'T');

class WaveSourceTest : public SoundTestLibrary {
protected:
    void SetUp() override
    {
        // The base sets up the output and the clock first; the decoder use taken here is held for
        // the whole test and given back in TearDown.
        SoundTestLibrary::SetUp();
        WavDecoderAddRef();
    }
    void TearDown() override
    {
        // An archive opened in a test body is a local and already destroyed by now, so the library
        // drops its pointer before the base class closes it.
        m_library.SetArchive(nullptr);
        WavDecoderRelease();
        SoundTestLibrary::TearDown();
    }

    // No record of the file manager stays open.
    void ExpectNoOpenFile()
    {
        for (std::uint32_t id = 1; id < 64; ++id)
            EXPECT_EQ(m_core.files.GetOpenFile(id), nullptr) << "id " << id;
    }

    // The archive of the data folder, opened straight for the library's "VBFM" procedure.
    std::unique_ptr<CBigFile> OpenArchive()
    {
        // The test owns the archive and the library is handed a raw pointer, so the result must
        // outlive its use there. The archive file has to exist already, which is why callers run
        // m_data.Packed() first. A failed open is reported, but the object is still returned.
        auto archive = std::make_unique<CBigFile>();
        archive->Init(CBigFile::LibraryVersion);
        EXPECT_TRUE(archive->OpenArchive((m_data.Root().Path() + "/Install/cd1/cmn_cmn.bf").c_str(), 0));
        return archive;
    }

    // Built from members of m_core, which exists by then because it belongs to the base class.
    SoundDataFolder m_data{m_core.files, m_core.developerMode};
};

// The numbers stay 0 for refused files, where the tests move on before comparing them.
struct WaveCase {
    const char* name;
    Bytes file;
    bool accepted;
    DWORD size = 0, rate = 0, bits = 0, channels = 0;
};

std::vector<WaveCase> WaveCases()
{
    // Six 16-bit samples make 12 bytes, the size every accepted case expects, whatever its format
    // says about bits or channels.
    const Bytes samples = SampleBytes({1, -2, 3, -4, 5, -6});
    const Bytes list(10, 'x');
    // A form with only a fmt chunk: 12 bytes of RIFF head, 8 of chunk head and 16 of body, 36 in
    // all. Cut to 30, it ends 10 bytes into the body.
    const Bytes header = RiffBuilder().Chunk("fmt ", FormatBody(1, 1, 8000, 16)).Build();
    // Its first 14 bytes make the short fmt case, which lacks just the two bytes of the bits per
    // sample.
    const Bytes format = FormatBody(1, 1, 8000, 16);
    return {
        {"fmt of 16", RiffBuilder().Chunk("fmt ", FormatBody(1, 2, 22050, 16)).Chunk("data", samples).Build(), true, 12,
         22050, 16, 2},
        {"fmt of 18", RiffBuilder().Chunk("fmt ", FormatBody(1, 1, 11025, 16, 2)).Chunk("data", samples).Build(), true,
         12, 11025, 16, 1},
        {"fmt of 40 read in part",
         RiffBuilder().Chunk("fmt ", FormatBody(1, 1, 8000, 8, 24)).Chunk("data", samples).Build(), true, 12, 8000, 8,
         1},
        {"data after a LIST",
         RiffBuilder().Chunk("fmt ", FormatBody(1, 1, 44100, 16)).Chunk("LIST", list).Chunk("data", samples).Build(),
         true, 12, 44100, 16, 1},
        {"an odd chunk padded",
         RiffBuilder()
             .Chunk("junk", Bytes(3, 1))
             .Chunk("fmt ", FormatBody(1, 1, 8000, 16))
             .Chunk("data", samples)
             .Build(),
         true, 12, 8000, 16, 1},
        {"empty data", RiffBuilder().Chunk("fmt ", FormatBody(1, 1, 8000, 16)).Chunk("data", {}).Build(), false},
        {"data past the file",
         RiffBuilder().Chunk("fmt ", FormatBody(1, 1, 8000, 16)).Chunk("data", samples, 4000).Build(), false},
        {"data past the form", RiffBuilder().Chunk("fmt ", FormatBody(1, 1, 8000, 16)).Chunk("data", samples).Build(30),
         false},
        {"huge data",
         RiffBuilder().Chunk("fmt ", FormatBody(1, 1, 8000, 16)).Chunk("data", samples, 0xFFFFFFF0).Build(), false},
        {"truncated in fmt", Bytes(header.begin(), header.begin() + 30), false},
        {"fmt of 14",
         RiffBuilder().Chunk("fmt ", Bytes(format.begin(), format.begin() + 14)).Chunk("data", samples).Build(), false},
        {"IEEE float", RiffBuilder().Chunk("fmt ", FormatBody(3, 1, 8000, 32)).Chunk("data", samples).Build(), false},
        {"extensible", RiffBuilder().Chunk("fmt ", FormatBody(0xFFFE, 2, 8000, 16, 24)).Chunk("data", samples).Build(),
         false},
        {"24 bits", RiffBuilder().Chunk("fmt ", FormatBody(1, 1, 8000, 24)).Chunk("data", samples).Build(), false},
        {"three channels", RiffBuilder().Chunk("fmt ", FormatBody(1, 3, 8000, 16)).Chunk("data", samples).Build(),
         false},
        {"rate 0", RiffBuilder().Chunk("fmt ", FormatBody(1, 1, 0, 16)).Chunk("data", samples).Build(), false},
        {"no fmt", RiffBuilder().Chunk("data", samples).Build(), false},
        {"no data", RiffBuilder().Chunk("fmt ", FormatBody(1, 1, 8000, 16)).Build(), false},
        {"not WAVE", RiffBuilder("AVI ").Chunk("fmt ", FormatBody(1, 1, 8000, 16)).Chunk("data", samples).Build(),
         false},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0}, false},
        {"empty file", Bytes{}, false},
    };
}

TEST_F(WaveSourceTest, InformationReadsPcmWaveFilesAndRefusesTheRest)
{
    const std::vector<WaveCase> cases = WaveCases();
    // Files are named by their index in the table, and the loops below rebuild the same names from
    // it.
    for (std::size_t i = 0; i < cases.size(); ++i)
        m_data.AddFile("Snd\\case" + std::to_string(i) + ".wav", cases[i].file);
    // The same table runs over loose files and then over archive members, so both must accept and
    // refuse alike.
    for (bool packed : {false, true}) {
        if (packed)
            m_data.Packed();
        else
            m_data.Loose();
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const WaveCase& c = cases[i];
            SCOPED_TRACE(std::string(c.name) + (packed ? " (member)" : " (loose)"));
            const std::string name = "Snd\\case" + std::to_string(i) + ".wav";
            WavDecoderState state;
            DWORD size = 0, rate = 0, bits = 0, channels = 0;
            ASSERT_EQ(WavDecoderInfo(name.c_str(), &size, &rate, &bits, &channels, &state) != 0, c.accepted);
            if (!c.accepted) {
                // The test makes no close call for a refused file, so the information call itself
                // must have let go of what it opened.
                EXPECT_EQ(state.wave.file, nullptr);
                ExpectNoOpenFile();
                continue;
            }
            EXPECT_EQ(size, c.size);
            EXPECT_EQ(rate, c.rate);
            EXPECT_EQ(bits, c.bits);
            EXPECT_EQ(channels, c.channels);
            // Reads give the raw bytes of the data chunk. Even the 8-bit case therefore compares
            // as these six 16-bit values.
            std::int16_t data[6] = {};
            ASSERT_TRUE(WavDecoderRead(data, 12, &state));
            EXPECT_EQ(data[0], 1);
            EXPECT_EQ(data[5], -6);
            // The read above took all 12 bytes, so a request for a single further sample must fail
            // rather than come back short.
            EXPECT_FALSE(WavDecoderRead(data, 2, &state)) << "nothing is left past the data";
            EXPECT_EQ(WavDecoderClose(&state), 1);
            ExpectNoOpenFile();
        }
    }
}

TEST_F(WaveSourceTest, TheLibrarySourceReadsTheSameFilesThroughTheCurrentArchive)
{
    const std::vector<WaveCase> cases = WaveCases();
    for (std::size_t i = 0; i < cases.size(); ++i)
        m_data.AddFile("Snd\\case" + std::to_string(i) + ".wav", cases[i].file);
    m_data.Packed();
    std::unique_ptr<CBigFile> archive = OpenArchive();
    // Set before any name is routed, since without a current archive RouteFileName gives the name
    // back unchanged.
    ASSERT_TRUE(m_library.SetArchive(archive.get()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const WaveCase& c = cases[i];
        SCOPED_TRACE(c.name);
        char routed[RoutedNameSize];
        ASSERT_TRUE(m_library.RouteFileName(("Snd\\case" + std::to_string(i) + ".wav").c_str(), routed));
        MmioWaveState state{};
        // The state needs its manager and the first-open mark before the first information call,
        // which saves the manager's current archive in it.
        state.manager = &m_library;
        state.firstOpen = 1;
        DWORD size = 0, rate = 0, bits = 0, channels = 0;
        ASSERT_EQ(MmioWaveInfo(routed, &size, &rate, &bits, &channels, &state) != 0, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(state.wave.file, nullptr);
            continue;
        }
        EXPECT_EQ(state.archive, archive.get());
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(channels, c.channels);
        std::int16_t data[6] = {};
        ASSERT_TRUE(MmioWaveRead(data, 12, &state));
        EXPECT_EQ(data[5], -6);
        EXPECT_EQ(MmioWaveClose(&state), 1);
        // A later open takes the archive saved at the first, whatever is current now.
        ASSERT_TRUE(m_library.SetArchive(nullptr));
        // The state is passed again as the close left it, and the routed name still opens although
        // the library has no archive now.
        ASSERT_TRUE(MmioWaveInfo(routed, &size, &rate, &bits, &channels, &state));
        // The reopen used the saved archive without making it the library's current one.
        EXPECT_EQ(m_library.GetArchive(), nullptr);
        MmioWaveClose(&state);
        // The next case needs it again for its routing and its first open.
        ASSERT_TRUE(m_library.SetArchive(archive.get()));
    }
    // Every member handle went back to the archive.
    std::int32_t handle = -1;
    // The handle starts at -1 so that one never written shows; getting 1 stands for an archive
    // with no member still open.
    ASSERT_TRUE(archive->OpenFile("Snd\\case0.wav", &handle, CBigFile::BinaryMode));
    EXPECT_EQ(handle, 1);
}

TEST_F(WaveSourceTest, RoutingGivesTheProcedureOnlyWhatTheSourceChose)
{
    m_data.AddFile("x.wav", WaveFile({1, 2}, 1, 8000));
    m_data.Packed();
    std::unique_ptr<CBigFile> archive = OpenArchive();
    // Routed, 250 characters and ".VBFM+wav" fill the buffer but for its terminator.
    const std::string fitting = std::string(250, 'a') + ".wav";
    // One character more than fits: 251 + 9 for ".VBFM+wav" is 260, or 261 with the terminator,
    // against a buffer of 260. Unrouted it would take only 256.
    const std::string longName = std::string(251, 'a') + ".wav";
    // Too long even without an archive, where nothing is inserted.
    const std::string tooLong(300, 'b');
    const std::string fittingRouted = std::string(250, 'a') + ".VBFM+wav";
    struct Case {
        const char* name;
        bool withArchive;
        const char* routed; // null: refused
    };
    // ".VBFM+" goes in at the extension of the last path part, so a dot or plus in a folder name
    // does not count. A plus in the file name itself, or an extension that is a procedure's code
    // in either case, is refused with or without an archive, because the name would pick a
    // procedure by itself.
    const Case cases[] = {
        {"music\\theme.wav", true, "music\\theme.VBFM+wav"},
        {"music\\theme.wav", false, "music\\theme.wav"},
        {"snd\\door.wav", true, "snd\\door.VBFM+wav"},
        {"c:\\snd.d\\door", true, "c:\\snd.d\\door.VBFM+"},
        {"dir+x\\door.wav", true, "dir+x\\door.VBFM+wav"},
        {"music\\theme.FAST+wav", false, nullptr},
        {"music\\theme.FAST+wav", true, nullptr},
        {"music\\theme.wav+", false, nullptr},
        {"music\\a+b.wav", true, nullptr},
        {"music\\theme.fast", false, nullptr},
        {"music\\theme.VBFM", true, nullptr},
        {longName.c_str(), true, nullptr},
        {fitting.c_str(), true, fittingRouted.c_str()},
        {fitting.c_str(), false, fitting.c_str()},
        {tooLong.c_str(), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_library.SetArchive(c.withArchive ? archive.get() : nullptr));
        char out[RoutedNameSize];
        // Filled with junk so that a refusal passes only if the function writes the empty string
        // itself.
        std::memset(out, 'z', sizeof out);
        ASSERT_EQ(m_library.RouteFileName(c.name, out), c.routed != nullptr);
        EXPECT_STREQ(out, c.routed ? c.routed : "");
    }
    std::string unrouted;
    // Undoing the route drops the code and the plus. When no extension follows the plus, the dot
    // goes too, and a name that was never routed gives false.
    ASSERT_TRUE(UnrouteName("music\\theme.VBFM+wav", unrouted));
    EXPECT_EQ(unrouted, "music\\theme.wav");
    ASSERT_TRUE(UnrouteName("c:\\snd.d\\door.VBFM+", unrouted));
    EXPECT_EQ(unrouted, "c:\\snd.d\\door");
    EXPECT_FALSE(UnrouteName("music\\theme.wav", unrouted));
}

TEST_F(WaveSourceTest, SeeksFollowTheOriginsOnLooseFilesAndMembersAlike)
{
    // 100 mono samples are 200 bytes after a 44-byte header, so the file is 244 bytes long and its
    // data starts at 44.
    const Bytes file = WaveFile(Tone(100, 1), 1, 8000);
    const long fileSize = static_cast<long>(file.size());
    m_data.AddFile("Snd\\tone.wav", file);
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "member" : "loose");
        if (packed)
            m_data.Packed();
        else
            m_data.Loose();
        WavDecoderState state;
        DWORD size = 0, rate = 0, bits = 0, channels = 0;
        ASSERT_TRUE(WavDecoderInfo("Snd\\tone.wav", &size, &rate, &bits, &channels, &state));
        struct Case {
            long offset;
            int origin;
            long result;
            long after; // the position afterwards
        };
        // Origin 1 counts from the start of the file, header included, 2 from the current position
        // and 4 from the end; others give -1 and leave the position alone. Each row starts where
        // the one before stopped: after 50, an offset of -6 from the current position gives 44.
        const Case cases[] = {
            {0, 2, 44, 44},
            {10, 3, -1, 44},
            {0, 4, fileSize, fileSize},
            {-4, 4, fileSize - 4, fileSize - 4},
            {0, 1, 0, 0},
            {50, 1, 50, 50},
            {-6, 2, 44, 44},
            {0, 0, -1, 44},
            {7, 5, -1, 44},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(WavDecoderSeek(c.offset, c.origin, &state), c.result) << c.offset << " " << c.origin;
            // A seek by 0 from the current position reports it without moving, so the next row is
            // not disturbed.
            EXPECT_EQ(WavDecoderSeek(0, 2, &state), c.after);
        }
        std::int16_t last[2] = {};
        // Four bytes before the end lie samples 98 and 99, so the second value read is the last of
        // the tone.
        ASSERT_EQ(WavDecoderSeek(-4, 4, &state), fileSize - 4);
        ASSERT_TRUE(WavDecoderRead(last, 4, &state));
        EXPECT_EQ(last[1], Tone(100, 1)[99]);
        EXPECT_EQ(WavDecoderSeek(0, 1, nullptr), 0);
        WavDecoderClose(&state);
    }
    // The library's source over "VBFM" counts from the end the same way.
    std::unique_ptr<CBigFile> archive = OpenArchive();
    // The loop above ended on its packed pass, so the archive is there to open.
    ASSERT_TRUE(m_library.SetArchive(archive.get()));
    char routed[RoutedNameSize];
    ASSERT_TRUE(m_library.RouteFileName("Snd\\tone.wav", routed));
    MmioWaveState state{};
    state.manager = &m_library;
    state.firstOpen = 1;
    DWORD size = 0, rate = 0, bits = 0, channels = 0;
    ASSERT_TRUE(MmioWaveInfo(routed, &size, &rate, &bits, &channels, &state));
    EXPECT_EQ(MmioWaveSeek(0, 2, &state), 44);
    EXPECT_EQ(MmioWaveSeek(0, 3, &state), -1);
    // Still 44, as the refused origin before it must not move the position.
    EXPECT_EQ(MmioWaveSeek(0, 2, &state), 44);
    EXPECT_EQ(MmioWaveSeek(0, 4, &state), fileSize);
    EXPECT_EQ(MmioWaveSeek(-4, 4, &state), fileSize - 4);
    EXPECT_EQ(MmioWaveSeek(44, 1, &state), 44);
    MmioWaveClose(&state);
}

TEST_F(WaveSourceTest, NamesThatLeaveTheDataFolderFailTheInformationCall)
{
    // Logging is on because the reason for a refusal shows only in the log.
    m_core.logEnabled = true;
    InitDebugLog((m_data.Root().Path() + "/report.log").c_str(), true, false);
    // Written under the root directly instead of through AddFile. Its content is no WAV either, so
    // a false result alone would not prove that the name was refused; the log line checked below
    // does.
    m_data.Root().Write("secret.wav", std::string(64, 's'));
    m_data.AddFile("ok.wav", WaveFile({1, 2}, 1, 8000));
    m_data.Loose();
    // The last name has the stem of a file that exists, but it picks a procedure by itself and so
    // is refused too.
    for (const char* name : {"..\\..\\secret.wav", "..\\secret.wav", "/etc/passwd.wav", "ok.FAST+wav"}) {
        WavDecoderState state;
        DWORD size = 0, rate = 0, bits = 0, channels = 0;
        EXPECT_FALSE(WavDecoderInfo(name, &size, &rate, &bits, &channels, &state)) << name;
        ExpectNoOpenFile();
    }
    const std::string log = m_data.Root().Read("report.log");
    EXPECT_NE(log.find("Nom de fichier refuse ( ..\\..\\secret.wav )"), std::string::npos) << log;
    // An mmio open that the procedure refuses says so.
    MMIOINFO info;
    // A writable array, because mmioOpenA takes a non-const string.
    char name[] = "..\\secret.FAST+wav";
    EXPECT_EQ(mmioOpenA(name, &info, MMIO_READ), nullptr);
    EXPECT_EQ(info.wErrorRet, MMIOERR_CANNOTOPEN);
    m_core.logEnabled = false;
}

// Uses no fixture, because WaveSourceTest holds a decoder use from SetUp on and the first lookup
// here must find nothing.
TEST(WavDecoderUseTest, TheFastProcedureLivesWhileAnyUseIsHeld)
{
    // With MMIO_FINDPROC the call only looks the code up: it installs nothing and returns the
    // procedure found, or null.
    ASSERT_EQ(mmioInstallIOProcA(FastCode, nullptr, MMIO_FINDPROC), nullptr);
    WavDecoderAddRef();
    EXPECT_EQ(mmioInstallIOProcA(FastCode, nullptr, MMIO_FINDPROC), &FastIoProc);
    WavDecoderAddRef();
    // Two uses drop to one, so the procedure must stay; only the release that brings the count to
    // zero removes it.
    WavDecoderRelease();
    EXPECT_EQ(mmioInstallIOProcA(FastCode, nullptr, MMIO_FINDPROC), &FastIoProc);
    WavDecoderRelease();
    EXPECT_EQ(mmioInstallIOProcA(FastCode, nullptr, MMIO_FINDPROC), nullptr);
    // After falling to zero, a new use must install the procedure again.
    WavDecoderAddRef();
    EXPECT_EQ(mmioInstallIOProcA(FastCode, nullptr, MMIO_FINDPROC), &FastIoProc);
    WavDecoderRelease();
    // A release too many removes nothing twice and installs nothing.
    WavDecoderRelease();
    EXPECT_EQ(mmioInstallIOProcA(FastCode, nullptr, MMIO_FINDPROC), nullptr);
}

} // namespace
