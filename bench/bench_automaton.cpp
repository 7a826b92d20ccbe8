// The ".aut" reader over a generated text of about 1 MB, beside splitting the same text into
// words with operator>>; and the frame step of 1,000 sprite characters in their loop
// sequences with an automaton loaded. For the 3D characters: one frame of a 40-bone
// character in a looping state beside the 40 key poses alone, and the parse of 100 states
// over 100 small animations beside reading the animations alone, from memory and from the
// compressed members of an archive.

#include "support/ArchiveInstall.h"
#include "support/CoreLinkDouble.h"

#include "bfpack/BigFileWriter.h"
#include "core/Core.h"
#include "foundation/BFLoader.h"
#include "foundation/Loader.h"
#include "items/SpwItem.h"
#include "support/TempFolder.h"
#include "world3d/animation/AnimationAutomataState.h"
#include "world3d/db/DbScene.h"
#include "world3d/model/ModelNodes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <map>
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

// Gives the same text for whatever name and mode is asked. Open hands out a new stream that the
// caller must return through Close, which deletes it.
class MemoryLoader : public CLoader {
public:
    explicit MemoryLoader(const std::string& text) : m_text(text) {}
    std::istream* Open(const char*, std::ios::openmode) override { return new std::istringstream(m_text); }
    void Close(std::istream* stream) override { delete stream; }

private:
    // A reference, not a copy, so the string must outlive the loader; the static in Text() does.
    const std::string& m_text;
};

// States with options and weighted transitions until the text reaches size bytes.
std::string MakeAut(std::size_t size)
{
    std::string text;
    // The size is tested only before a state is added, so the text passes size by up to one state
    // and the closing "end".
    for (int state = 0; text.size() < size; ++state) {
        // A state takes about 160 bytes, so 1 MiB holds some 6,500 of them and the names start
        // again: state 5000 is written as state0, with the frames 5000 to 5009.
        const std::string name = "state" + std::to_string(state % 5000);
        text += name + " \"" + std::to_string(state) + " " + std::to_string(state + 9) + "\" \"loop 2\" notifyend";
        text += state == 0 ? " default {\n" : " {\n";
        // Four events lead to the four following states, wrapped at 5,000 like the names: from
        // state4998, event4 goes to (4998 + 4) % 5000, which is state2.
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
    // The block and the automaton are made anew in each pass, so that no load meets a table filled
    // by the one before. Making and destroying them is part of the time.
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
        // The stream copies the text in every pass, as MemoryLoader::Open does for BM_AutLoad, so
        // both timings carry the same copy and differ by the parsing.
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

    // Each item is handed a pointer to its block's table, so the blocks are declared first and
    // destroyed after the items. Holding them by unique_ptr keeps their addresses fixed while the
    // vector grows.
    std::vector<std::unique_ptr<SpwItemParams>> blocks;
    std::vector<std::unique_ptr<CSpwItem>> items;
    for (int i = 0; i < 1000; ++i) {
        auto& params = *blocks.emplace_back(std::make_unique<SpwItemParams>());
        params.file = "Spw\\Guard.spw";
        auto item = std::make_unique<CSpwItem>();
        item->LoadAutomaton(params);
        // Set after LoadAutomaton, so that this is the last value written to the record before the
        // item gets the table.
        params.anims["walk"].loopCount = SpwAnimRecord::EndlessLoop;
        item->SetAnimations(&params.anims);
        // Matches the "0 63" of the automaton file: 64 frames, counted from 0.
        item->SetFrameCount(64);
        // i % 64 spreads the items over the sequence: each start value is shared by 15 or 16 of
        // the 1,000 items, so their wraps do not all fall in the same step.
        item->PlayAnim("walk", i % 64, true);
        items.push_back(std::move(item));
    }
    std::uint32_t time = 0;
    for (auto _ : state) {
        for (auto& item : items)
            benchmark::DoNotOptimize(item->StepFrame(time));
        ++time;
    }
    // Counts single item steps, 1,000 for each pass of the loop.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items.size()));
    // The items are destroyed while the core is still installed.
    items.clear();
    CCore::SetInstance(nullptr);
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond);

} // namespace

// The 3D characters' automata.
namespace {

// Files by name in memory, each open a fresh stream.
class FileMapLoader : public CLoader {
public:
    std::istream* Open(const char* name, std::ios::openmode) override
    {
        // The name must match a key exactly, a leading backslash included. An unknown name gives
        // null, not an empty stream.
        const auto found = files.find(name);
        return found == files.end() ? nullptr : new std::istringstream(found->second);
    }
    void Close(std::istream* stream) override { delete stream; }

    std::map<std::string, std::string> files;
};

// A skeleton of bones in a binary tree, each with position and rotation keys every 3
// frames over 30 frames; as ".db" bytes.
std::string SkeletonAnimation(int bones)
{
    CDbScene scene;
    for (int i = 0; i < bones; ++i) {
        // Starting at 100 keeps the names equally long up to 900 bones, so that their order as
        // text is their order as numbers.
        const std::string name = "Bone" + std::to_string(100 + i);
        CDbNode& node = scene.hierarchy[name];
        node.name = name;
        // Bone i hangs from bone (i - 1) / 2: bones 1 and 2 from bone 0, bones 3 and 4 from bone
        // 1. Only bone 0 is without a parent.
        node.parentName = i == 0 ? "" : "Bone" + std::to_string(100 + (i - 1) / 2);
        node.kindWord = CDbNode::SkeletonKind;
        node.position = C3DVector(0, 1, 0);
        CDbAnimation& animation = scene.animations[name];
        animation.name = name;
        animation.frameCount = 30;
        // Frame 30 is included, which makes 11 keys of each sort for a bone.
        for (int key = 0; key <= 30; key += 3) {
            // Adding i gives neighbouring bones different rotations: key 3 of bone 1 has 0.05 * 4
            // = 0.2. The sine and cosine of one angle keep the quaternion at unit length.
            const float angle = 0.05f * static_cast<float>(key + i);
            animation.plainPositionKeys.push_back({key, C3DVector(0, 1, 0.01f * static_cast<float>(key))});
            animation.plainRotationKeys.push_back({key, CQuaternion(std::sin(angle), 0, 0, std::cos(angle))});
        }
    }
    const std::vector<std::uint8_t> bytes = SaveDbFile(scene);
    // The string only carries bytes. It is built from the two iterators because the data may hold
    // zeros, which would end a C string early.
    return std::string(bytes.begin(), bytes.end());
}

// A 40-bone character with one state that returns to itself. The running state is bound to the
// addresses of three other members, so it is declared last and destroyed before them.
struct Character {
    Character()
    {
        loader.files["\\walk.db"] = SkeletonAnimation(40);
        loader.files["hero.aut"] = "walk walk.db { default walk }\n";
        automaton.ParseAnimationAutomata("hero.aut", &loader, true);
        CDbScene scene;
        // The file is read a second time here: the automaton took the animation from it, and this
        // pass takes the hierarchy from which the skeleton tree is built. Nothing is put into the
        // visible tree.
        std::istringstream in(loader.files["\\walk.db"]);
        LoadDbFile(in, scene);
        BuildModelNodeTree(scene.hierarchy, IsSkeletonNode, nullptr, skeleton);
        running.Bind(&automaton, &visible, &skeleton);
    }

    FileMapLoader loader;
    CAnimationAutomaton automaton;
    CModelNodeTree visible;
    CModelNodeTree skeleton;
    CAnimationAutomataState running;
};

void BM_CharacterFrame(benchmark::State& state)
{
    Character character;
    for (auto _ : state) {
        character.running.SelectEvent("");
        // Steps of 0.7 against keys 3 frames apart make most poses fall between two keys. The time
        // is only added to here; this loop has no wrap of its own, unlike
        // BM_CharacterEvaluatePoses.
        character.running.time += 0.7f;
        character.running.Advance(1.0f, CKeyTrack::PoseItems);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_CharacterFrame)->Unit(benchmark::kMicrosecond);

// The part of BM_CharacterFrame that poses the bones, without the automaton's state handling: the
// same 40 tracks are evaluated straight into the nodes' transforms.
void BM_CharacterEvaluatePoses(benchmark::State& state)
{
    Character character;
    const CAnimationAutomaton::TrackList& tracks = character.automaton.skeletonTrackLists.at("walk");
    float time = 0.0f;
    for (auto _ : state) {
        time += 0.7f;
        // One subtraction is enough, as a step is far shorter than the animation: 29.4 + 0.7 =
        // 30.1 becomes 0.1.
        if (time > 30.0f)
            time -= 30.0f;
        // Tracks and nodes are walked in step, the first track for the first node, so the list
        // needs at least as many tracks as the skeleton has nodes.
        auto track = tracks.begin();
        for (CModelNode& node : character.skeleton.nodes)
            CKeyTrack::EvaluatePose(**track++, time, node.transform, CKeyTrack::PoseItems);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_CharacterEvaluatePoses)->Unit(benchmark::kMicrosecond);

// 100 states, each over its own small animation, with three transitions.
FileMapLoader& HundredStates()
{
    // Built on the first call and shared by the benchmarks below, which fetch it before their
    // timed loops.
    static FileMapLoader loader = [] {
        FileMapLoader files;
        std::string aut;
        for (int i = 0; i < 100; ++i) {
            const std::string name = "s" + std::to_string(i);
            files.files["\\" + name + ".db"] = SkeletonAnimation(3);
            // State i goes to the next one, and s99 back to s0; "stop" leads to s0 and the default
            // to the state itself.
            aut += name + " " + name + ".db relative { go s" + std::to_string((i + 1) % 100) + " stop s0 default " +
                   name + " }\n";
        }
        files.files["bench.aut"] = aut + "end\n";
        return files;
    }();
    return loader;
}

void BM_ParseHundredStates(benchmark::State& state)
{
    FileMapLoader& loader = HundredStates();
    for (auto _ : state) {
        CAnimationAutomaton automaton;
        benchmark::DoNotOptimize(automaton.ParseAnimationAutomata("bench.aut", &loader, true));
    }
}
BENCHMARK(BM_ParseHundredStates)->Unit(benchmark::kMillisecond);

// The yardstick for BM_ParseHundredStates: the same 100 animations opened and read, with no ".aut"
// text and no automaton around them.
void BM_LoadHundredAnimations(benchmark::State& state)
{
    FileMapLoader& loader = HundredStates();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            // These names are the keys HundredStates made, so the stream is not null and is used
            // without a test.
            std::istream* in = loader.Open(("\\s" + std::to_string(i) + ".db").c_str(), std::ios::in);
            CDbScene scene;
            LoadDbFile(*in, scene);
            loader.Close(in);
            benchmark::DoNotOptimize(scene.animations.size());
        }
    }
}
BENCHMARK(BM_LoadHundredAnimations)->Unit(benchmark::kMillisecond);

// The same ".aut" and animations as compressed members of an archive under "3d\\", read
// through the loader a 3D item gives its automaton.
struct ArchiveStates {
    ArchiveStates()
    {
        CBigFileWriter writer;
        std::vector<std::string> members;
        for (const auto& [name, text] : HundredStates().files) {
            // The loader below is given the folder "3d\\", so members are stored under it without
            // a second backslash: "\\s0.db" becomes "3d\\s0.db" and "bench.aut" becomes
            // "3d\\bench.aut".
            members.push_back("3d\\" + (name.front() == '\\' ? name.substr(1) : name));
            writer.AddFile(members.back(), text, CBigFileWriter::Storage::Compressed);
        }
        // The archive is opened only if it could be written. A failure of either leaves opened
        // false, which the parsing benchmark tests.
        opened = WriteArchiveInstall(folder, writer, members) && OpenArchiveInstall(folder, link.files);
    }

    // Declared first and so destroyed last, after the link whose files were opened from this
    // folder.
    TempFolder folder;
    CoreLinkDouble link;
    CBFLoader loader{"3d\\"};
    bool opened = false;
};

void BM_ParseHundredStatesFromArchive(benchmark::State& state)
{
    ArchiveStates archive;
    for (auto _ : state) {
        CAnimationAutomaton automaton;
        // The 100 track lists are counted as well, because a parse that left animations out would
        // be measured as a fast one.
        if (!archive.opened || !automaton.ParseAnimationAutomata("bench.aut", &archive.loader, true) ||
            automaton.skeletonTrackLists.size() != 100) {
            state.SkipWithError("the automaton was not read from the archive");
            return;
        }
    }
}
BENCHMARK(BM_ParseHundredStatesFromArchive)->Unit(benchmark::kMillisecond);

void BM_LoadHundredAnimationsFromArchive(benchmark::State& state)
{
    ArchiveStates archive;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            std::istream* in = archive.loader.Open(("\\s" + std::to_string(i) + ".db").c_str(), std::ios::in);
            CDbScene scene;
            // Opening from the archive can fail, so unlike the in-memory version this one tests
            // the stream before reading it.
            if (!in) {
                state.SkipWithError("the animation did not open in the archive");
                return;
            }
            LoadDbFile(*in, scene);
            archive.loader.Close(in);
            benchmark::DoNotOptimize(scene.animations.size());
        }
    }
}
BENCHMARK(BM_LoadHundredAnimationsFromArchive)->Unit(benchmark::kMillisecond);

} // namespace
