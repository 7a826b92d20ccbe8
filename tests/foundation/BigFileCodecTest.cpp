/*
 * Tests the archive codec from both sides: whole buffers through EncodeBuffer and DecodeBuffer,
 * and streams through callbacks that hand blocks over. StreamBuilder writes packed streams bit by
 * bit, so decoding is checked without relying on the encoder. MemoryStream and a local sink stand
 * in for the file on the reading and writing side. A codec needs Create, then SetCallbacks, then
 * Open with 1 to read or 0 to write, and the error test pins down what a call out of that order
 * returns.
 */
#include "foundation/BigFileCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Hand-made streams: fields pushed most significant bit first into little-endian words.
class StreamBuilder {
public:
    // The stream begins with a signed size: positive before packed bits, negative before stored
    // bytes, so -5 announces five raw bytes.
    explicit StreamBuilder(std::int32_t sizeWord) { Word(std::uint32_t(sizeWord)); }
    // The first bit goes to the top of the word, and a field may run over into the next word.
    // Literal('a') on an empty word pushes 1 and 01100001, giving 0xB0800000, which is written as
    // the bytes 00 00 80 B0.
    StreamBuilder& Bits(std::uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_word |= ((value >> i) & 1u) << (31 - m_used);
            if (++m_used == 32)
                FlushWord();
        }
        return *this;
    }
    StreamBuilder& Literal(std::uint8_t byte) { return Bits(1, 1).Bits(byte, 8); }
    // Four bits hold length - 2, so lengths run from 2 to 17. The position is an absolute index
    // into the 1024-byte window, not a distance back. Position 0 would begin with the same eleven
    // zero bits as the end mark.
    StreamBuilder& Reference(std::uint32_t position, std::uint32_t length)
    {
        return Bits(0, 1).Bits(position, 10).Bits(length - 2, 4);
    }
    // The end mark is a reference flag with position 0. A partly filled word is flushed with zeros
    // in its unused low bits, so the stream length stays a multiple of 4.
    Bytes End()
    {
        Bits(0, 11);
        if (m_used > 0)
            FlushWord();
        return m_bytes;
    }
    // The bytes go straight behind the size word and bypass the bit buffer, as a stored stream
    // needs.
    Bytes Raw(const Bytes& tail)
    {
        m_bytes.insert(m_bytes.end(), tail.begin(), tail.end());
        return m_bytes;
    }

private:
    void Word(std::uint32_t w)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(std::uint8_t(w >> (8 * i)));
    }
    void FlushWord()
    {
        Word(m_word);
        m_word = 0;
        m_used = 0;
    }
    Bytes m_bytes;
    std::uint32_t m_word = 0;
    int m_used = 0;
};

// The size word alone fixes the size of the output, for stored streams as well as packed ones.
Bytes Decode(const Bytes& stream)
{
    Bytes out(GetPackedSize(stream));
    EXPECT_EQ(CBigFileCodec::DecodeBuffer(stream, out), std::int32_t(out.size()));
    return out;
}

// A codec over an in-memory stream that records the fetch sizes it is asked for.
struct MemoryStream {
    Bytes data;
    std::size_t at = 0;
    Bytes block = Bytes(16384);
    std::vector<std::uint32_t> fetches;

    // Near the end of the data the span is shorter than asked for, and then empty; that is how the
    // codec learns that input has run out. The block is reused, so a span holds its bytes until
    // the next call.
    static std::span<std::uint8_t> Next(std::uint32_t size, void* context)
    {
        auto* self = static_cast<MemoryStream*>(context);
        self->fetches.push_back(size);
        std::size_t n = std::min<std::size_t>(size, self->data.size() - self->at);
        std::memcpy(self->block.data(), self->data.data() + self->at, n);
        self->at += n;
        return std::span(self->block).first(n);
    }
    // The offset counts from the start of the stream. No data is fetched here; the next call to
    // Next reads from the new place.
    static std::span<std::uint8_t> Rewind(std::uint32_t offset, void* context)
    {
        auto* self = static_cast<MemoryStream*>(context);
        self->at = offset;
        return self->block;
    }
};

// The codec keeps the address of stream as its context, so an OpenCodec must stay where it was
// built. The codec is declared last and therefore destroyed first, while its stream still exists.
struct OpenCodec {
    MemoryStream stream;
    CBigFileCodec codec;
    explicit OpenCodec(Bytes data)
    {
        stream.data = std::move(data);
        EXPECT_EQ(codec.Create(CBigFileCodec::Version), 0);
        EXPECT_EQ(codec.SetCallbacks(&MemoryStream::Next, &MemoryStream::Rewind, 16384, &stream), 0);
    }
};

// Mixes repeated text, a noisy wave with values from 88 to 170, and runs of seven equal bytes, so
// that some parts pack well and others badly. The same seed gives the same bytes on each run; the
// last piece is cut to the asked size.
Bytes GameLike(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes out;
    const std::string text = "Le vieux phare se dresse au bout de la jetee. ";
    while (out.size() < size) {
        switch (random() % 3) {
        case 0:
            out.insert(out.end(), text.begin(), text.end());
            break;
        case 1:
            for (int i = 0; i < 300; ++i)
                out.push_back(std::uint8_t(128 + 40 * std::sin(i * 0.07) + random() % 3));
            break;
        default:
            for (int i = 0; i < 200; ++i)
                out.push_back(std::uint8_t((i / 7) * 3));
        }
    }
    out.resize(size);
    return out;
}

} // namespace

TEST(BigFileCodec, RoundTripsWholeBuffers)
{
    std::mt19937 random(7);
    auto randomBytes = [&](std::size_t n) {
        Bytes b(n);
        for (auto& x : b)
            x = std::uint8_t(random());
        return b;
    };
    auto periodic = [](std::size_t n, std::size_t period) {
        Bytes b(n);
        for (std::size_t i = 0; i < n; ++i)
            b[i] = std::uint8_t(i % period * 37);
        return b;
    };
    struct Case {
        const char* name;
        Bytes data;
    };
    // The sizes 16 and 17 lie on either side of a limit that the streaming writer also has, and
    // the periods 1000 and 1100 on either side of the 1024-byte window.
    const Case cases[] = {
        {"empty", {}},
        {"one", {0x41}},
        {"sixteen random", randomBytes(16)},
        {"seventeen random", randomBytes(17)},
        {"constant", Bytes(5000, 0xAA)},
        {"period 3", periodic(4000, 3)},
        {"period 1000 (near the window)", periodic(20000, 1000)},
        {"period 1100 (beyond the window)", periodic(20000, 1100)},
        {"random megabyte", randomBytes(1 << 20)},
        {"game-like megabyte", GameLike(1 << 20, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes packed = CBigFileCodec::EncodeBuffer(c.data);
        // Even empty data takes 8 bytes: the size word and one word holding the end mark.
        ASSERT_GE(packed.size(), 8u);
        EXPECT_EQ(GetPackedSize(packed), c.data.size());
        EXPECT_EQ(packed.size() % 4, 0u);
        EXPECT_EQ(Decode(packed), c.data);
    }
    // Repetitive data must actually shrink.
    EXPECT_LT(CBigFileCodec::EncodeBuffer(Bytes(5000, 0xAA)).size(), 1000u);
}

TEST(BigFileCodec, HandMadeStreamsDecode)
{
    // Positions 1020..1023 and 0..12: fill the window with 1023 literals first (written at
    // 1..1023), so 1020..1023 hold known bytes and 0 receives the 1024th output byte.
    StreamBuilder wrap(1023 + 1 + 17);
    Bytes expected;
    for (int i = 0; i < 1023; ++i) {
        wrap.Literal(std::uint8_t(i * 7));
        expected.push_back(std::uint8_t(i * 7));
    }
    wrap.Literal(0xEE);
    expected.push_back(0xEE);
    // The window index is now 1; copying 17 from 1020 reads 1020..1023, 0, 1, 2...; 1, 2...
    // are overwritten by this very copy, so the bytes come from the copy itself.
    Bytes window(1024);
    for (int i = 0; i < 1023; ++i)
        window[1 + i] = std::uint8_t(i * 7);
    window[0] = 0xEE;
    // 1024 bytes written from position 1 fill 1..1023 and then 0, so the next one goes to 1 again.
    std::uint32_t write = 1;
    // Steps 0 to 3 read 1020..1023 and step 4 reads 0. Steps 5 to 16 read positions 1..12, which
    // steps 0 to 11 have just rewritten, so a decoder that copied the block in one go would
    // produce the old literals instead.
    for (std::uint32_t k = 0, from = 1020; k < 17; ++k, from = (from + 1) % 1024) {
        std::uint8_t b = window[from];
        window[write] = b;
        write = (write + 1) % 1024;
        expected.push_back(b);
    }
    wrap.Reference(1020, 17);

    struct Case {
        const char* name;
        Bytes stream;
        Bytes expected;
    };
    // The first literal lands at position 1, not 0. After 'a' and 'b' the index is 3, and
    // Reference(1, 5) reads a, b and then its own output, giving "abababa".
    const Case cases[] = {
        {"stored, five bytes", StreamBuilder(-5).Raw({1, 2, 3, 4, 5}), {1, 2, 3, 4, 5}},
        {"literals", StreamBuilder(3).Literal('a').Literal('b').Literal('c').End(), {'a', 'b', 'c'}},
        {"one behind the index repeats the last byte",
         StreamBuilder(6).Literal('x').Reference(1, 5).End(),
         {'x', 'x', 'x', 'x', 'x', 'x'}},
        {"overlapping copy of two",
         StreamBuilder(7).Literal('a').Literal('b').Reference(1, 5).End(),
         {'a', 'b', 'a', 'b', 'a', 'b', 'a'}},
        {"copy across the window's end", wrap.End(), expected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.stream), c.expected);
    }
}

TEST(BigFileCodec, SplitReadsEqualOneRead)
{
    Bytes data = GameLike(200000, 11);
    Bytes packed = CBigFileCodec::EncodeBuffer(data);
    // The sizes are used in turn until the data is finished. They cover tiny reads, reads that
    // stop just before and after a 16384-byte block, and one read larger than several blocks.
    const std::vector<std::uint32_t> splits[] = {{1, 2, 3, 5, 8, 13}, {16383, 1, 16384, 7}, {70000}, {4, 4, 4}};
    for (const auto& split : splits) {
        OpenCodec c(packed);
        ASSERT_EQ(c.codec.Open(1), std::int32_t(data.size()));
        Bytes out;
        std::size_t k = 0;
        while (out.size() < data.size()) {
            // The last read is cut to what is left, since asking for more would go beyond the
            // data.
            std::uint32_t n =
                std::min<std::uint32_t>(split[k++ % split.size()], std::uint32_t(data.size() - out.size()));
            Bytes part(n);
            ASSERT_EQ(c.codec.Read(part.data(), n), 0);
            out.insert(out.end(), part.begin(), part.end());
            EXPECT_EQ(c.codec.Tell(), std::int32_t(out.size()));
        }
        EXPECT_EQ(out, data);
    }
}

// The fetch list includes those made by Open. A 10-byte read must stay with fetches of at most 12
// bytes, while a read of two whole blocks must go over to full 16384-byte ones.
TEST(BigFileCodec, SmallReadsFetchSmallBlocks)
{
    OpenCodec c(CBigFileCodec::EncodeBuffer(GameLike(100000, 5)));
    ASSERT_GT(c.codec.Open(1), 0);
    Bytes part(16384 * 2);
    ASSERT_EQ(c.codec.Read(part.data(), 10), 0);
    ASSERT_GE(c.stream.fetches.size(), 2u);
    EXPECT_EQ(c.stream.fetches[0], 8u);
    for (std::uint32_t size : c.stream.fetches)
        EXPECT_LE(size, 12u);
    // Cleared so that entry 0 is the first fetch of the large read.
    c.stream.fetches.clear();
    ASSERT_EQ(c.codec.Read(part.data(), 16384 * 2), 0);
    ASSERT_FALSE(c.stream.fetches.empty());
    EXPECT_EQ(c.stream.fetches[0], 16384u);
}

TEST(BigFileCodec, SeeksForwardBackwardAndFromTheEnd)
{
    Bytes data = GameLike(50000, 9);
    // The same moves run on a packed stream and on a stored one, whose size word is -50000.
    for (const Bytes& stream :
         {CBigFileCodec::EncodeBuffer(data), StreamBuilder(-std::int32_t(data.size())).Raw(data)}) {
        OpenCodec c(stream);
        ASSERT_EQ(c.codec.Open(1), std::int32_t(data.size()));
        Bytes part(100);
        ASSERT_EQ(c.codec.Seek(30000, 0), 30000);
        ASSERT_EQ(c.codec.Read(part.data(), 100), 0);
        EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin() + 30000));
        ASSERT_EQ(c.codec.Seek(0, 0), 0);
        ASSERT_EQ(c.codec.Read(part.data(), 100), 0);
        EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin()));
        // The position was 100 after the read, so 50 back from there gives 50.
        EXPECT_EQ(c.codec.Seek(-50, 1), 50);
        // From the end the offset counts backwards: 100 gives 49900. Further down, the unknown
        // origin 9 leaves the position as it was, at 50000.
        EXPECT_EQ(c.codec.Seek(100, 2), std::int32_t(data.size() - 100));
        ASSERT_EQ(c.codec.Read(part.data(), 100), 0);
        EXPECT_TRUE(std::equal(part.begin(), part.end(), data.end() - 100));
        EXPECT_EQ(c.codec.Seek(0, 2), std::int32_t(data.size()));
        EXPECT_EQ(c.codec.Seek(5, 9), std::int32_t(data.size()));
    }
}

TEST(BigFileCodec, StreamingWriterMatchesTheFormat)
{
    struct Case {
        const char* name;
        Bytes data;
        std::uint32_t chunk;
        bool stored;
    };
    // A total of 16 bytes still ends up stored even when written in four pieces, so the choice
    // does not rest on the size of a single write.
    const Case cases[] = {
        {"first write below 17 bytes is stored", {1, 2, 3, 4, 5}, 5, true},
        {"sixteen in pieces is stored", Bytes(16, 9), 4, true},
        {"large in pieces is packed", GameLike(100000, 2), 1000, false},
        {"large in odd pieces is packed", GameLike(40000, 4), 17, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBigFileCodec codec;
        codec.Create(CBigFileCodec::Version);
        // The writer's sink: the test stream appends what each block callback hands over.
        struct Sink {
            Bytes out;
            std::size_t at = 0;
            Bytes block = Bytes(16384);
            // The codec has filled the block before this call, and size bytes of it go to the
            // current place. The output grows only when a block reaches past its end, so one
            // written after Rewind replaces earlier bytes, such as the size word, and keeps what
            // follows.
            static std::span<std::uint8_t> Next(std::uint32_t size, void* context)
            {
                auto* self = static_cast<Sink*>(context);
                if (self->out.size() < self->at + size)
                    self->out.resize(self->at + size);
                std::copy_n(self->block.begin(), size, self->out.begin() + std::ptrdiff_t(self->at));
                self->at += size;
                return self->block;
            }
            static std::span<std::uint8_t> Rewind(std::uint32_t offset, void* context)
            {
                static_cast<Sink*>(context)->at = offset;
                return static_cast<Sink*>(context)->block;
            }
        } out;
        codec.SetCallbacks(&Sink::Next, &Sink::Rewind, 16384, &out);
        ASSERT_EQ(codec.Open(0), 0);
        for (std::size_t at = 0; at < c.data.size(); at += c.chunk) {
            std::uint32_t n = std::uint32_t(std::min<std::size_t>(c.chunk, c.data.size() - at));
            ASSERT_GE(codec.Write(c.data.data() + at, n), 0);
        }
        std::int32_t closed = codec.Close();
        ASSERT_GE(closed, 0);
        std::int32_t sizeWord = 0;
        std::memcpy(&sizeWord, out.out.data(), 4);
        // Close counts differently for the two forms: 5 stored bytes give 5, without the size
        // word, while a packed stream gives its full length, size word included.
        if (c.stored) {
            EXPECT_EQ(sizeWord, -std::int32_t(c.data.size()));
            EXPECT_EQ(closed, std::int32_t(c.data.size()));
        } else {
            EXPECT_EQ(sizeWord, std::int32_t(c.data.size()));
            EXPECT_EQ(closed, std::int32_t(out.out.size()));
        }
        EXPECT_EQ(Decode(out.out), c.data);
    }
}

TEST(BigFileCodec, ErrorCodes)
{
    CBigFileCodec codec;
    EXPECT_EQ(codec.Create(10001), -1);
    EXPECT_EQ(codec.Create(CBigFileCodec::Version), 0);
    // A block size of 16 is refused with -7, and the callbacks are not taken over, so Open then
    // reports -3. Calls on a codec that is not open give -6.
    EXPECT_EQ(codec.SetCallbacks(&MemoryStream::Next, &MemoryStream::Rewind, 16, nullptr), -7);
    EXPECT_EQ(codec.Open(1), -3);
    EXPECT_EQ(codec.Tell(), -6);
    Bytes buffer(4);
    EXPECT_EQ(codec.Read(buffer.data(), 4), -6);

    // Open for writing, the codec refuses a second Open with -6, and Read and Seek with -4.
    OpenCodec writing(Bytes{});
    ASSERT_EQ(writing.codec.Open(0), 0);
    EXPECT_EQ(writing.codec.Open(0), -6);
    EXPECT_EQ(writing.codec.Read(buffer.data(), 4), -4);
    EXPECT_EQ(writing.codec.Seek(0, 0), -4);

    // The reverse case: Write on a codec open for reading gives -5, and a second Close finds
    // nothing open.
    OpenCodec reading(StreamBuilder(3).Literal(1).Literal(2).Literal(3).End());
    ASSERT_EQ(reading.codec.Open(1), 3);
    EXPECT_EQ(reading.codec.Write(buffer.data(), 4), -5);
    EXPECT_EQ(reading.codec.Close(), 0);
    EXPECT_EQ(reading.codec.Close(), -6);

    // Two bytes cannot fill the four-byte size word, so Open itself fails with -8.
    OpenCodec empty(Bytes{1, 2});
    EXPECT_EQ(empty.codec.Open(1), -8);
}

TEST(BigFileCodec, DamagedStreamsFailCleanly)
{
    Bytes data = GameLike(30000, 8);
    Bytes packed = CBigFileCodec::EncodeBuffer(data);
    struct Case {
        const char* name;
        Bytes stream;
        std::int32_t readResult; // what one Read of the whole size gives
    };
    Bytes truncated(packed.begin(), packed.begin() + packed.size() / 2);
    // 4003 is 4 * 1000 + 3, so the last word lacks one byte.
    Bytes oddCut(packed.begin(), packed.begin() + 4003);
    // Read tells three outcomes apart: 0 when the full size was delivered, 8 when the end mark
    // came too early, and -8 when the input ran out.
    const Case cases[] = {
        {"cut in the middle", truncated, -8},
        {"cut inside a word", oddCut, -8},
        {"end marker before the size", StreamBuilder(10).Literal(1).Literal(2).End(), 8},
        {"reference to unwritten positions", StreamBuilder(20).Reference(500, 17).Reference(900, 3).End(), 0},
        {"stored stream cut short", StreamBuilder(-100).Raw(Bytes(10, 1)), -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenCodec codec(c.stream);
        // The size word is intact in each case, so Open succeeds and the damage shows only in
        // Read.
        std::int32_t size = codec.codec.Open(1);
        ASSERT_GE(size, 0);
        Bytes out(size);
        EXPECT_EQ(codec.codec.Read(out.data(), std::uint32_t(size)), c.readResult);
    }
    // Positions never written read as zeros.
    Bytes zeros(20);
    // The two references deliver 17 + 3 = 20 bytes, just what the size word promises, so the call
    // counts as a success.
    EXPECT_EQ(CBigFileCodec::DecodeBuffer(StreamBuilder(20).Reference(500, 17).Reference(900, 3).End(), zeros), 20);
    EXPECT_EQ(zeros, Bytes(20, 0));
    // Here the stream is whole but the output holds 3 bytes where 30000 are needed, which also
    // gives -8.
    Bytes small(3);
    EXPECT_EQ(CBigFileCodec::DecodeBuffer(packed, small), -8);
}
