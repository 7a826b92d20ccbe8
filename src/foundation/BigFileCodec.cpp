/*
 * Packs and unpacks byte streams with an LZSS-style coder: a flag bit tells a literal from a
 * reference into a ring window, and while packing a binary tree of window positions finds the
 * matches. A stream begins with a size word whose sign tells packed data from stored data. Input
 * and output pass through two caller-supplied callbacks, one exchanging blocks and one rewinding.
 * Create and SetCallbacks come before Open, then Read and Seek or Write, then Close, which after
 * writing goes back to fill in the size word. Both directions share the window, bit and block
 * fields but use them differently. The whole-buffer functions run the same codec over memory.
 */
#include "foundation/BigFileCodec.h"

#include "base/ByteReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr std::uint32_t WindowMask = CBigFileCodec::WindowSize - 1;
// This node lies one past the last window position, so the tree array holds WindowSize + 1 nodes.
// Its second link stays 0, which lets InsertNode and DeleteNode relink the root with the same code
// as any other child.
constexpr std::uint32_t TreeRoot = CBigFileCodec::WindowSize; // its first child is the root
constexpr std::uint32_t MinBlockSize = 17;
constexpr std::uint32_t LiteralBits = 9;
constexpr std::uint32_t EndBits = 11;
// A reference is a 0 flag, ten position bits and four length bits, so window positions must stay
// below 1024 and lengths run from 2 to 17. A literal is a 1 flag and its byte. The end marker is
// the first eleven bits of a reference, all zero.
constexpr std::uint32_t ReferenceBits = 15;

std::uint32_t LoadWord(const std::uint8_t* p) { return ByteReader(p, 4).U32(); }

// Puts the low byte first whatever the host's byte order; LoadWord has to read the same order
// back.
void StoreWord(std::uint8_t* p, std::uint32_t value)
{
    p[0] = std::uint8_t(value);
    p[1] = std::uint8_t(value >> 8);
    p[2] = std::uint8_t(value >> 16);
    p[3] = std::uint8_t(value >> 24);
}

// The whole-buffer operations stream through these two: a source read block by block and
// a growing destination written block by block.
struct MemorySource {
    std::span<const std::uint8_t> data;
    std::size_t at = 0;
    std::vector<std::uint8_t> block;

    // The callback hands out mutable bytes while the source is const, so each piece is copied into
    // block. Once the source is used up the span is empty, which Fetch takes as the end of input.
    static std::span<std::uint8_t> Next(std::uint32_t size, void* context)
    {
        auto* self = static_cast<MemorySource*>(context);
        std::size_t count = std::min<std::size_t>(size, self->data.size() - self->at);
        self->block.assign(self->data.begin() + self->at, self->data.begin() + self->at + count);
        self->at += count;
        return self->block;
    }
    static std::span<std::uint8_t> Rewind(std::uint32_t offset, void* context)
    {
        auto* self = static_cast<MemorySource*>(context);
        self->at = std::min<std::size_t>(offset, self->data.size());
        return {};
    }
};

struct MemorySink {
    std::vector<std::uint8_t> data;
    std::size_t at = 0;
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(16384);

    static std::span<std::uint8_t> Next(std::uint32_t size, void* context)
    {
        auto* self = static_cast<MemorySink*>(context);
        // The data only grows here. After a rewind, the four bytes of the size word overwrite the
        // start and leave the rest of the stream in place.
        if (self->data.size() < self->at + size)
            self->data.resize(self->at + size);
        std::copy_n(self->block.begin(), size, self->data.begin() + self->at);
        self->at += size;
        return self->block;
    }
    static std::span<std::uint8_t> Rewind(std::uint32_t offset, void* context)
    {
        auto* self = static_cast<MemorySink*>(context);
        self->at = offset;
        return self->block;
    }
};

} // namespace

CBigFileCodec::CBigFileCodec() = default;

CBigFileCodec::~CBigFileCodec() { Free(); }

// Must succeed before Open, which clears the window and, for writing, the tree. The nothrow
// allocations turn a lack of memory into an error code, and Free then drops whichever of the two
// was obtained.
std::int32_t CBigFileCodec::Create(std::int32_t version)
{
    if (version != Version)
        return -1;
    m_window.reset(new (std::nothrow) std::uint8_t[WindowSize]());
    m_tree.reset(new (std::nothrow) Node[WindowSize + 1]());
    if (!m_window || !m_tree) {
        Free();
        return OutOfMemory;
    }
    return 0;
}

void CBigFileCodec::Free()
{
    m_tree.reset();
    m_window.reset();
}

// A block size that is too small is refused before any field changes. The context is passed back
// with each callback; the rewind callback is needed only for seeking backwards and for closing a
// written stream.
std::int32_t CBigFileCodec::SetCallbacks(BlockCallback block, RewindCallback rewind, std::uint32_t blockSize,
                                         void* context)
{
    if (blockSize < MinBlockSize)
        return -7;
    m_blockCallback = block;
    m_rewindCallback = rewind;
    m_blockSize = blockSize;
    m_context = context;
    return 0;
}

std::int32_t CBigFileCodec::Open(std::int32_t openMode)
{
    if (m_open)
        return -6;
    if (!m_blockCallback)
        return -3;
    if (openMode == 1)
        return OpenRead();
    if (openMode != 0)
        return 0;
    m_open = true;
    m_mode = WritePacked;
    // Coding starts at position 1 because a reference to position 0 would read as the end marker.
    // The decoder starts there too, so both windows number the bytes alike.
    m_windowIndex = 1;
    m_bits = 0;
    // While writing, this counts the free bits of the current word; while reading, it counts the
    // bits still to be decoded.
    m_bitCount = 32;
    m_produced = 0;
    m_matchLength = 0;
    m_matchPosition = 0;
    m_lookahead = 0;
    m_insertCountdown = 0;
    m_position = 0;
    // With no block at hand, the first PutWord or PutByte goes through FlushBlock, which fetches
    // one and reserves the size word.
    m_block = {};
    m_blockUsed = 0;
    std::fill_n(m_window.get(), WindowSize, 0);
    std::fill_n(m_tree.get(), WindowSize + 1, Node{});
    return 0;
}

// Also used by Seek to start again from the beginning, so it resets the whole decoding state. It
// returns the decoded size, or -8 when the size word cannot be read.
std::int32_t CBigFileCodec::OpenRead()
{
    std::span<std::uint8_t> first = m_blockCallback(8, m_context);
    if (first.size() < 4)
        return -8;
    m_open = true;
    // A negative word marks stored data and its magnitude is the length: 0xFFFFFFF6 is -10, so ten
    // stored bytes follow. Bytes fetched after the word stay in the block for the first read.
    std::int32_t sizeWord = std::int32_t(LoadWord(first.data()));
    m_mode = sizeWord >= 0 ? ReadPacked : ReadStored;
    m_totalSize = sizeWord >= 0 ? std::uint32_t(sizeWord) : 0u - std::uint32_t(sizeWord);
    m_block = first;
    m_blockUsed = 4;
    m_bits = 0;
    m_bitCount = 0;
    m_windowIndex = 1;
    m_pendingCount = 0;
    m_pendingPosition = 0;
    m_ended = false;
    m_position = 0;
    // Damaged streams may copy from positions never written: make that deterministic.
    std::fill_n(m_window.get(), WindowSize, 0);
    return std::int32_t(m_totalSize);
}

// ---------------------------------------------------------------------------------------
// Reading

std::int32_t CBigFileCodec::Read(void* buffer, std::uint32_t count)
{
    if (!m_open)
        return -6;
    if (m_mode == WritePacked || m_mode == WriteStored)
        return -4;
    if (!m_blockCallback)
        return -3;
    // The request is cut at the stream's end, and the cut part is added back to the result, which
    // counts bytes not delivered. With 10 bytes in all, a read of 5 at position 8 delivers 2 and
    // returns 3.
    std::uint32_t deliverable = std::min(count, m_totalSize - m_position);
    std::int32_t left = Deliver(static_cast<std::uint8_t*>(buffer), deliverable);
    if (left < 0)
        return left;
    return left + std::int32_t(count - deliverable);
}

std::int32_t CBigFileCodec::Seek(std::int32_t offset, std::int32_t origin)
{
    if (!m_open)
        return -6;
    if (m_mode == WritePacked || m_mode == WriteStored)
        return -4;
    std::int64_t distance = 0;
    switch (origin) {
    case 0:
        distance = std::int64_t(offset) - m_position;
        break;
    case 1:
        distance = offset;
        break;
    case 2:
        // From the end, the offset counts backwards: in a stream of 100 bytes, offset 10 leads to
        // position 90.
        distance = std::int64_t(m_totalSize) - offset - m_position;
        break;
    default:
        return std::int32_t(m_position);
    }
    if (!m_blockCallback)
        return -3;
    if (distance < 0) {
        if (!m_rewindCallback)
            return -3;
        // The window cannot be run backwards, so a backward seek rewinds the source, reopens the
        // stream and decodes again up to the target. Its cost grows with the target position, and
        // a target before the start becomes 0.
        std::int64_t target = std::max<std::int64_t>(0, m_position + distance);
        m_rewindCallback(0, m_context);
        // Cleared first so that the codec stays closed if reopening fails.
        m_open = false;
        std::int32_t opened = OpenRead();
        if (opened < 0)
            return opened;
        distance = target;
    }
    // A null destination makes Deliver decode and drop the bytes, which keeps the window right for
    // what follows. Targets past the end stop at the end.
    std::uint32_t skip = std::uint32_t(std::min<std::int64_t>(distance, m_totalSize - m_position));
    std::int32_t left = Deliver(nullptr, skip);
    if (left < 0)
        return left;
    return std::int32_t(m_position);
}

std::int32_t CBigFileCodec::Tell() const
{
    if (!m_open)
        return -6;
    return std::int32_t(m_position);
}

// Small requests fetch the request rounded to words plus one word, large ones whole blocks.
// Packed streams are fetched in whole words so that no bit ever straddles two fetches.
bool CBigFileCodec::Fetch(std::uint32_t outstanding)
{
    // A request for 5 bytes fetches 8, one for 8 bytes fetches 12, and neither goes beyond the
    // block size.
    std::uint32_t size = outstanding >= m_blockSize ? m_blockSize : (outstanding & ~3u) + 4;
    size = std::min(size, m_blockSize);
    if (m_mode == ReadPacked)
        size = std::max(4u, size & ~3u);
    std::span<std::uint8_t> block = m_blockCallback(size, m_context);
    if (block.empty())
        return false;
    // Replaces the old block entirely. Deliver calls this only when a stored block is used up or a
    // packed one has less than a word left.
    m_block = block.first(std::min<std::size_t>(block.size(), size));
    m_blockUsed = 0;
    return true;
}

// Delivers count bytes to out (or skips them when out is null); returns the bytes not
// delivered, or -8 when the stream runs out of fetchable bytes.
std::int32_t CBigFileCodec::Deliver(std::uint8_t* out, std::uint32_t count)
{
    while (count > 0) {
        if (m_mode == ReadStored) {
            if (m_blockUsed == m_block.size() && !Fetch(count))
                return -8;
            std::uint32_t take = std::min<std::uint32_t>(count, std::uint32_t(m_block.size() - m_blockUsed));
            if (out) {
                std::memcpy(out, m_block.data() + m_blockUsed, take);
                out += take;
            }
            m_blockUsed += take;
            m_position += take;
            count -= take;
            continue;
        }
        DecodeStop stop = Decode(out, count);
        // The end marker can come before the request is met; the remaining count then goes back to
        // the caller instead of an error.
        if (stop == DecodeStop::EndMarker)
            break;
        if (stop == DecodeStop::NeedInput && !Fetch(count))
            return -8;
    }
    return std::int32_t(count);
}

// Decodes symbols until the request is met, the fetched words run out before a whole symbol,
// or the end marker. A reference cut short by the request is finished by the next call.
CBigFileCodec::DecodeStop CBigFileCodec::Decode(std::uint8_t*& out, std::uint32_t& count)
{
    return out ? DecodeSymbols<true>(out, count) : DecodeSymbols<false>(out, count);
}

// The bit state lives in locals while symbols are decoded and goes back to the object when
// the call ends, so a later call resumes exactly where this one stopped.
template <bool Store>
CBigFileCodec::DecodeStop CBigFileCodec::DecodeSymbols(std::uint8_t*& out, std::uint32_t& count)
{
    std::uint8_t* window = m_window.get();
    std::uint32_t index = m_windowIndex;
    std::uint64_t bits = m_bits;
    std::uint32_t bitCount = m_bitCount;
    const std::uint8_t* in = m_block.data() + m_blockUsed;
    const std::uint8_t* inEnd = m_block.data() + m_block.size();
    std::uint8_t* to = out;
    std::uint32_t left = count;
    DecodeStop stop = DecodeStop::RequestMet;
    while (left > 0) {
        if (m_pendingCount > 0) {
            // The part of a match beyond the request stays pending, so a match of 17 bytes read in
            // pieces of 10 gives 10 now and 7 on the next call.
            std::uint32_t run = std::min(m_pendingCount, left);
            std::uint32_t from = m_pendingPosition;
            if (from + run <= WindowSize && index + run <= WindowSize) {
                // No wrap on either side: a plain forward copy, overlapping included.
                for (std::uint32_t i = 0; i < run; ++i) {
                    // Copying must go byte by byte: when the source starts just behind the
                    // destination, later bytes come from those written moments before. A match one
                    // position back thus repeats a single byte.
                    std::uint8_t byte = window[from + i];
                    window[index + i] = byte;
                    if constexpr (Store)
                        to[i] = byte;
                }
                from = (from + run) & WindowMask;
                index = (index + run) & WindowMask;
            } else {
                for (std::uint32_t i = 0; i < run; ++i) {
                    std::uint8_t byte = window[from];
                    window[index] = byte;
                    from = (from + 1) & WindowMask;
                    index = (index + 1) & WindowMask;
                    if constexpr (Store)
                        to[i] = byte;
                }
            }
            if constexpr (Store)
                to += run;
            m_pendingPosition = from;
            m_pendingCount -= run;
            left -= run;
            continue;
        }
        if (m_ended) {
            stop = DecodeStop::EndMarker;
            break;
        }
        // One word tops the bits up to more than the longest symbol.
        if (bitCount <= 32 && inEnd - in >= 4) {
            // The next bit of the stream is kept at bit 63, so a new word goes directly below the
            // bits still held. With 5 bits left it is shifted by 27, making 37.
            bits |= std::uint64_t(LoadWord(in)) << (32 - bitCount);
            bitCount += 32;
            in += 4;
        }
        if (bitCount == 0) {
            stop = DecodeStop::NeedInput;
            break;
        }
        if (bits >> 63) {
            if (bitCount < LiteralBits) {
                stop = DecodeStop::NeedInput;
                break;
            }
            // The cast drops the flag bit: the nine bits 0x141 give the byte 0x41.
            std::uint8_t byte = std::uint8_t(bits >> (64 - LiteralBits));
            bits <<= LiteralBits;
            bitCount -= LiteralBits;
            window[index] = byte;
            index = (index + 1) & WindowMask;
            if constexpr (Store)
                *to++ = byte;
            --left;
            continue;
        }
        if (bitCount < EndBits) {
            stop = DecodeStop::NeedInput;
            break;
        }
        // Only eleven bits are examined at first, since the end marker has no length field and may
        // be the last thing in the stream.
        std::uint32_t position = std::uint32_t(bits >> (64 - EndBits)) & WindowMask;
        if (position == 0) {
            bits <<= EndBits;
            bitCount -= EndBits;
            m_ended = true;
            stop = DecodeStop::EndMarker;
            break;
        }
        if (bitCount < ReferenceBits) {
            stop = DecodeStop::NeedInput;
            break;
        }
        // The position is an absolute place in the window, not a distance. The field 0x54 means
        // position 5 and length 4 + 2 = 6; the copy itself happens at the top of the loop.
        m_pendingCount = (std::uint32_t(bits >> (64 - ReferenceBits)) & 0xF) + 2;
        m_pendingPosition = position;
        bits <<= ReferenceBits;
        bitCount -= ReferenceBits;
    }
    m_windowIndex = index;
    m_bits = bits;
    m_bitCount = bitCount;
    m_blockUsed = std::uint32_t(in - m_block.data());
    m_position += count - left;
    count = left;
    if constexpr (Store)
        out = to;
    return stop;
}

// ---------------------------------------------------------------------------------------
// Writing

std::int32_t CBigFileCodec::Write(const void* buffer, std::uint32_t count)
{
    if (!m_open)
        return -6;
    if (m_mode == ReadPacked || m_mode == ReadStored)
        return -5;
    if (!m_blockCallback)
        return -3;
    // The first write settles the format of the whole stream: fewer than 17 bytes make it stored.
    // Later small writes to a packed stream do not change it.
    if (m_mode == WritePacked && m_position == 0 && count < MaxMatch)
        m_mode = WriteStored;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    if (m_mode == WriteStored) {
        for (std::uint32_t i = 0; i < count; ++i)
            if (std::int32_t result = PutByte(in[i]); result < 0)
                return result;
        m_position += count;
        // The result is the running size of the output, including the size word, not the count
        // just taken. A first write of 10 bytes returns 14.
        return std::int32_t(m_produced);
    }
    std::int32_t result = Pack(in, in + count, false);
    return result < 0 ? result : std::int32_t(m_produced);
}

std::int32_t CBigFileCodec::Close()
{
    if (!m_open)
        return -6;
    if (m_mode == ReadPacked || m_mode == ReadStored) {
        m_open = false;
        return 0;
    }
    // Stored streams need no end marker; the negated length is what tells OpenRead to copy the
    // bytes as they are.
    if (m_mode == WriteStored)
        return FinishStream(-std::int32_t(m_position));
    if (std::int32_t result = FinishPacked(); result < 0)
        return result;
    return FinishStream(std::int32_t(m_position));
}

// The first (up to) 17 bytes fill the look-ahead at window positions 1 to 17; position 1 is
// then the only node of the tree.
std::int32_t CBigFileCodec::PackFirst(const std::uint8_t*& in, const std::uint8_t* end)
{
    while (m_lookahead < MaxMatch && in < end) {
        m_window[(1 + m_lookahead) & WindowMask] = *in++;
        ++m_lookahead;
        // While packing, the position counts source bytes taken into the look-ahead, which runs
        // ahead of the bytes already coded.
        ++m_position;
    }
    m_windowIndex = 1;
    InsertNode(1);
    return 0;
}

// Alternates between emitting a symbol and sliding the window over the bytes it covered. Without
// closing it stops as soon as input runs out, and the saved countdown and look-ahead let the next
// call continue from there. With closing it drains the look-ahead to nothing.
std::int32_t CBigFileCodec::Pack(const std::uint8_t* in, const std::uint8_t* end, bool closing)
{
    if (m_position == 0 && in < end)
        PackFirst(in, end);
    // A look-ahead left short by a small first call is topped up before any symbol.
    while (m_insertCountdown == 0 && m_lookahead < MaxMatch && in < end) {
        m_window[(m_windowIndex + m_lookahead) & WindowMask] = *in++;
        ++m_lookahead;
        ++m_position;
    }
    for (;;) {
        while (m_insertCountdown > 0) {
            // This slot lies just past the look-ahead. Its node must leave the tree before the
            // byte changes, because the tree compares window bytes, and before the position is
            // inserted again, because insertion resets its links.
            std::uint32_t oldest = (m_windowIndex + MaxMatch) & WindowMask;
            if (in < end) {
                DeleteNode(oldest);
                m_window[oldest] = *in++;
                ++m_position;
            } else if (closing) {
                DeleteNode(oldest);
                --m_lookahead;
            } else {
                return 0;
            }
            m_windowIndex = (m_windowIndex + 1) & WindowMask;
            --m_insertCountdown;
            if (m_lookahead > 0)
                InsertNode(m_windowIndex);
        }
        // A symbol is chosen only with a full look-ahead, so that how the input is split over
        // calls does not shorten matches; closing lifts this.
        if (m_lookahead == 0 || (!closing && m_lookahead < MaxMatch))
            return 0;
        if (std::int32_t result = EmitSymbol(); result < 0)
            return result;
    }
}

// Matches are written cut to the look-ahead, so a stream never decodes past its size.
std::int32_t CBigFileCodec::EmitSymbol()
{
    // Near the end the tree also compares stale bytes beyond the look-ahead, so the match found
    // can be too long. Lengths 0 and 1 go out as a literal, while from length 2 a reference takes
    // 15 bits against 18 for two literals.
    std::uint32_t length = std::min(m_matchLength, m_lookahead);
    if (length < 2) {
        m_insertCountdown = 1;
        return PutBits(0x100u | m_window[m_windowIndex], LiteralBits);
    }
    m_insertCountdown = length;
    return PutBits((m_matchPosition << 4) | (length - 2), ReferenceBits);
}

// Fields go in from the most significant free bit down; a word is written once full.
std::int32_t CBigFileCodec::PutBits(std::uint32_t value, std::uint32_t bits)
{
    std::uint32_t word = std::uint32_t(m_bits);
    if (bits < m_bitCount) {
        m_bits = word | value << (m_bitCount - bits);
        m_bitCount -= bits;
        return 0;
    }
    // The high part of the value completes this word and the low part opens the next. With 8 bits
    // free, a nine-bit literal spills 1 bit, which becomes the top bit of the new word and leaves
    // 31 free.
    std::uint32_t spill = bits - m_bitCount;
    word |= value >> spill;
    // An exact fit is treated apart because shifting a 32-bit value by 32 is undefined.
    m_bits = spill == 0 ? 0 : std::uint32_t(value << (32 - spill));
    m_bitCount = 32 - spill;
    return PutWord(word);
}

std::int32_t CBigFileCodec::PutWord(std::uint32_t word)
{
    if (m_block.empty() || m_blockUsed + 4 > m_block.size())
        if (std::int32_t result = FlushBlock(); result < 0)
            return result;
    StoreWord(m_block.data() + m_blockUsed, word);
    m_blockUsed += 4;
    m_produced += 4;
    return 0;
}

std::int32_t CBigFileCodec::PutByte(std::uint8_t byte)
{
    if (m_block.empty() || m_blockUsed == m_block.size())
        if (std::int32_t result = FlushBlock(); result < 0)
            return result;
    m_block[m_blockUsed++] = byte;
    ++m_produced;
    return 0;
}

// Hands the filled block to the callback; the first block keeps room for the size word.
std::int32_t CBigFileCodec::FlushBlock()
{
    // The callback takes the bytes used so far and returns the next block to fill. On the first
    // call the count is 0, so it only supplies a block.
    std::span<std::uint8_t> next = m_blockCallback(m_blockUsed, m_context);
    // Eight bytes are the least that hold the size word and one data word.
    if (next.size() < 8)
        return -8;
    m_block = next.first(std::min<std::size_t>(next.size(), m_blockSize));
    m_blockUsed = 0;
    // Nothing produced yet marks the first block. Counting the size word at once also keeps this
    // branch from running again.
    if (m_produced == 0) {
        m_blockUsed = 4;
        m_produced = 4;
    }
    return 0;
}

// The end marker is eleven zero bits; the last word is padded with zeros, and a word with
// fewer than 12 free bits gets a further word of zeros.
std::int32_t CBigFileCodec::FinishPacked()
{
    if (std::int32_t result = Pack(nullptr, nullptr, true); result < 0)
        return result;
    // With no partial word pending, a single zero word holds the whole end marker.
    if (m_bitCount == 32)
        return PutWord(0);
    std::uint32_t freeBits = m_bitCount;
    if (std::int32_t result = PutWord(std::uint32_t(m_bits)); result < 0)
        return result;
    m_bits = 0;
    m_bitCount = 32;
    return freeBits < 12 ? PutWord(0) : 0;
}

std::int32_t CBigFileCodec::FinishStream(std::int32_t sizeWord)
{
    // True only for a stored stream without bytes: it still needs a block so that a size word is
    // written.
    if (m_produced == 0)
        if (std::int32_t result = FlushBlock(); result < 0)
            return result;
    if (!m_rewindCallback)
        return -3;
    // The last block has to go out before the rewind, since the rewind callback may return the
    // same buffer, as MemorySink does. Even for this final block the callback must return a
    // non-empty span to report success.
    if (m_blockCallback(m_blockUsed, m_context).empty())
        return -8;
    std::span<std::uint8_t> first = m_rewindCallback(0, m_context);
    if (first.size() < 4)
        return -8;
    StoreWord(first.data(), std::uint32_t(sizeWord));
    m_blockCallback(4, m_context);
    m_open = false;
    m_block = {};
    // The result is the payload length for stored data, but the full stream length including the
    // size word for packed data.
    return m_mode == WriteStored ? std::int32_t(m_position) : std::int32_t(m_produced);
}

// ---------------------------------------------------------------------------------------
// Match tree: a binary tree of window positions ordered by the 17 bytes that follow each.
// Node numbers are window positions; 0 means none, so position 0 is never inserted.

void CBigFileCodec::InsertNode(std::uint32_t r)
{
    // Besides linking r, the walk down the tree leaves the longest match it met in m_matchLength
    // and m_matchPosition for EmitSymbol. With r at 0 or an empty tree the length stays 0, so a
    // symbol starting there is a literal.
    m_matchLength = 0;
    if (r == 0)
        return;
    Node* tree = m_tree.get();
    const std::uint8_t* window = m_window.get();
    tree[r].first = tree[r].second = 0;
    std::uint32_t p = tree[TreeRoot].first;
    if (p == 0) {
        tree[TreeRoot].first = std::uint16_t(r);
        tree[r].parent = std::uint16_t(TreeRoot);
        return;
    }
    for (;;) {
        std::uint32_t i = 0;
        std::uint8_t difference = 0;
        for (; i < MaxMatch; ++i) {
            // The difference wraps at 256 and its top bit picks the side: 0x10 against 0x20 gives
            // 0xF0 and goes to first, 0x01 against 0xFF gives 0x02 and goes to second. Matches
            // stay exact whatever the order, as their length is counted byte by byte.
            difference = std::uint8_t(window[(r + i) & WindowMask] - window[(p + i) & WindowMask]);
            if (difference != 0)
                break;
        }
        // On equal lengths the node met later in the walk wins.
        if (i >= m_matchLength) {
            m_matchPosition = p;
            m_matchLength = i;
        }
        if (i == MaxMatch)
            break;
        std::uint16_t& child = (difference & 0x80) ? tree[p].first : tree[p].second;
        if (child == 0) {
            child = std::uint16_t(r);
            tree[r].parent = std::uint16_t(p);
            return;
        }
        p = child;
    }
    // r replaces p, whose 17 bytes are the same.
    tree[r] = tree[p];
    // The tests for 0 here keep node 0, which means no node, from being given a parent.
    if (tree[r].first)
        tree[tree[r].first].parent = std::uint16_t(r);
    if (tree[r].second)
        tree[tree[r].second].parent = std::uint16_t(r);
    Node& parent = tree[tree[p].parent];
    (parent.second == p ? parent.second : parent.first) = std::uint16_t(r);
    // A parent of 0 marks p as out of the tree, so a later DeleteNode on it does nothing. Its
    // bytes remain in the window, so the match just found there is still usable.
    tree[p].parent = 0;
}

void CBigFileCodec::DeleteNode(std::uint32_t p)
{
    Node* tree = m_tree.get();
    if (p == 0 || tree[p].parent == 0)
        return;
    std::uint32_t q = 0;
    if (tree[p].second == 0) {
        q = tree[p].first;
    } else if (tree[p].first == 0) {
        q = tree[p].second;
    } else {
        // With two children, p is replaced by the rightmost node of its first subtree, which keeps
        // the order on both sides. If 9 has children 4 and 12, 4 has second child 7, and 7 has
        // first child 6, then 7 takes the place of 9 and 6 becomes the second child of 4.
        q = tree[p].first;
        if (tree[q].second != 0) {
            do
                q = tree[q].second;
            while (tree[q].second != 0);
            tree[tree[q].parent].second = tree[q].first;
            if (tree[q].first)
                tree[tree[q].first].parent = tree[q].parent;
            tree[q].first = tree[p].first;
            tree[tree[p].first].parent = std::uint16_t(q);
        }
        tree[q].second = tree[p].second;
        tree[tree[p].second].parent = std::uint16_t(q);
    }
    // A leaf leaves q at 0: its parent's link is simply cleared, and node 0 stays untouched.
    if (q)
        tree[q].parent = tree[p].parent;
    Node& parent = tree[tree[p].parent];
    (parent.second == p ? parent.second : parent.first) = std::uint16_t(q);
    tree[p].parent = 0;
}

// ---------------------------------------------------------------------------------------
// Whole buffers

std::vector<std::uint8_t> CBigFileCodec::EncodeBuffer(std::span<const std::uint8_t> source)
{
    MemorySink sink;
    CBigFileCodec codec;
    codec.Create(Version);
    codec.SetCallbacks(&MemorySink::Next, &MemorySink::Rewind, std::uint32_t(sink.block.size()), &sink);
    codec.Open(0);
    // Calls Pack directly because Write would turn a source shorter than 17 bytes into a stored
    // stream. An empty source gives eight zero bytes: the size word and one word holding the end
    // marker.
    codec.Pack(source.data(), source.data() + source.size(), false);
    codec.Close();
    // The vector is a member of a local object, so without the move it would be copied.
    return std::move(sink.data);
}

// Returns the decoded size or a negative code. The destination may be larger than the data, and
// the bytes beyond the decoded size are not touched.
std::int32_t CBigFileCodec::DecodeBuffer(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination)
{
    MemorySource input;
    input.data = source;
    CBigFileCodec codec;
    codec.Create(Version);
    codec.SetCallbacks(&MemorySource::Next, &MemorySource::Rewind, 16384, &input);
    std::int32_t size = codec.Open(1);
    if (size < 0)
        return size;
    if (std::uint32_t(size) > destination.size())
        return -8;
    std::int32_t left = codec.Read(destination.data(), std::uint32_t(size));
    // Bytes left over mean that the end marker came before the promised size, which counts as an
    // error here. The destination may already be partly written by then.
    if (left != 0)
        return -8;
    return size;
}

// Reads the length of the decoded data from the size word without decoding, using the same sign
// rule as OpenRead. A stream too short to hold the word gives 0, the same result as an empty one.
std::uint32_t GetPackedSize(std::span<const std::uint8_t> stream)
{
    if (stream.size() < 4)
        return 0;
    std::int32_t word = std::int32_t(LoadWord(stream.data()));
    return word >= 0 ? std::uint32_t(word) : 0u - std::uint32_t(word);
}
