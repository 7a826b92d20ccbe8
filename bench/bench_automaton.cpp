// The ".aut" reader over a generated text of about 1 MB, beside splitting the same text into
// words with operator>>; and the frame step of 1,000 sprite characters in their loop
// sequences with an automaton loaded.

#include "core/Core.h"
#include "foundation/Loader.h"
#include "items/SpwItem.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A core over a program folder of its own, in developer mode.
class BenchCore : public CCore {
public:
    explicit BenchCore(const std::string& folder) : CCore(folder) {}
    bool IsDeveloperMode() const override { return true; }
};

class MemoryLoader : public CLoader {
public:
    explicit MemoryLoader(const std::string& text) : m_text(text) {}
    std::istream* Open(const char*, std::ios::openmode) override { return new std::istringstream(m_text); }
    void Close(std::istream* stream) override { delete stream; }

private:
    const std::string& m_text;
};

// States with options and weighted transitions until the text reaches size bytes.
std::string MakeAut(std::size_t size)
{
    std::string text;
    for (int state = 0; text.size() < size; ++state) {
        const std::string name = "state" + std::to_string(state % 5000);
        text += name + " \"" + std::to_string(state) + " " + std::to_string(state + 9) + "\" \"loop 2\" notifyend";
        text += state == 0 ? " default {\n" : " {\n";
        for (int t = 1; t <= 4; ++t)
            text += "  event" + std::to_string(t) + " \"state" + std::to_string((state + t) % 5000) + " 25\"\n";
        text += "  default state" + std::to_string((state + 1) % 5000) + "\n}\n";
    }
    return text + "end\n";
}

const std::string& Text()
{
    static const std::string text = MakeAut(1 << 20);
    return text;
}

void BM_AutLoad(benchmark::State& state)
{
    MemoryLoader loader(Text());
    for (auto _ : state) {
        SpwItemParams params;
        CSpwAnimationAutomaton automaton;
        benchmark::DoNotOptimize(automaton.Load("bench.aut", params, &loader));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(BM_AutLoad)->Unit(benchmark::kMillisecond);

void BM_AutSplitWords(benchmark::State& state)
{
    for (auto _ : state) {
        std::istringstream in(Text());
        std::size_t words = 0;
        for (std::string word; in >> word;)
            ++words;
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(BM_AutSplitWords)->Unit(benchmark::kMillisecond);

// 1,000 items, each with its own table from one automaton file, in an endless loop sequence,
// so every step advances a frame or wraps its loop without a notification or a tic.
void BM_FrameStep(benchmark::State& state)
{
    TempFolder root;
    std::filesystem::create_directories(root.Path() + "/Bin");
    root.Write("Datas/CMN/CMN/Spw/Guard.aut", "walk \"0 63\" loop default { default walk }\n");
    CCore* core = new BenchCore(root.Path() + "/Bin/");
    CCore::SetInstance(core);
    core->GetFileManager().SetDataPath((root.Path() + "/Datas").c_str());
    core->GetFileManager().LoadManifest(nullptr);

    std::vector<std::unique_ptr<SpwItemParams>> blocks;
    std::vector<std::unique_ptr<CSpwItem>> items;
    for (int i = 0; i < 1000; ++i) {
        auto& params = *blocks.emplace_back(std::make_unique<SpwItemParams>());
        params.file = "Spw\\Guard.spw";
        auto item = std::make_unique<CSpwItem>();
        item->LoadAutomaton(params);
        params.anims["walk"].loopCount = SpwAnimRecord::EndlessLoop;
        item->SetAnimations(&params.anims);
        item->SetFrameCount(64);
        item->PlayAnim("walk", i % 64, true);
        items.push_back(std::move(item));
    }
    std::uint32_t time = 0;
    for (auto _ : state) {
        for (auto& item : items)
            benchmark::DoNotOptimize(item->StepFrame(time));
        ++time;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items.size()));
    items.clear();
    CCore::SetInstance(nullptr);
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond);

} // namespace
