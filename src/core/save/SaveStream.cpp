#include "core/save/SaveStream.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"

#include <sys/stat.h>

#include <array>
#include <vector>

namespace SaveStream {
namespace {

constexpr std::size_t ShortText = 4096;

// Packs one fixed-size field and writes it.
template <typename Pack>
bool WriteField(std::FILE* file, Pack pack)
{
    std::vector<std::uint8_t> bytes;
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
    if (!ReadBytes(file, bytes.data(), Size))
        return false;
    ByteReader reader(bytes.data(), Size);
    unpack(reader);
    return !reader.Failed();
}

} // namespace

bool WriteBytes(std::FILE* file, const void* data, std::size_t size)
{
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

bool WriteText(std::FILE* file, std::string_view text)
{
    if (text.size() > 0xFFFFFFFFu)
        return false;
    return WriteU32(file, static_cast<std::uint32_t>(text.size())) && WriteBytes(file, text.data(), text.size());
}

std::size_t Left(std::FILE* file)
{
    struct stat info;
    const long position = std::ftell(file);
    if (position < 0 || ::fstat(::fileno(file), &info) != 0 || info.st_size < position)
        return 0;
    return static_cast<std::size_t>(info.st_size - position);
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

bool ReadF32(std::FILE* file, float& value)
{
    return ReadField<4>(file, [&value](ByteReader& reader) { value = reader.F32(); });
}

bool ReadText(std::FILE* file, std::string& text)
{
    std::uint32_t length = 0;
    if (!ReadU32(file, length))
        return false;
    // Asking the file for its size costs two system calls, as much as reading a whole entry:
    // short texts, whose buffer is small whatever the file, are read straight and fail on a
    // short read; longer ones are checked against what is left before anything is allocated.
    if (length > ShortText && length > Left(file))
        return false;
    std::string read(length, '\0');
    if (!ReadBytes(file, read.data(), length))
        return false;
    text = std::move(read);
    return true;
}

bool Skip(std::FILE* file, std::size_t count)
{
    if (count > Left(file))
        return false;
    return std::fseek(file, static_cast<long>(count), SEEK_CUR) == 0;
}

} // namespace SaveStream
