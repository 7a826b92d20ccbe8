// A stream from an archive member refilled by the timer thread while the main thread opens,
// reads and closes other files of the same file manager (run under ThreadSanitizer too).

#include "sound/OggSource.h"

#include "SoundFiles.h"
#include "SoundTestLibrary.h"

#include <atomic>

namespace {

// Serves both as a number of rounds and as a timeout in milliseconds.
constexpr DWORD Patience = 20000;

HANDLE g_ended = nullptr;

// Only signals, as it can run on the timer thread while the main thread is busy with files.
void OnEnd(CSoundLibrary*, StreamHandleRecord*, void*) { SetEvent(g_ended); }

TEST(SoundFileTimerTest, AMemberStreamsWhileTheMainThreadUsesOtherFiles)
{
    // Declared first so that it outlives the data folder and the library, which use its file
    // manager.
    CoreLinkDouble core;
    SoundDataFolder data(core.files, core.developerMode);
    data.AddFile("Snd\\music.ogg", VorbisFile(Tone(30000, 2), 2, 22050));
    // Each file repeats its own letter, so bytes from a wrong member would show: other2.txt is all
    // 'c'.
    for (int i = 0; i < 4; ++i)
        data.AddFile("Txt\\other" + std::to_string(i) + ".txt", Bytes(3000, std::uint8_t('a' + i)));
    data.Packed(CBigFileWriter::Storage::Compressed);

    DSoundOutput::SetMode(DSoundOutput::Mode::FreeRunning, 22050);
    {
        CSoundLibrary library;
        ASSERT_TRUE(library.Open(CSoundLibrary::LibraryVersion, 0));
        ASSERT_TRUE(library.OpenDevice(nullptr, library.GetDevice(0),
                                       CSoundLibrary::Mode2D | CSoundLibrary::NotifyWithoutThread |
                                           CSoundLibrary::NotifyByTimer));
        library.SetStreamChunks(8, 2048);
        // Manual reset keeps the event signalled, so the wait that ends the loop does not consume
        // it and the final wait still succeeds.
        g_ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        const StreamCallback callbacks[3] = {&OnEnd, nullptr, nullptr};
        OggSourceState state;
        StreamHandleRecord* handle = nullptr;
        ASSERT_TRUE(library.CreateStream2DEx(callbacks, "Snd\\music.ogg", 0x20, &handle, &OggSourceInfo, &OggSourceRead,
                                             &OggSourceSeek, &OggSourceClose, &state))
            << library.GetErrorText();
        // Each round waits a millisecond for the end: about the patience in all.
        int rounds = 0;
        while (WaitForSingleObject(g_ended, 1) != WAIT_OBJECT_0 && rounds < int(Patience)) {
            const std::string name = "Txt\\other" + std::to_string(rounds++ % 4) + ".txt";
            std::uint32_t id = 0;
            ASSERT_TRUE(core.files.Open(id, name.c_str(), "rb"));
            char bytes[3000];
            ASSERT_EQ(core.files.Read(id, bytes, sizeof bytes), 3000);
            // Character 9 of the name is the file's digit: '2' gives 'c'. Checking the last byte
            // shows that the read was not disturbed by the stream's reads.
            ASSERT_EQ(bytes[2999], name[9] - '0' + 'a');
            core.files.Close(id);
        }
        ASSERT_EQ(WaitForSingleObject(g_ended, Patience), WAIT_OBJECT_0);
        DWORD read = 0;
        // The position counts decoded bytes: 30,000 frames of two 16-bit channels.
        EXPECT_EQ(library.GetStreamReadPosition(handle, &read), 120000);
        EXPECT_TRUE(library.StopStream(handle));
        // Closed only after the stream is stopped, since its callback uses the event.
        CloseHandle(g_ended);
        library.Close();
    }
    // The mode is global to the output, so it is put back for later tests once the library is
    // gone.
    DSoundOutput::SetMode(DSoundOutput::Mode::Device);
}

} // namespace
