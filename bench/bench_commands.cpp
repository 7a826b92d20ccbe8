// The core's text commands and the encyclopedia's link texts: a dialogue's command stream
// through CCore::OnCommand beside sscanf of the same argument texts with the words' formats,
// and the card list of a subchapter of 1,000 cards beside snprintf of the same lines into one
// string.

#include "core/CoreFolder.h"

#include "core/database/DataBase.h"
#include "core/dialogue/DialogManager.h"
#include "strtab/StringTableWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One number sizes both halves of the stream, so that there is a declared retort for each round.
constexpr int Rounds = 10000;

// One command as the core receives it, together with the format by which the yardstick scans the
// same arguments.
struct Command {
    std::string word;
    std::string arguments;
    // The word's fields as a formatted scan reads them; null for a word without any.
    const char* format;
};

// The declarations of one subject of Rounds retorts, then Rounds rounds that each play one.
std::vector<Command> DialogueStream()
{
    std::vector<Command> stream = {
        {"ResetSubjects", "", nullptr},
        {"AddSpeaker", "Guide 200 100 50", "%s %d %d %d"},
        {"AddSpeaker", "Hero 20 40 60", "%s %d %d %d"},
        {"AddSubject", "Question 7 1", "%s %d %d"},
    };
    // Even retorts belong to Guide and odd ones to Hero. Their numbers are the ones
    // EndCurrentRetort names in the rounds below.
    for (int i = 0; i < Rounds; ++i)
        stream.push_back({"AddSubjectRetort", "Question " + std::string(i % 2 ? "Hero " : "Guide ") + std::to_string(i),
                          "%s %s %d"});
    stream.push_back({"PlaySubject", "Question", "%s"});
    // Five commands a round, so the stream holds 4 + 10,000 + 1 + 50,000 = 60,005 commands.
    for (int i = 0; i < Rounds; ++i) {
        stream.push_back({"WhoHasToTalk", "", nullptr});
        stream.push_back({"ContinueRetort", "", nullptr});
        stream.push_back({"EndCurrentRetort", std::to_string(i), "%d"});
        stream.push_back({"CurrentRetort", "", nullptr});
        stream.push_back({"GetDialogFlag", "Question 1", "%s %d"});
    }
    return stream;
}

// A core, not created, with the string table and a dialogue manager.
class BenchCore {
public:
    BenchCore()
    {
        m_folder.MakeCore();
        m_folder.core->SetDialogManager(new CDialogManager);
    }
    CCore& Core() { return *m_folder.core; }

    // One core serves the dialogue and the card benchmarks and lasts to the end of the program, so
    // what one of them loads into it is still there for the next.
    static BenchCore& Get()
    {
        static BenchCore core;
        return core;
    }

private:
    CoreFolder m_folder;
};

void BM_DialogueCommands(benchmark::State& state)
{
    CCore& core = BenchCore::Get().Core();
    const std::vector<Command> stream = DialogueStream();
    std::size_t answered = 0;
    for (auto _ : state) {
        // Counting the answers that are not null keeps each result in use. The whole stream is
        // replayed in each pass, from ResetSubjects on.
        for (const Command& command : stream)
            answered += core.OnCommand(command.word.c_str(), command.arguments.c_str()) != nullptr;
        benchmark::DoNotOptimize(answered);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_DialogueCommands)->Unit(benchmark::kMillisecond);

void BM_DialogueCommandsScanYardstick(benchmark::State& state)
{
    const std::vector<Command> stream = DialogueStream();
    char first[260];
    char second[260];
    int numbers[3];
    int scanned = 0;
    for (auto _ : state) {
        for (const Command& command : stream) {
            const char* format = command.format;
            const char* text = command.arguments.c_str();
            // The 30,001 commands without arguments cost no scan, which leaves 30,004 scanned.
            // They still count as items below, so that both rates are over the same 60,005
            // commands.
            if (!format)
                continue;
            if (format[1] == 'd')
                scanned += std::sscanf(text, format, &numbers[0]);
            else if (format[4] == 's')
                scanned += std::sscanf(text, format, first, second, &numbers[0]);
            else
                scanned += std::sscanf(text, format, first, &numbers[0], &numbers[1], &numbers[2]);
        }
        benchmark::DoNotOptimize(scanned);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_DialogueCommandsScanYardstick)->Unit(benchmark::kMillisecond);

constexpr std::uint32_t CardCount = 1000;
// Card i, counted from 0, has its title under the string number 1000 + i, so the titles take 1000
// to 1999.
constexpr std::uint32_t FirstTitle = 1000;

// Chapter 1, subchapter 2, cards 1 to 1,000 with titles "Fiche numero N", every third one
// not a link.
void FillDataBase(CCore& core)
{
    std::vector<StringTableEntry> texts;
    for (std::uint32_t i = 0; i < CardCount; ++i)
        texts.push_back({FirstTitle + i, "Fiche numero " + std::to_string(i), ""});
    core.GetStringManager().LoadFromMemory(WriteStringTable(texts));
    CDataBase& base = core.GetDataBase();
    // The core is shared and this function runs more than once on it, so the old chapters and
    // cards are dropped before the same numbers are added again.
    base.Destroy();
    base.AddChapter(1, 1);
    base.AddSubChapter(1, 2, 1);
    for (std::uint32_t i = 0; i < CardCount; ++i) {
        // The first field is false for i = 0, 3, 6 and so on: 334 cards are plain text and 666 are
        // links. Card numbers start at 1, so i = 0 is card 1.
        const CCard card{i % 3 != 0, 1, 2, FirstTitle + i, 0, 0, 0, ""};
        base.AddCard(i + 1, &card);
    }
}

void BM_CardLinkText(benchmark::State& state)
{
    CCore& core = BenchCore::Get().Core();
    FillDataBase(core);
    // Kept outside the loop so that its storage can be used again. After the loop its size is the
    // number of bytes built in one pass.
    std::string text;
    for (auto _ : state) {
        core.GetDataBase().BuildCardLinkText(1, 2, text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CardLinkText)->Unit(benchmark::kMicrosecond);

void BM_CardLinkTextPrintYardstick(benchmark::State& state)
{
    CCore& core = BenchCore::Get().Core();
    FillDataBase(core);
    // Looked up before the timing, so that the yardstick measures only the printing. The pointers
    // are used while the string table stays as FillDataBase loaded it.
    std::vector<const char*> titles;
    for (std::uint32_t i = 0; i < CardCount; ++i)
        titles.push_back(core.GetStringManager().GetString(FirstTitle + i));
    std::string text;
    for (auto _ : state) {
        text.clear();
        char line[512];
        for (std::uint32_t i = 0; i < CardCount; ++i) {
            // 13 and 10 end the line with a carriage return and a line feed. For i = 1 the line is
            // "@2[Fiche numero 1]" and for i = 3 it is "Fiche numero 3". The longest takes 24
            // bytes, far less than the buffer, so the returned length is what was written.
            const int length = i % 3 != 0
                                   ? std::snprintf(line, sizeof line, "@%d[%s]%c%c", int(i + 1), titles[i], 13, 10)
                                   : std::snprintf(line, sizeof line, "%s%c%c", titles[i], 13, 10);
            text.append(line, static_cast<std::size_t>(length));
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CardLinkTextPrintYardstick)->Unit(benchmark::kMicrosecond);

} // namespace
