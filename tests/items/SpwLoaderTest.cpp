/*
 * Writes a sprite record to bytes, hands them to the loader and checks the block that comes back.
 * One test compares each part of a sound record with what was written. The other cuts the bytes
 * short or overwrites a count in them, and expects a refusal, a null block and an error in the
 * log. The offsets of those counts are worked out from the strings of the sample record, so a
 * change to its texts moves them.
 */
#include "items/SpwItem.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "levelpack/SpwRecordWriter.h"

#include "core/ItemFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

LevelPack::SpwRecord Guard()
{
    LevelPack::SpwRecord sprite{"Guard", "Spw\\GUARD1.spw", true, 2, {}, "idle"};
    LevelPack::SpwAnimEntry idle;
    idle.name = "idle";
    idle.isDefault = true;
    idle.hasLoop = true;
    // The order is first and last start frame, first and last loop frame, loop count, then first
    // and last end frame.
    idle.frames = {0, 0, 0, -1, -1, 0, 0};
    idle.notifyLoop = true;
    idle.sounds = {1, 2, 3, 4.0f, 5.0f, -1, {"step", "cough"}};
    idle.tics = {{"yawn", 30, 5000}, {"scratch", 100, 0}};
    LevelPack::SpwAnimEntry yawn;
    yawn.name = "yawn";
    yawn.hasStart = true;
    yawn.hasEnd = true;
    yawn.frames = {10, 14, 0, 0, 0, 15, 19};
    yawn.notifyEnd = true;
    sprite.anims = {idle, yawn};
    return sprite;
}

// The cut is taken off the end of the record. It must not exceed the record's size, as the
// subtraction is unsigned.
std::vector<std::uint8_t> Body(const LevelPack::SpwRecord& sprite, std::size_t cut = 0)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    LevelPack::WriteSpwRecordBody(out, sprite);
    bytes.resize(bytes.size() - cut);
    return bytes;
}

// The bytes of the record with the u32 at offset replaced by value.
std::vector<std::uint8_t> Lying(std::vector<std::uint8_t> bytes, std::size_t offset, std::uint32_t value)
{
    // The lowest byte goes first. The vector is a copy, so the caller's record stays whole for the
    // next case.
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = std::uint8_t(value >> (8 * i));
    return bytes;
}

class SpwLoaderTest : public testing::Test, public ItemFolder {
public:
    bool Load(const std::vector<std::uint8_t>& record, void*& block)
    {
        ByteReader file(record);
        // A value that is neither null nor a real block, so a null found after a refusal must have
        // been written by the loader.
        block = reinterpret_cast<void*>(1);
        return CSpwItem::Loader(file, &block);
    }
};

} // namespace

TEST_F(SpwLoaderTest, ReadsTheWholeRecord)
{
    void* block = nullptr;
    ASSERT_TRUE(Load(Body(Guard()), block));
    auto* params = static_cast<SpwItemParams*>(block);
    EXPECT_EQ(params->name, "Guard");
    EXPECT_EQ(params->file, "Spw\\GUARD1.spw");
    EXPECT_TRUE(params->interactive);
    EXPECT_EQ(params->cursorKind, 2u);
    EXPECT_EQ(params->defaultName, "idle");
    ASSERT_EQ(params->anims.size(), 2u);
    const SpwAnimRecord& idle = params->anims.at("idle");
    EXPECT_TRUE(idle.isDefault && idle.hasLoop && !idle.hasStart && !idle.hasEnd);
    EXPECT_EQ(idle.loopLast, -1);
    EXPECT_EQ(idle.loopCount, -1);
    EXPECT_TRUE(idle.notifyLoop && !idle.notifyEnd);
    EXPECT_TRUE(idle.sounds->IsRestartedOnPlay());
    EXPECT_EQ(idle.sounds->GetNames(), (std::map<std::string, std::uint32_t>{{"cough", 0}, {"step", 0}}));
    const SpwAnimRecord& yawn = params->anims.at("yawn");
    EXPECT_EQ(yawn.startFirst, 10);
    EXPECT_EQ(yawn.endLast, 19);
    EXPECT_EQ(yawn.mode, 0);
    EXPECT_FALSE(yawn.sounds->IsRestartedOnPlay());
    // The tics are written under their animation but come back in one list for the sprite, each
    // with the name of the animation it belongs to.
    ASSERT_EQ(params->tics.size(), 2u);
    EXPECT_EQ(params->tics[0].tic, "yawn");
    EXPECT_EQ(params->tics[0].anim, "idle");
    EXPECT_EQ(params->tics[0].probability, 30u);
    EXPECT_EQ(params->tics[0].interval, 5000u);
    EXPECT_EQ(params->tics[1].lastStart, 0xFFFFFFFFu);
    // After a successful load the block belongs to the caller, who gives it back through the
    // class's own deleter.
    CSpwItem::Deleter(block, nullptr);
}

TEST_F(SpwLoaderTest, RefusesTruncatedAndLyingRecords)
{
    // Each text takes four bytes of length and then its characters. That puts the animation count
    // at 27, the sound-name count at 27 + 76 = 103 and the tic count at 103 + 21 = 124.
    const std::vector<std::uint8_t> good = Body(Guard());
    // Offsets: name (4 + 5), file (4 + 14), then the animation count.
    const std::size_t animCountAt = 4 + 5 + 4 + 14;
    // The first entry: name (4 + 4), 4 flags, 7 frames, 3 flags, six values, then the name count.
    const std::size_t soundCountAt = animCountAt + 9 + 8 + 4 + 28 + 3 + 24;
    // Two names of 4 + 4 and 4 + 5 bytes follow, then the tic count.
    const std::size_t ticCountAt = soundCountAt + 4 + 8 + 9;
    std::vector<std::uint8_t> longName;
    ByteWriter longOut(longName);
    longOut.I32(65536);
    longOut.Text(std::string(65536, 'x'));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> record;
    };
    // A false count must be refused whatever its size. Names of at least four bytes each,
    // 0x40000000 of them, come to 2^32 bytes, which is 0 in 32 bits. A count of 3 is small, but
    // the third entry would take the default name as its own and then run into the end of the
    // record.
    const Case cases[] = {
        {"without its default name", Body(Guard(), 4 + 4)},
        {"cut in its last tic", Body(Guard(), 4 + 4 + 40)},
        {"cut after the head", std::vector<std::uint8_t>(good.begin(), good.begin() + animCountAt + 9)},
        {"a name of 65,536 bytes", longName},
        {"an animation count beyond the file", Lying(good, animCountAt, 0x10000000)},
        {"a sound-name count beyond the file", Lying(good, soundCountAt, 0x40000000)},
        {"a tic count beyond the file", Lying(good, ticCountAt, 0x20000000)},
        {"one animation too many", Lying(good, animCountAt, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* block = nullptr;
        EXPECT_FALSE(Load(c.record, block));
        EXPECT_EQ(block, nullptr);
        EXPECT_NE(TakeLog().find("Erreur( CSpwItem \\ Loader ) : Erreur allocation stucture loader  !\n"),
                  std::string::npos);
    }
    // The offsets above point at the counts they name.
    EXPECT_EQ(Lying(good, ticCountAt, 2), good);
    // The sample has two animations, and its first one has two sound names and two tics. Writing a
    // 2 therefore changes nothing if the offset is right.
    EXPECT_EQ(Lying(good, soundCountAt, 2), good);
    EXPECT_EQ(Lying(good, animCountAt, 2), good);
}
