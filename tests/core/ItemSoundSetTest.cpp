/*
 * Checks a CItemSoundSet from its binary record to the sounds it starts. The fixture builds
 * records with the level writer, loads a set from each, and plays them through a sound bank in
 * frames of 20 ms while the item moves along x. A set must be loaded, then given its sounds and 3D
 * values, before frames run; Loaded does the last two. The bank knows sounds by file name, so sets
 * naming the same file act on the same sound.
 */
#include "core/ItemSoundSet.h"

#include "base/ByteReader.h"
#include "levelpack/SpwRecordWriter.h"
#include "platform/win32/Random.h"
#include "sound/SoundBankFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using LevelPack::SpwSoundSetRecord;

Bytes Record(const SpwSoundSetRecord& sounds)
{
    Bytes bytes;
    ByteWriter out(bytes);
    LevelPack::WriteSoundSetRecord(out, sounds);
    return bytes;
}

// Sets loaded from records of the level writer (or cut and lying byte buffers), played
// through the real bank on the stepped output at an item moving along x.
class ItemSoundSetTest : public SoundBankFixture {
protected:
    // hum.wav has as many frames as its rate, one second; the other two are short, so they end
    // within a few frames of the tests.
    void AddFiles() override
    {
        m_data.AddFile("snd\\hum.wav", WaveFile(Flat(Rate), 1, Rate));
        m_data.AddFile("snd\\step.wav", WaveFile(Flat(ShortFrames), 1, Rate));
        m_data.AddFile("snd\\cough.wav", WaveFile(Flat(ShortFrames), 1, Rate));
    }

    void SetUp() override
    {
        // The numbers are volume, pitch, probability, nearest and farthest distance, then the
        // period. Period 0 loops, 5 waits five seconds after the sound's end, -1 plays once until
        // the set is cleared, and -2 lets the set draw again and again. "rare" has probability 0
        // and "none" has no file, so these two test the draw and the empty set.
        m_records = {
            {"loop", Record({80, 1, 100, 50.0f, 500.0f, 0, {"snd\\hum.wav"}})},
            {"once", Record({100, 0, 100, 100.0f, 1000.0f, -1, {"snd\\step.wav"}})},
            {"period", Record({100, 0, 100, 100.0f, 1000.0f, 5, {"snd\\step.wav"}})},
            {"rare", Record({100, 0, 0, 100.0f, 1000.0f, -2, {"snd\\step.wav"}})},
            {"none", Record({100, 0, 100, 100.0f, 1000.0f, 0, {}})},
            {"pair", Record({100, 0, 100, 100.0f, 1000.0f, -2, {"snd\\step.wav", "snd\\cough.wav"}})},
        };
        SoundBankFixture::SetUp();
        Start();
        // As a level load does: every record is read before the items make their sounds.
        for (const auto& [name, bytes] : m_records) {
            auto set = std::make_unique<CItemSoundSet>();
            ByteReader file(bytes);
            EXPECT_TRUE(set->Load(file)) << name;
            m_sets[name] = std::move(set);
        }
    }

    // The set stays owned by m_sets. An unknown name makes at() throw, which fails the test
    // instead of creating an empty entry.
    CItemSoundSet* Loaded(const std::string& name)
    {
        CItemSoundSet* set = m_sets.at(name).get();
        set->CreateSounds(&m_bank);
        set->Set3DParams(&m_bank);
        return set;
    }

    // One frame: mixing, the bank's step, the set's update at the item's position.
    void Frame(CItemSoundSet& set)
    {
        Step(441);
        m_time += 20;
        // Moves the item before the update, so the set sees the new place in the same frame.
        m_position.x += 1.0f;
        m_bank.Update(m_time);
        set.Update(&m_bank, m_position, m_time);
    }

    // The times at which one of the names started over that many frames.
    std::vector<std::uint32_t> Starts(CItemSoundSet& set, int frames)
    {
        // Counts changes from silence to sound by comparing the state before and after a frame. A
        // sound already playing at the call adds nothing, and neither does one that follows
        // another without a silent frame between. The time noted is the one after the frame's 20
        // ms.
        std::vector<std::uint32_t> starts;
        for (int i = 0; i < frames; ++i) {
            const bool before = Playing(set);
            Frame(set);
            if (!before && Playing(set))
                starts.push_back(m_time);
        }
        return starts;
    }

    bool Playing(const CItemSoundSet& set) const
    {
        // Asks the bank by name, so a sound started by another set with the same file counts as
        // well.
        for (const auto& [name, owned] : set.GetNames())
            if (m_bank.IsSndPlaying(name.c_str()))
                return true;
        return false;
    }

    std::map<std::string, Bytes> m_records;
    std::map<std::string, std::unique_ptr<CItemSoundSet>> m_sets;
    C3DVector m_position{0.0f, 0.0f, 200.0f};
};

TEST_F(ItemSoundSetTest, DefaultsAndTheRecordsFields)
{
    const CItemSoundSet fresh;
    EXPECT_EQ(fresh.GetVolume(), 100u);
    EXPECT_EQ(fresh.GetPitch(), 0);
    EXPECT_EQ(fresh.GetProbability(), 100u);
    EXPECT_EQ(fresh.GetMinDistance(), 100.0f);
    EXPECT_EQ(fresh.GetMaxDistance(), 1000.0f);
    EXPECT_EQ(fresh.GetTimer(), CItemSoundSet::PlayAsked);
    EXPECT_TRUE(fresh.IsRestartedOnPlay());

    struct Case {
        const char* record;
        std::uint32_t period;
        bool oneShot;
        bool continuous;
    };
    // -1 and -2 both come back as period 0; the one-shot flag is what tells "once" from "rare".
    for (const Case& c : {Case{"loop", 0, false, true}, Case{"once", 0, true, false}, Case{"rare", 0, false, false},
                          Case{"period", 5, false, true}}) {
        const CItemSoundSet* set = Loaded(c.record);
        EXPECT_EQ(set->GetPeriod(), c.period) << c.record;
        EXPECT_EQ(set->IsRestartedOnPlay(), c.oneShot) << c.record;
        EXPECT_EQ(set->IsContinuous(), c.continuous) << c.record;
    }
    const CItemSoundSet* loop = Loaded("loop");
    EXPECT_EQ(loop->GetVolume(), 80u);
    EXPECT_EQ(loop->GetPitch(), 1);
    EXPECT_EQ(loop->GetMinDistance(), 50.0f);
    EXPECT_EQ(loop->GetMaxDistance(), 500.0f);
    EXPECT_EQ(loop->GetNames(), (std::map<std::string, std::uint32_t>{{"snd\\hum.wav", 0}}));
}

TEST_F(ItemSoundSetTest, CutAndLyingRecordsFailWithALine)
{
    const Bytes whole = Record({100, 0, 100, 100.0f, 1000.0f, 0, {"snd\\step.wav", "snd\\cough.wav"}});
    // Builds six zeroed 4-byte numbers, then a count and a name length of the caller's choice,
    // then eight bytes for the name to draw on.
    auto lying = [](std::uint32_t count, std::int32_t length) {
        Bytes bytes;
        ByteWriter out(bytes);
        out.Zeros(24);
        out.U32(count);
        out.I32(length);
        out.Zeros(8);
        return bytes;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        bool loads;
        std::size_t names;
    };
    // The first name's text starts at 24 + 4 + 4 = 32 and is 12 bytes long, so 37 bytes end inside
    // it. A cut in the second name fails the load but keeps the first. The huge count must fail
    // with no name kept, although the eight bytes would hold the first name of length 4. Lengths
    // of zero or below still load as one name.
    const std::vector<Case> cases = {
        {"whole", whole, true, 2},
        {"no names", Record({}), true, 0},
        {"cut in the numbers", Bytes(whole.begin(), whole.begin() + 20), false, 0},
        {"cut in the first name", Bytes(whole.begin(), whole.begin() + 37), false, 0},
        {"cut in the second name", Bytes(whole.begin(), whole.end() - 3), false, 1},
        {"a huge count", lying(0xFFFFFFFFu, 4), false, 0},
        {"a negative length", lying(1, -5), true, 1},
        {"a zero length", lying(1, 0), true, 1},
        {"a huge length", lying(1, 0x7FFFFFFF), false, 0},
    };
    for (const Case& c : cases) {
        ByteReader file(c.bytes);
        CItemSoundSet set;
        EXPECT_EQ(set.Load(file), c.loads) << c.what;
        EXPECT_EQ(set.GetNames().size(), c.names) << c.what;
    }
    EXPECT_TRUE(Logged("Erreur( CItemSoundSet \\ Load ) : Erreur lecture nombre de sons !"));
    EXPECT_TRUE(Logged("Erreur( CItemSoundSet \\ Load ) : Erreur lecture nom de son !"));
}

TEST_F(ItemSoundSetTest, Set3DParamsFillsTheRecordInItsSevenSteps)
{
    CItemSoundSet* set = Loaded("loop");
    const Sound3DParams& record = set->GetCurrentRecord();
    EXPECT_EQ(record.tag, Sound3DParams::Tag);
    const DS3DBUFFER& values = record.parameters;
    EXPECT_EQ(values.dwInsideConeAngle, 0u);
    EXPECT_EQ(values.dwOutsideConeAngle, 0u);
    EXPECT_EQ(values.vConeOrientation.z, -500.0f);
    EXPECT_EQ(values.lConeOutsideVolume, 0);
    EXPECT_EQ(values.flMinDistance, 50.0f);
    EXPECT_EQ(values.flMaxDistance, 500.0f);
    // No frame has run yet; the item's place comes in with Update.
    EXPECT_EQ(values.vPosition.x, 0.0f);
}

TEST_F(ItemSoundSetTest, PeriodZeroLoopsFromTheFirstUpdateAndFollowsTheItem)
{
    CItemSoundSet* set = Loaded("loop");
    Frame(*set);
    EXPECT_TRUE(m_bank.IsSndPlaying("snd\\hum.wav"));
    EXPECT_EQ(m_bank.GetSoundVolume("snd\\hum.wav"), 80);
    EXPECT_EQ(m_bank.GetSoundPitch("snd\\hum.wav"), 1);
    // Three seconds of a one-second sound: it loops without end.
    EXPECT_EQ(Starts(*set, 150).size(), 0u);
    EXPECT_TRUE(m_bank.IsSndPlaying("snd\\hum.wav"));
    // One frame plus 150 have moved the item to x = 151.
    EXPECT_EQ(set->GetCurrentRecord().parameters.vPosition.x, m_position.x);
    set->StopAll(&m_bank, m_time);
    EXPECT_FALSE(m_bank.IsSndPlaying("snd\\hum.wav"));
    EXPECT_EQ(set->GetTimer(), CItemSoundSet::PlayAsked);
}

TEST_F(ItemSoundSetTest, OneShotPlaysOncePerStateAndAPeriodWaitsForTheEnd)
{
    CItemSoundSet* once = Loaded("once");
    EXPECT_EQ(Starts(*once, 100).size(), 1u);
    once->ClearCurrent();
    EXPECT_EQ(Starts(*once, 100).size(), 1u);

    CItemSoundSet* period = Loaded("period");
    const std::uint32_t begin = m_time;
    // 600 frames are 12,000 ms. With starts about 5,050 ms apart, three fit at roughly 20, 5,090
    // and 10,160 ms, and a fourth would come too late. The upper bound of 5,120 leaves room for
    // end and start being noticed in 20 ms steps.
    const std::vector<std::uint32_t> starts = Starts(*period, 600);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0], begin + 20);
    // 50 ms of sound, then 5000 ms.
    EXPECT_GE(starts[1] - starts[0], 5050u);
    EXPECT_LE(starts[1] - starts[0], 5120u);
}

TEST_F(ItemSoundSetTest, DrawsPickNamesAndProbabilityZeroPlaysAboutOnceIn101)
{
    // A fixed seed makes the draws repeat from run to run, so the bounds below can't fail by
    // chance.
    Crt::srand(11);
    CItemSoundSet* rare = Loaded("rare");
    // About one start in 101 frames gives 5050 / 101 = 50; the bounds allow 25 either way.
    const std::size_t plays = Starts(*rare, 5050).size();
    EXPECT_GT(plays, 25u);
    EXPECT_LT(plays, 75u);

    // One after another, each chosen by the draw in name order.
    CItemSoundSet* pair = Loaded("pair");
    std::map<std::string, int> chosen;
    // Adds up frames in which a name is heard, not starts; what matters is that both names get a
    // turn.
    for (int i = 0; i < 400; ++i) {
        Frame(*pair);
        for (const auto& [name, owned] : pair->GetNames())
            chosen[name] += m_bank.IsSndPlaying(name.c_str());
    }
    EXPECT_GT(chosen["snd\\step.wav"], 0);
    EXPECT_GT(chosen["snd\\cough.wav"], 0);

    CItemSoundSet* none = Loaded("none");
    EXPECT_EQ(Starts(*none, 50).size(), 0u);
    EXPECT_EQ(none->GetTimer(), CItemSoundSet::Idle);
}

TEST_F(ItemSoundSetTest, TwoStatesNamingOneFileShareOneSound)
{
    Loaded("once");
    const CSound* sound = m_bank.GetNameSnd("snd\\step.wav");
    ASSERT_NE(sound, nullptr);
    CItemSoundSet* period = Loaded("period");
    // The same pointer shows that the second CreateSounds found the existing sound instead of
    // making another.
    EXPECT_EQ(m_bank.GetNameSnd("snd\\step.wav"), sound);
    // Owned flags stay clear: the scene and the decor remove the sounds by name.
    period->DestroySounds(&m_bank);
    EXPECT_TRUE(m_bank.HasSound("snd\\step.wav"));
}

} // namespace
