/*
 * Turns numbers and texts into bytes on a C stream and back, and measures what is left of it
 * before trusting a stored length. The number functions go through WriteField and ReadField, which
 * end in WriteBytes and ReadBytes, while a text is a ReadU32 or WriteU32 length followed by raw
 * bytes. The only state is the stream position, so fields must be read in the order they were
 * written. Value and text readers fill the caller's variable only after a full read, but the
 * position may already have moved when they fail.
 */
#include "core/save/SaveStream.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"

#include <sys/stat.h>

#include <array>
#include <vector>

namespace SaveStream {
namespace {

// Texts of up to 4096 bytes are read without measuring the file; 4097 and more are checked against
// Left first.
constexpr std::size_t SmallText = 4096;

// Packs one fixed-size field and writes it.
template <typename Pack>
bool WriteField(std::FILE* file, Pack pack)
{
    std::vector<std::uint8_t> bytes;
    // Four bytes is the widest field, so the vector allocates once.
    bytes.reserve(4);
    ByteWriter writer(bytes);
    pack(writer);
    return WriteBytes(file, bytes.data(), bytes.size());
}

// Reads size bytes (at most 4) of one field and unpacks them.
template <std::size_t Size, typename Unpack>
bool ReadField(std::FILE* file, Unpack unpack)
{
    std::array<std::uint8_t, Size> bytes{};
    // A short read returns before unpack runs, so the caller's value keeps its old content.
    if (!ReadBytes(file, bytes.data(), Size))
        return false;
    ByteReader reader(bytes.data(), Size);
    unpack(reader);
    return !reader.Failed();
}

} // namespace

bool WriteBytes(std::FILE* file, const void* data, std::size_t size)
{
    // Size 0 succeeds without touching data, which lets an empty text through whatever its pointer
    // is.
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

bool WriteU8(std::FILE* file, std::uint8_t value)
{
    return WriteField(file, [value](ByteWriter& writer) { writer.U8(value); });
}

bool WriteU32(std::FILE* file, std::uint32_t value)
{
    return WriteField(file, [value](ByteWriter& writer) { writer.U32(value); });
}

bool WriteF32(std::FILE* file, float value)
{
    return WriteField(file, [value](ByteWriter& writer) { writer.F32(value); });
}

// The bit pattern is kept: -1 goes out as FF FF FF FF and ReadI32 casts it back to -1.
bool WriteI32(std::FILE* file, std::int32_t value) { return WriteU32(file, static_cast<std::uint32_t>(value)); }

bool WriteText(std::FILE* file, std::string_view text)
{
    // The length field has 32 bits; a longer text would have its size cut by the cast and read
    // back wrong.
    if (text.size() > 0xFFFFFFFFu)
        return false;
    return WriteU32(file, static_cast<std::uint32_t>(text.size())) && WriteBytes(file, text.data(), text.size());
}

bool WriteShortText(std::FILE* file, std::string_view text) { return text.size() <= MaxText && WriteText(file, text); }

// Takes the size from the descriptor, or by seeking when there is none, and subtracts the
// position. The position is the same afterwards, so callers can go on reading.
std::size_t Left(std::FILE* file)
{
    const long position = std::ftell(file);
    if (position < 0)
        return 0;
    long size = 0;
    struct stat info;
    if (::fileno(file) >= 0) {
        if (::fstat(::fileno(file), &info) != 0)
            return 0;
        size = static_cast<long>(info.st_size);
    } else {
        // A stream over memory has no descriptor: its end is found by seeking there.
        if (std::fseek(file, 0, SEEK_END) != 0)
            return 0;
        size = std::ftell(file);
        if (std::fseek(file, position, SEEK_SET) != 0)
            return 0;
    }
    // A position past the end gives 0; the unsigned subtraction would otherwise become a huge
    // count.
    return size < position ? 0 : static_cast<std::size_t>(size - position);
}

bool ReadBytes(std::FILE* file, void* data, std::size_t size)
{
    return size == 0 || std::fread(data, 1, size, file) == size;
}

bool ReadU8(std::FILE* file, std::uint8_t& value)
{
    return ReadField<1>(file, [&value](ByteReader& reader) { value = reader.U8(); });
}

bool ReadU32(std::FILE* file, std::uint32_t& value)
{
    return ReadField<4>(file, [&value](ByteReader& reader) { value = reader.U32(); });
}

bool ReadI32(std::FILE* file, std::int32_t& value)
{
    std::uint32_t raw = 0;
    if (!ReadU32(file, raw))
        return false;
    value = static_cast<std::int32_t>(raw);
    return true;
}

bool ReadI32In(std::FILE* file, std::int32_t& value, std::int32_t low, std::int32_t high)
{
    // Read into a local first, so an out-of-range number never reaches the caller.
    std::int32_t read = 0;
    if (!ReadI32(file, read) || read < low || read > high)
        return false;
    value = read;
    return true;
}

bool ReadF32(std::FILE* file, float& value)
{
    return ReadField<4>(file, [&value](ByteReader& reader) { value = reader.F32(); });
}

bool ReadText(std::FILE* file, std::string& text) { return ReadText(file, text, 0xFFFFFFFFu); }

bool ReadShortText(std::FILE* file, std::string& text) { return ReadText(file, text, MaxText); }

bool ReadText(std::FILE* file, std::string& text, std::size_t maxLength)
{
    std::uint32_t length = 0;
    if (!ReadU32(file, length) || length > maxLength)
        return false;
    // Asking the file for its size costs two system calls, as much as reading a whole entry:
    // short texts, whose buffer is small whatever the file, are read straight and fail on a
    // short read; longer ones are checked against what is left before anything is allocated.
    if (length > SmallText && length > Left(file))
        return false;
    // Filled apart from text, which is replaced only when all the bytes have arrived.
    std::string read(length, '\0');
    if (!ReadBytes(file, read.data(), length))
        return false;
    text = std::move(read);
    return true;
}

bool Skip(std::FILE* file, std::size_t count)
{
    // Seeking past the end of a file can succeed, so this test is what detects a cut field.
    if (count > Left(file))
        return false;
    return std::fseek(file, static_cast<long>(count), SEEK_CUR) == 0;
}

bool CountFits(std::FILE* file, std::uint32_t count, std::size_t recordSize)
{
    // The product is taken in 64 bits: 0x40000000 records of 4 bytes would wrap to 0 in 32 and
    // seem to fit.
    return std::uint64_t(count) * recordSize <= Left(file);
}

bool SkipArrayFields(std::FILE* file)
{
    for (int fields = 0;; ++fields) {
        const int type = std::fgetc(file);
        if (type != ArrayNumber && type != ArrayString && type != ArrayTable) {
            // The byte that opens no field belongs to whatever follows the array, so it is put
            // back for the next reader.
            if (type != EOF && std::ungetc(type, file) == EOF)
                return false;
            return fields > 0;
        }
        // A number is always 4 bytes; a string replaces this with its stored length, and a table
        // header skips nothing. So 's', length 3 and "abc" pass 8 bytes in all.
        std::uint32_t length = 4;
        if (type == ArrayString && !ReadU32(file, length))
            return false;
        if (type != ArrayTable && !Skip(file, length))
            return false;
    }
}

} // namespace SaveStream
