#include "sound/AmbianceSoundSet.h"

#include "levelpack/LevelWriter.h"
#include "support/CoreLinkDouble.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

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
        EXPECT_TRUE(core.files.LoadManifest("anything"));
    }

    // Writes the bytes as the data file "amb.bin" and opens it.
    std::uint32_t Open(const std::vector<std::uint8_t>& bytes)
    {
        root.Write("Datas/amb.bin", std::string(bytes.begin(), bytes.end()));
        std::uint32_t id = 0;
        EXPECT_TRUE(core.files.Open(id, "amb.bin", "rb"));
        return id;
    }

    TempFolder root;
    CoreLinkDouble core;
};

std::vector<std::uint8_t> Block(const std::vector<AmbianceSound>& sounds)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    LevelPack::WriteAmbiance(out, sounds);
    return bytes;
}

TEST_F(AmbianceLoad, ReadsEntriesInOrderAndStopsAtTheBlocksEnd)
{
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
        bytes.resize(bytes.size() - c.cut);
        // Bytes after the block belong to the next record.
        bytes.push_back(0xEE);
        const std::uint32_t id = Open(bytes);
        CAmbianceSoundSet set;
        EXPECT_EQ(set.Load(id), c.loads) << c.what;
        ASSERT_EQ(set.GetEntries().size(), c.expected.size()) << c.what;
        std::uint32_t index = 0;
        for (const auto& [key, entry] : set.GetEntries()) {
            const AmbianceEntry& want = c.expected[index];
            EXPECT_EQ(key, index) << c.what;
            EXPECT_EQ(entry.name, want.name) << c.what;
            EXPECT_EQ(entry.volume, want.volume) << c.what;
            EXPECT_EQ(entry.pan, want.pan) << c.what;
            EXPECT_EQ(entry.pitch, want.pitch) << c.what;
            EXPECT_EQ(entry.probability, want.probability) << c.what;
            EXPECT_EQ(entry.period, want.period) << c.what;
            EXPECT_EQ(entry.timer, -1) << c.what;
            EXPECT_EQ(entry.created, 0) << c.what;
            ++index;
        }
        if (c.loads) {
            std::uint8_t next = 0;
            EXPECT_EQ(core.files.Read(id, &next, 1), 1) << c.what;
            EXPECT_EQ(next, 0xEE) << c.what;
        }
        core.files.Close(id);
    }
}

TEST_F(AmbianceLoad, ACountTheFileCannotHoldFailsAtOnce)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    out.U32(0xFFFFFFFFu);
    LevelPack::WriteText(out, "a.wav");
    out.Zeros(20);
    CAmbianceSoundSet set;
    EXPECT_FALSE(set.Load(Open(bytes)));
    EXPECT_TRUE(set.GetEntries().empty());
}

TEST_F(AmbianceLoad, LoadEmptiesTheSetFirst)
{
    const std::vector<std::uint8_t> two = Block({{"a.wav"}, {"b.wav"}});
    std::vector<std::uint8_t> bytes = two;
    const std::vector<std::uint8_t> none = Block({});
    bytes.insert(bytes.end(), none.begin(), none.end());
    const std::uint32_t id = Open(bytes);
    CAmbianceSoundSet set;
    ASSERT_TRUE(set.Load(id));
    ASSERT_EQ(set.GetEntries().size(), 2u);
    EXPECT_TRUE(set.Load(id));
    EXPECT_TRUE(set.GetEntries().empty());
}

} // namespace
