/*
 * Checks reading and writing of little-endian fields over byte buffers. The reader walks a
 * borrowed span and keeps a sticky failure flag: a read that does not fit yields zero or an empty
 * result, leaves the position alone and makes later reads fail too. The last test sends a writer's
 * output through a reader, so the two must agree on widths and byte order.
 */
#include "base/ByteReader.h"
#include "base/ByteWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Each byte is its index plus one, so a value shows which bytes were read. Nine bytes leave one to
// spare after the widest field, the 8-byte U64.
const std::vector<std::uint8_t> Bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};

// One read of a field at the start of a span of the given length.
struct Case {
    const char* name;
    std::size_t length;
    std::uint64_t (*read)(ByteReader&);
    std::uint64_t value; // expected when the field fits
    std::size_t size;    // bytes the field takes
};

TEST(ByteReaderTest, FieldsReadLittleEndianAndFailWithoutReadingPastTheSpan)
{
    // The signed reads pass through the unsigned type of their own width, so that widening to 64
    // bits cannot sign-extend them.
    const Case cases[] = {
        {"U8", 1, [](ByteReader& r) { return std::uint64_t(r.U8()); }, 0x01, 1},
        {"U16", 2, [](ByteReader& r) { return std::uint64_t(r.U16()); }, 0x0201, 2},
        {"U32", 4, [](ByteReader& r) { return std::uint64_t(r.U32()); }, 0x04030201, 4},
        {"U64", 8, [](ByteReader& r) { return r.U64(); }, 0x0807060504030201, 8},
        {"I16", 2, [](ByteReader& r) { return std::uint64_t(std::uint16_t(r.I16())); }, 0x0201, 2},
        {"I32", 4, [](ByteReader& r) { return std::uint64_t(std::uint32_t(r.I32())); }, 0x04030201, 4},
    };
    for (const Case& c : cases) {
        // Short (one byte missing), exact, and overlong (one byte to spare).
        for (std::size_t length : {c.length - 1, c.length, c.length + 1}) {
            // For U8 the short length is 0, so this row also covers an empty span.
            ByteReader reader{std::span(Bytes).first(length)};
            const std::uint64_t got = c.read(reader);
            const bool fits = length >= c.size;
            EXPECT_EQ(reader.Failed(), !fits) << c.name << " over " << length;
            EXPECT_EQ(got, fits ? c.value : 0) << c.name << " over " << length;
            // A field that does not fit consumes nothing, not even the bytes that are there.
            EXPECT_EQ(reader.Position(), fits ? c.size : 0) << c.name << " over " << length;
            EXPECT_EQ(reader.Left(), fits ? length - c.size : length) << c.name << " over " << length;
        }
    }
}

TEST(ByteReaderTest, SignedAndFloatFieldsKeepTheirBits)
{
    // FE FF FF FF is 0xFFFFFFFE, or -2; 00 00 C0 3F is 0x3FC00000, or 1.5f; 80 FF is 0xFF80, or
    // -128.
    const std::vector<std::uint8_t> bytes = {0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F, 0x80, 0xFF};
    ByteReader reader(bytes);
    EXPECT_EQ(reader.I32(), -2);
    EXPECT_EQ(reader.F32(), 1.5f);
    EXPECT_EQ(reader.I16(), std::int16_t(-128));
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(reader.Left(), 0u);
}

TEST(ByteReaderTest, AFailureStaysSetAndLaterReadsReadNothing)
{
    ByteReader reader{std::span(Bytes).first(5)};
    EXPECT_EQ(reader.U32(), 0x04030201u);
    EXPECT_EQ(reader.U16(), 0u); // one byte left: too short
    EXPECT_TRUE(reader.Failed());
    // The byte that is left is still not handed out once the reader has failed.
    EXPECT_EQ(reader.U8(), 0u);
    EXPECT_TRUE(reader.Bytes(1).empty());
    // Skipping nothing would always fit, so the refusal comes from the earlier failure alone.
    EXPECT_FALSE(reader.Skip(0));
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(reader.Position(), 4u);
}

TEST(ByteReaderTest, CountsLargerThanWhatIsLeftFailBeforeAnythingIsHandedOut)
{
    // Six bytes are left after the skip. The two huge counts wrap when added to position 3: the
    // maximum gives 2 and the maximum minus 2 gives 0, so a check of position plus count against
    // the size would let them through.
    const std::size_t counts[] = {10, 100, std::numeric_limits<std::size_t>::max(),
                                  std::numeric_limits<std::size_t>::max() - 2};
    for (std::size_t count : counts) {
        ByteReader reader(Bytes);
        reader.Skip(3);
        EXPECT_TRUE(reader.Bytes(count).empty()) << count;
        EXPECT_TRUE(reader.Failed()) << count;
        ByteReader text(Bytes);
        text.Skip(3);
        EXPECT_EQ(text.Text(count), "") << count;
        EXPECT_TRUE(text.Failed()) << count;
        ByteReader skip(Bytes);
        skip.Skip(3);
        EXPECT_FALSE(skip.Skip(count)) << count;
        EXPECT_EQ(skip.Position(), 3u) << count;
        // The counts all exceed these four bytes, so the size must be checked before the first
        // byte is copied; the fill pattern shows that nothing was written.
        std::uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        ByteReader copy(Bytes);
        copy.Skip(3);
        EXPECT_FALSE(copy.Copy(out, count)) << count;
        EXPECT_EQ(out[0], 0xAA) << count;
    }
}

TEST(ByteReaderTest, BytesTextAndSeekStayInsideTheSpan)
{
    ByteReader reader(Bytes);
    EXPECT_EQ(reader.Text(3), std::string("\x01\x02\x03"));
    std::span<const std::uint8_t> run = reader.Bytes(6);
    ASSERT_EQ(run.size(), 6u);
    // The run is a view into the source buffer, so it is valid only as long as that buffer is.
    EXPECT_EQ(run.data(), Bytes.data() + 3);
    EXPECT_EQ(reader.Left(), 0u);
    EXPECT_TRUE(reader.Bytes(0).empty());
    EXPECT_FALSE(reader.Failed());

    EXPECT_TRUE(reader.Seek(Bytes.size())); // the end itself is a place to be
    // Seeking backwards is allowed; bytes 7 and 8 are 08 09, which read as 0x0908.
    EXPECT_TRUE(reader.Seek(7));
    EXPECT_EQ(reader.U16(), 0x0908u);
    EXPECT_FALSE(reader.Seek(Bytes.size() + 1));
    EXPECT_TRUE(reader.Failed());
}

TEST(ByteReaderTest, AnEmptyReaderFailsOnTheFirstField)
{
    ByteReader reader;
    EXPECT_EQ(reader.Left(), 0u);
    EXPECT_EQ(reader.U8(), 0u);
    EXPECT_TRUE(reader.Failed());
}

TEST(ByteWriterTest, WritesWhatTheReaderReadsBackAndPatchesSizesWithinWhatWasWritten)
{
    std::vector<std::uint8_t> out;
    ByteWriter writer(out);
    writer.U32(0); // placeholder for the size of what follows
    writer.U8(0x7F);
    writer.U16(0xBEEF);
    writer.I32(-5);
    writer.F32(-0.25f);
    writer.Text("ab");
    writer.Zeros(2);
    // The position is 19 after the last write, so the placeholder becomes 15, the size without the
    // 4-byte field itself.
    EXPECT_TRUE(writer.PatchU32(0, std::uint32_t(writer.Position() - 4)));
    // Position 16 has only three bytes behind it, one too few for a U32. A patch never extends the
    // buffer.
    EXPECT_FALSE(writer.PatchU32(writer.Position() - 3, 1)); // would run past the end
    EXPECT_FALSE(writer.PatchU16(writer.Position() + 1, 1));
    ASSERT_EQ(out.size(), 4u + 1 + 2 + 4 + 4 + 2 + 2);

    ByteReader reader(out);
    EXPECT_EQ(reader.U32(), out.size() - 4);
    EXPECT_EQ(reader.U8(), 0x7F);
    EXPECT_EQ(reader.U16(), 0xBEEF);
    EXPECT_EQ(reader.I32(), -5);
    EXPECT_EQ(reader.F32(), -0.25f);
    EXPECT_EQ(reader.Text(2), "ab");
    // The two zero bytes are read back as one U16.
    EXPECT_EQ(reader.U16(), 0u);
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(reader.Left(), 0u);
}

} // namespace
