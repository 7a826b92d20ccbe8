// The input recorder: a recording frame in which nothing changed (the scan of the 256 key
// codes), a playback frame that plays 1,000 due events, and PlaySequence of a 100,000-event
// file in a manifest-mode archive beside CFileManager::Read of the same member in one call.

#include "support/ArchiveInstall.h"
#include "support/LinkDouble.h"
#include "support/TempFolder.h"

#include "bfpack/BigFileWriter.h"
#include "core/InputRecorder.h"
#include "display/input/Input.h"
#include "display/input/KeyTable.h"
#include "platform/win32/Time.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Measures the recorder when idle, when playing and when loading, with a bare file read as the
// yardstick for loading. The benchmarks share one Setup, built at the first Get, which holds the
// link, the folder and the generated sequences. Its file manager serves either the developer
// folder or the archive, so a benchmark that reads files must select its mode before its loop.
// After their loops the recorder benchmarks check the event list, so that a run which did not do
// the intended work reports an error instead of a time.
constexpr std::size_t PlayedEvents = 1000;
constexpr std::size_t ArchiveEvents = 100000;

std::vector<std::uint8_t> Sequence(std::size_t count)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter writer(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        // Even events are keys, odd ones mouse moves. Event 0 is key code 1 with value 0, event 1
        // is mouse code 1 with 3 and -2, event 2 is key code 3 with value 1.
        const bool key = i % 2 == 0;
        const std::uint8_t code = key ? std::uint8_t(1 + i % 100) : std::uint8_t(i % 8);
        CInputEvent event{key ? CInputEvent::Key : CInputEvent::Mouse, code, key ? std::int32_t(i / 2 % 2) : 3, -2, 0};
        event.Write(writer);
    }
    // A default event closes the sequence, so a file of count events loads as count + 1; the size
    // checks below rely on it.
    CInputEvent{}.Write(writer);
    return bytes;
}

// The links, the key table and the two data folders, made once.
struct Setup {
    Setup()
    {
        const auto pairs = GetDirectInputKeyPairs();
        SetKeyTranslation(pairs.data(), pairs.size(), NoKeyCharacter);
        link.screenWidth = 1024;
        link.screenHeight = 768;
        const std::vector<std::uint8_t> played = Sequence(PlayedEvents);
        folder.Write("Dev/CMN/CMN/Scp/played.rec", std::string(played.begin(), played.end()));

        CBigFileWriter writer;
        archived = Sequence(ArchiveEvents);
        writer.AddFile("Scp\\sequence.rec", archived, CBigFileWriter::Storage::Compressed);
        WriteArchiveInstall(folder, writer, {"Scp\\sequence.rec"});
    }
    void DeveloperFiles()
    {
        // The link is shared, so an earlier benchmark may have left the archive open: the mode is
        // set and the file manager reset before the new path is given.
        link.developerMode = true;
        link.files.Reset();
        link.files.SetDataPath((folder.Path() + "/Dev").c_str());
        link.files.LoadManifest(nullptr);
    }
    void ManifestFiles()
    {
        link.developerMode = false;
        link.files.Reset();
        OpenArchiveInstall(folder, link.files);
    }
    static Setup& Get()
    {
        static Setup setup;
        return setup;
    }

    // Declared before link and so destroyed after it: the folder outlives the file manager that
    // reads from it.
    TempFolder folder;
    LinkDouble link;
    // The sequence before compression, kept because its size gives the read buffer and the byte
    // rates.
    std::vector<std::uint8_t> archived;
};

void RecordingFrame(benchmark::State& state)
{
    // Called only for its effect: the link and key table must exist before the recorder runs.
    Setup::Get();
    CInputRecorder recorder;
    recorder.BeginRecording(true);
    for (auto _ : state)
        recorder.Update(0);
    // Any event would mean that the loop timed more than an idle scan.
    if (!recorder.GetEvents().empty())
        state.SkipWithError("a change was recorded");
}
BENCHMARK(RecordingFrame);

void PlaybackFrame(benchmark::State& state)
{
    Setup& setup = Setup::Get();
    setup.DeveloperFiles();
    CInputRecorder recorder;
    for (auto _ : state) {
        // One Update uses up the sequence, so it is loaded again for each iteration with the clock
        // stopped.
        state.PauseTiming();
        recorder.PlaySequence("scp/played.rec");
        state.ResumeTiming();
        recorder.Update(0);
    }
    // 1001 events are the 1000 played and the closing one. IsPlaying must be false already, which
    // shows that a single Update went through them all.
    if (recorder.GetEvents().size() != PlayedEvents + 1 || recorder.IsPlaying())
        state.SkipWithError("the sequence did not play");
    state.SetItemsProcessed(state.iterations() * std::int64_t(PlayedEvents));
}
BENCHMARK(PlaybackFrame);

void PlaySequenceFromArchive(benchmark::State& state)
{
    Setup& setup = Setup::Get();
    setup.ManifestFiles();
    CInputRecorder recorder;
    for (auto _ : state) {
        recorder.PlaySequence("Scp\\sequence.rec");
        recorder.StopMouseDelay();
    }
    if (recorder.GetEvents().size() != ArchiveEvents + 1)
        state.SkipWithError("the sequence was not read");
    // Counts unpacked bytes, as ReadMemberInOneCall does, so the two rates differ by what the
    // recorder adds to reading.
    state.SetBytesProcessed(state.iterations() * std::int64_t(setup.archived.size()));
}
BENCHMARK(PlaySequenceFromArchive);

void ReadMemberInOneCall(benchmark::State& state)
{
    Setup& setup = Setup::Get();
    setup.ManifestFiles();
    // Allocated once outside the loop, so only opening, reading and closing are timed.
    std::vector<std::uint8_t> buffer(setup.archived.size());
    for (auto _ : state) {
        std::uint32_t id = 0;
        if (!setup.link.files.Open(id, "Scp\\sequence.rec", "rb"))
            state.SkipWithError("the member did not open");
        const std::int32_t got = setup.link.files.Read(id, buffer.data(), std::int32_t(buffer.size()));
        // Closed before the count is checked, so a short read does not leave the member open.
        setup.link.files.Close(id);
        if (got != std::int32_t(buffer.size()))
            state.SkipWithError("the member was not read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(setup.archived.size()));
}
BENCHMARK(ReadMemberInOneCall);

} // namespace
