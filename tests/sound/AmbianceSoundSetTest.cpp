/*
 * Tests the ambience sound sets in two halves: reading them from blocks of a level file, and
 * playing them through the sound bank. The blocks come from the level writer or are put together
 * by hand where they must be malformed, and a reader then hands them to Load. In the second half
 * several sets share one bank, where a sound name belongs to the set activated last and passes
 * back when that set stops or is destroyed. Time there moves only through Frame, which mixes,
 * steps the bank and then updates the sets.
 */
#include "sound/AmbianceSoundSet.h"

#include "base/ByteReader.h"
#include "foundation/DebugLog.h"
#include "levelpack/LevelWriter.h"
#include "platform/win32/Random.h"
#include "support/CoreLinkDouble.h"
#include "support/TempFolder.h"

#include "SoundBankFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using LevelPack::AmbianceSound;

class AmbianceLoad : public testing::Test {
protected:
    AmbianceLoad()
    {
        core.developerMode = true;
        core.files.SetDataPath((root.Path() + "/Datas").c_str());
        // An EXPECT, because gtest's ASSERT macros return from the function and cannot be used in
        // a constructor.
        EXPECT_TRUE(core.files.LoadManifest("anything"));
    }

    // Declared before the core so that the folder outlives it, members being destroyed in reverse
    // order.
    TempFolder root;
    CoreLinkDouble core;
};

// Uses the level writer itself, so that reading is checked against what is really written. The
// writer appends to the vector it was given.
std::vector<std::uint8_t> Block(const std::vector<AmbianceSound>& sounds)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    LevelPack::WriteAmbiance(out, sounds);
    return bytes;
}

TEST_F(AmbianceLoad, ReadsEntriesInOrderAndStopsAtTheBlocksEnd)
{
    // The five numbers after a name are volume, pan, pitch, probability and period, 4 bytes each.
    // A cut of 2 therefore hits the last period, and a cut of 25 takes all 20 bytes of values and
    // five more from the name. Entries read whole before the cut are kept although Load fails.
    struct Case {
        const char* what;
        std::vector<AmbianceSound> sounds;
        std::size_t cut; // bytes dropped from the block's end
        bool loads;
        std::vector<AmbianceEntry> expected;
    };
    const std::vector<Case> cases = {
        {"count 0", {}, 0, true, {}},
        {"two entries",
         {{"wind.wav", 80, -20, 2, 50, 20}, {"birds.wav", 100, 0, 0, 100, 0}},
         0,
         true,
         {{"wind.wav", 80, -20, 2, 50, 20}, {"birds.wav", 100, 0, 0, 100, 0}}},
        {"a name in capitals",
         {{"Snd\\RIVER.WAV", 10, 100, -5, 0, 3}},
         0,
         true,
         {{"snd\\river.wav", 10, 100, -5, 0, 3}}},
        // The first entry stays; the second loses its period.
        {"a block cut inside an entry",
         {{"a.wav", 1, 2, 3, 4, 5}, {"b.wav", 6, 7, 8, 9, 10}},
         2,
         false,
         {{"a.wav", 1, 2, 3, 4, 5}}},
        {"a block cut inside a name", {{"long-name.wav", 1, 2, 3, 4, 5}}, 25, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = Block(c.sounds);
        // The marker added next gives one byte back, so a cut has to be at least 2: with 1, the
        // marker would complete the last value and the block would load.
        bytes.resize(bytes.size() - c.cut);
        // Bytes after the block belong to the next record.
        bytes.push_back(0xEE);
        ByteReader file(bytes);
        CAmbianceSoundSet set;
        EXPECT_EQ(set.Load(file), c.loads) << c.what;
        ASSERT_EQ(set.GetEntries().size(), c.expected.size()) << c.what;
        std::uint32_t index = 0;
        for (const auto& [key, entry] : set.GetEntries()) {
            const AmbianceEntry& want = c.expected[index];
            // Keys count up from 0 in the order of the file.
            EXPECT_EQ(key, index) << c.what;
            EXPECT_EQ(entry.name, want.name) << c.what;
            EXPECT_EQ(entry.volume, want.volume) << c.what;
            EXPECT_EQ(entry.pan, want.pan) << c.what;
            EXPECT_EQ(entry.pitch, want.pitch) << c.what;
            EXPECT_EQ(entry.probability, want.probability) << c.what;
            EXPECT_EQ(entry.period, want.period) << c.what;
            // The timer and the created flag belong to playing and are not in the file. A fresh
            // entry starts with -1 and 0.
            EXPECT_EQ(entry.timer, -1) << c.what;
            EXPECT_EQ(entry.created, 0) << c.what;
            ++index;
        }
        if (c.loads) {
            // Load must take exactly its own bytes, so the next one read is the marker. After a
            // failed load the reader's position is left unchecked.
            EXPECT_EQ(file.U8(), 0xEE) << c.what;
            EXPECT_FALSE(file.Failed()) << c.what;
        }
    }
}

TEST_F(AmbianceLoad, ACountTheFileCannotHoldFailsAtOnce)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    // A whole entry follows the impossible count, yet the set must stay empty. The count is thus
    // held against the bytes left before any entry is read.
    out.U32(0xFFFFFFFFu);
    LevelPack::WriteText(out, "a.wav");
    out.Zeros(20);
    CAmbianceSoundSet set;
    ByteReader file(bytes);
    EXPECT_FALSE(set.Load(file));
    EXPECT_TRUE(set.GetEntries().empty());
}

// One entry of that name length and no name bytes, its period 5.
std::vector<std::uint8_t> EmptyName(std::int32_t length)
{
    // The values 1 to 5 follow the length directly. If the reader skipped or took bytes for the
    // name, the last value would not come out as 5.
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    out.U32(1);
    out.I32(length);
    for (std::uint32_t value : {1u, 2u, 3u, 4u, 5u})
        out.U32(value);
    return bytes;
}

// One line a failed load, naming what could not be read; the level's load goes on after it.
TEST_F(AmbianceLoad, AFailedLoadWritesItsLineAndShortLengthsGiveEmptyNames)
{
    const std::vector<std::uint8_t> whole = Block({{"a.wav", 1, 2, 3, 4, 5}});
    std::vector<std::uint8_t> huge;
    ByteWriter out(huge);
    // The count says two but one entry follows. Even two entries with empty names would need 48
    // bytes, more than remain, so the count is what gets reported and not the second entry.
    out.U32(2);
    LevelPack::WriteText(out, "a.wav");
    out.Zeros(20);
    // A null line means that the load succeeds and writes no error. The cut count has 2 of its 4
    // bytes.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"a cut count", {1, 0}, "nombre de sons"},
        {"a count above the bytes left", huge, "nombre de sons"},
        {"a cut entry", std::vector<std::uint8_t>(whole.begin(), whole.end() - 1), "son"},
        {"a whole block", whole, nullptr},
        // A length of 0 or below gives an empty name; the values follow it at once.
        {"a negative length", EmptyName(-5), nullptr},
        {"a zero length", EmptyName(0), nullptr},
    };
    for (const Case& c : cases) {
        core.logEnabled = true;
        InitDebugLog((root.Path() + "/report.log").c_str(), true, false);
        ByteReader file(c.bytes);
        CAmbianceSoundSet set;
        EXPECT_EQ(set.Load(file), c.line == nullptr) << c.what;
        if (c.line == nullptr) {
            ASSERT_EQ(set.GetEntries().size(), 1u) << c.what;
            EXPECT_EQ(set.GetEntries().at(0).period, 5u) << c.what;
        }
        // The log is turned away from report.log before the file is read back.
        InitDebugLog(nullptr, true, true);
        core.logEnabled = false;
        const std::string log = root.Read("report.log");
        // The conditional keeps a null pointer out of the string. For those rows the built line is
        // not compared.
        const std::string line =
            std::string("Erreur( CAmbianceSoundSet \\ Load ) : Erreur lecture ") + (c.line ? c.line : "") + " !\n";
        const std::size_t at = log.find("Erreur(");
        if (c.line == nullptr) {
            EXPECT_EQ(at, std::string::npos) << c.what << ": " << log;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << c.what << ": " << log;
        // Compared through to the end of the log, so a second error line or one left from an
        // earlier row would fail too.
        EXPECT_EQ(log.substr(at), line) << c.what;
    }
}

TEST_F(AmbianceLoad, LoadEmptiesTheSetFirst)
{
    const std::vector<std::uint8_t> two = Block({{"a.wav"}, {"b.wav"}});
    std::vector<std::uint8_t> bytes = two;
    const std::vector<std::uint8_t> none = Block({});
    // Two blocks lie back to back in one reader. The first Load stops at its block's end and the
    // second starts on the empty block, whose count of 0 must still clear the two old entries.
    bytes.insert(bytes.end(), none.begin(), none.end());
    ByteReader file(bytes);
    CAmbianceSoundSet set;
    ASSERT_TRUE(set.Load(file));
    ASSERT_EQ(set.GetEntries().size(), 2u);
    EXPECT_TRUE(set.Load(file));
    EXPECT_TRUE(set.GetEntries().empty());
}

} // namespace

//-- Playing through the bank

namespace {

// Sets loaded from blocks of the level writer, played through the real bank on the stepped
// output; the wind lasts a second, the chirp 50 ms.
class AmbiancePlay : public SoundBankFixture {
protected:
    void AddFiles() override
    {
        // The wind has as many frames as the rate, hence one second. It outlasts many frames of
        // the test, while the chirp ends within three.
        m_data.AddFile("snd\\wind.wav", WaveFile(Flat(Rate), 1, Rate));
        m_data.AddFile("snd\\chirp.wav", WaveFile(Flat(ShortFrames), 1, Rate));
        AddBlock("decor", {{"Snd\\Wind.wav", 100, 0, 0, 100, 0}});
        // The same file as in "decor" but in another case and with other values, so that the two
        // sets meet on one sound.
        AddBlock("scene", {{"SND\\WIND.WAV", 50, -40, 2, 100, 0}});
        AddBlock("none", {});
        AddBlock("rare", {{"snd\\chirp.wav", 100, 0, 0, 0, 0}});
        AddBlock("timed", {{"snd\\chirp.wav", 100, 0, 0, 100, 2}});
    }

    void AddBlock(const std::string& name, const std::vector<AmbianceSound>& sounds) { m_blocks[name] = Block(sounds); }

    // Builds a new set from the stored bytes on each call, so one block can serve several tests
    // and several sets. An unknown name throws from at.
    std::unique_ptr<CAmbianceSoundSet> Loaded(const std::string& name)
    {
        auto set = std::make_unique<CAmbianceSoundSet>();
        ByteReader file(m_blocks.at(name));
        EXPECT_TRUE(set->Load(file)) << name;
        return set;
    }

    // One frame: mixing, the bank's step and the sets' updates, in the decor's order.
    void Frame(std::initializer_list<CAmbianceSoundSet*> sets)
    {
        // The order matters: sound is mixed and the clock moved by 20 ms, then the bank steps, and
        // the sets act last on the bank's state for this frame.
        Step(441);
        m_time += 20;
        m_bank.Update(m_time);
        for (CAmbianceSoundSet* set : sets)
            set->Update(&m_bank, m_time);
    }

    // Names are lower-cased on loading, so the bank is asked for this spelling even where a block
    // has capitals.
    static constexpr const char* Wind = "snd\\wind.wav";

    std::map<std::string, std::vector<std::uint8_t>> m_blocks;
};

TEST_F(AmbiancePlay, ADecorAndASceneShareOneSoundDrivenByTheSetActivatedLast)
{
    Start();
    auto decor = Loaded("decor");
    auto scene = Loaded("scene");
    decor->Activate(&m_bank);
    EXPECT_TRUE(m_bank.HasSound(Wind));
    // The flag marks the set whose activation made the sound. The scene, which finds the sound
    // already there, keeps 0.
    EXPECT_TRUE(decor->GetEntries().at(0).created);
    Frame({decor.get()});
    ASSERT_TRUE(m_bank.IsSndPlaying(Wind));
    EXPECT_GT(Peak(Step(441)), Loudness * 9 / 10);

    // The scene's set names it in capitals: the same sound, changed at once, not restarted.
    const CSound* sound = m_bank.GetNameSnd(Wind);
    scene->Activate(&m_bank);
    EXPECT_EQ(m_bank.GetNameSnd(Wind), sound);
    EXPECT_FALSE(scene->GetEntries().at(0).created);
    EXPECT_TRUE(scene->Owns(Wind));
    EXPECT_FALSE(decor->Owns(Wind));
    EXPECT_EQ(m_bank.GetSoundVolume(Wind), 50);
    EXPECT_EQ(m_bank.GetSoundPanning(Wind), -40);
    EXPECT_EQ(m_bank.GetSoundPitch(Wind), 2);
    // 60 frames are 1.2 s, longer than the one second of wind, so the sound has to go on past its
    // own end. Both sets are updated, and the decor must not bring its volume of 100 back while
    // the scene owns the name.
    for (int i = 0; i < 60; ++i)
        Frame({decor.get(), scene.get()});
    EXPECT_TRUE(m_bank.IsSndPlaying(Wind));
    const int half = Peak(Step(441));
    // The bounds are wide, between a tenth and nine tenths. They prove that the volume fell
    // without fixing how 50 maps to amplitude.
    EXPECT_LT(half, Loudness * 9 / 10);
    EXPECT_GT(half, Loudness / 10);

    // Left, the scene gives the sound back to the decor, which made it, as it is.
    scene->Stop(&m_bank);
    // Giving the name back changes its owner only. The volume, pan and pitch stay as the scene set
    // them, not as the decor's block says.
    EXPECT_TRUE(m_bank.IsSndPlaying(Wind));
    EXPECT_TRUE(decor->Owns(Wind));
    EXPECT_EQ(m_bank.GetSoundVolume(Wind), 50);
    EXPECT_EQ(m_bank.GetSoundPanning(Wind), -40);
    EXPECT_EQ(m_bank.GetSoundPitch(Wind), 2);
    decor->Stop(&m_bank);
    // With no other set holding the name, the stop also removes the sound from the bank.
    EXPECT_FALSE(m_bank.HasSound(Wind));
    EXPECT_FALSE(decor->Owns(Wind));
}

TEST_F(AmbiancePlay, StopsInEitherOrderAndDestructionGiveBackOnlyTheirOwnEntries)
{
    Start();
    struct Case {
        const char* what;
        bool decorStopsFirst;
    };
    // In both orders the decor made the sound. When it stops first, the sound must survive for the
    // scene and go with the scene's stop, so removal cannot depend on the maker alone.
    for (const Case& c : {Case{"scene first", false}, Case{"decor first", true}}) {
        auto decor = Loaded("decor");
        auto scene = Loaded("scene");
        decor->Activate(&m_bank);
        scene->Activate(&m_bank);
        CAmbianceSoundSet* first = c.decorStopsFirst ? decor.get() : scene.get();
        CAmbianceSoundSet* second = c.decorStopsFirst ? scene.get() : decor.get();
        first->Stop(&m_bank);
        EXPECT_TRUE(second->Owns(Wind)) << c.what;
        EXPECT_FALSE(first->Owns(Wind)) << c.what;
        second->Stop(&m_bank);
        EXPECT_FALSE(second->Owns(Wind)) << c.what;
        EXPECT_FALSE(m_bank.HasSound(Wind)) << c.what;
    }

    // Nested twice and destroyed while it owns the name: no owner outlives it.
    auto decor = Loaded("decor");
    decor->Activate(&m_bank);
    {
        // The scene leaves its scope without a Stop after two activations. Its destructor has to
        // take back both claims, or the bank would keep a pointer to a dead set as owner of the
        // name.
        auto scene = Loaded("scene");
        scene->Activate(&m_bank);
        scene->Activate(&m_bank);
    }
    EXPECT_TRUE(decor->Owns(Wind));
    // A frame after the destruction shows that the decor drives the sound again.
    Frame({decor.get()});
    EXPECT_TRUE(m_bank.IsSndPlaying(Wind));
    decor->Stop(&m_bank);
}

TEST_F(AmbiancePlay, AnEmptySetDoesNothing)
{
    Start();
    auto none = Loaded("none");
    none->Activate(&m_bank);
    Frame({none.get()});
    none->Stop(&m_bank);
    // A set without entries must not create any sound in the bank.
    EXPECT_TRUE(m_bank.GetSounds().empty());
    // A null bank is no bank.
    auto decor = Loaded("decor");
    // Without a bank, activation claims no name and the update returns without effect.
    decor->Activate(nullptr);
    decor->Update(nullptr, 100);
    EXPECT_FALSE(decor->Owns(Wind));
}

TEST_F(AmbiancePlay, ProbabilityZeroDrawsEveryIdleFrameAndPlaysAboutOnceIn101)
{
    Start();
    // A fixed seed makes the draws, and so the number of starts, the same on each run.
    Crt::srand(7);
    auto rare = Loaded("rare");
    rare->Activate(&m_bank);
    int starts = 0;
    // 5050 is 50 times 101, which makes 50 the expected count if each frame drew.
    for (int i = 0; i < 5050; ++i) {
        const bool before = m_bank.IsSndPlaying("snd\\chirp.wav");
        Frame({rare.get()});
        // Adds 1 only when the chirp goes from silent to playing within the frame. A chirp that
        // ended and began again in the same frame would not be counted.
        starts += !before && m_bank.IsSndPlaying("snd\\chirp.wav");
    }
    // About 50 of 5050 draws, fewer since a playing chirp skips its frames.
    EXPECT_GT(starts, 25);
    // The bounds lie 25 to either side of 50. Never playing at probability 0 or playing in each
    // idle frame would both fall outside.
    EXPECT_LT(starts, 75);
    rare->Stop(&m_bank);
}

TEST_F(AmbiancePlay, APeriodCountsFromTheEndOfThePlay)
{
    Start();
    auto timed = Loaded("timed");
    timed->Activate(&m_bank);
    std::vector<std::uint32_t> starts;
    // 300 frames are 6 s, enough for two starts: one after about 2 s and the next a little over 2
    // s later.
    for (int i = 0; i < 300; ++i) {
        const bool before = m_bank.IsSndPlaying("snd\\chirp.wav");
        Frame({timed.get()});
        // Starts are noted in clock time, which is exact to one frame of 20 ms.
        if (!before && m_bank.IsSndPlaying("snd\\chirp.wav"))
            starts.push_back(m_time);
    }
    // The first update only starts the period; each play lasts 50 ms, then 2 s pass.
    ASSERT_GE(starts.size(), 2u);
    // The 1020 stands for the clock at the first update, so the fixture's clock has to begin at
    // 1000.
    EXPECT_GE(starts[0] - 1020, 2000u);
    // Start to start is 50 ms of play plus 2000 ms of waiting. Counting the period from the start
    // of the play would give about 2000 and fail here.
    EXPECT_GE(starts[1] - starts[0], 2050u);
    // The 70 ms above the minimum leave room for the end of the play and the end of the period
    // each being noticed only at a frame's update.
    EXPECT_LE(starts[1] - starts[0], 2120u);
    timed->Stop(&m_bank);
}

} // namespace
