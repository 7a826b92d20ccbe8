/*
 * Holds an archive's folder tree, the current place in it and the last error. ReadDirectory
 * expects a stream standing at the directory and fills m_root recursively; AddEntry keeps each
 * folder sorted by NameLess, so that FindEntry can search by halves in the same order. Navigation
 * moves m_current through the tree and saves it on m_folderStack, while FindFirst and FindNext
 * list a folder without moving. Closing frees the tree, after which entries and iterators taken
 * from it must not be used. A name that is not found gives false or null without an error code.
 */
#include "foundation/BigFileBase.h"

#include "base/ByteReader.h"
#include "foundation/CaseFold.h"
#include "foundation/DebugLog.h"
#include "platform/win32/MessageBox.h"

#include <algorithm>
#include <cstdarg>

namespace {

constexpr const char* Banner = "Vask BigFile Library Version 2.07.0";

// The smallest entry: name length, one name byte, flags and an empty folder record.
constexpr std::uint64_t MinEntryBytes = 4 + 1 + 4 + 4;

bool NameLess(const BigFileEntry& a, const BigFileEntry& b) { return CaseFold::Compare(a.name, b.name) < 0; }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // vsnprintf cuts longer text to 511 characters and still ends it with a zero.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Directory reading: every field through a reader that knows how many bytes the file holds.
// The directory's length is not stored, so it is read from the stream field by field.

class CBigFileBase::DirectoryReader {
public:
    // The position must be where the stream stands, since the reader counts on from it and never
    // seeks.
    DirectoryReader(std::FILE* stream, std::uint64_t position, std::uint64_t length)
        : m_stream(stream), m_position(position), m_length(length)
    {
    }

    std::uint64_t Length() const { return m_length; }
    // Gives 0 instead of wrapping round when the position lies past the end.
    std::uint64_t Left() const { return m_length > m_position ? m_length - m_position : 0; }

    bool Word(std::uint32_t& value)
    {
        std::uint8_t bytes[4];
        if (!Bytes(bytes, sizeof bytes))
            return false;
        value = ByteReader(bytes, sizeof bytes).U32();
        return true;
    }

    bool Bytes(void* out, std::uint64_t count)
    {
        // The bound is tested first, so a count beyond the end of the file never reaches fread.
        // The position moves only after a full read.
        if (count > Left() || std::fread(out, 1, count, m_stream) != count)
            return false;
        m_position += count;
        return true;
    }

private:
    std::FILE* m_stream;
    std::uint64_t m_position;
    std::uint64_t m_length;
};

bool CBigFileBase::ReadDirectory(std::FILE* stream, std::uint64_t fileLength)
{
    long position = std::ftell(stream);
    if (position < 0) {
        Fail(BigFileError::SeekError, 1);
        return false;
    }
    DirectoryReader reader(stream, std::uint64_t(position), fileLength);
    m_current = &m_root;
    return ReadFolder(reader, m_root, 0);
}

bool CBigFileBase::ReadFolder(DirectoryReader& reader, BigFileFolder& folder, std::size_t depth)
{
    std::uint32_t count = 0;
    // An entry takes at least 13 bytes, so with 130 bytes left a count above 10 cannot be true.
    // The test must stay ahead of reserve, which would otherwise allocate for whatever count the
    // file states.
    if (!reader.Word(count) || count > reader.Left() / MinEntryBytes) {
        Fail(BigFileError::FileIo, 1);
        return false;
    }
    folder.entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        BigFileEntry entry;
        std::uint32_t length = 0;
        if (!reader.Word(length)) {
            Fail(BigFileError::FileIo, 2);
            return false;
        }
        if (length == 0 || length > MaxNameLength || length > reader.Left()) {
            Fail(BigFileError::FileIo, 3);
            return false;
        }
        // The string takes the stated length first and is cut afterwards: the four bytes 'a', 'b',
        // zero, 'c' end up as the name "ab".
        entry.name.resize(length);
        if (!reader.Bytes(entry.name.data(), length)) {
            Fail(BigFileError::FileIo, 3);
            return false;
        }
        // A name ends at its first zero byte, as the original's zeroed buffer made it.
        entry.name.resize(std::min<std::size_t>(entry.name.find('\0'), length));
        if (!reader.Word(entry.flags)) {
            Fail(BigFileError::FileIo, 4);
            return false;
        }
        if (entry.flags & BigFileEntry::FolderFlag) {
            // Every level is a place on the folder stack while it is walked.
            if (depth + 1 >= FolderStackSize) {
                Fail(BigFileError::FileIo, 4);
                return false;
            }
            entry.folder = std::make_unique<BigFileFolder>();
            entry.folder->parent = &folder;
            // The child lives on the heap, so this reference stays good when the entry is moved
            // into the vector on the next line. Parent pointers hold for the same reason: a parent
            // is either m_root or itself a heap object.
            BigFileFolder& child = *entry.folder;
            if (!AddEntry(folder, std::move(entry)) || !ReadFolder(reader, child, depth + 1))
                return false;
            continue;
        }
        BigFileRecord& record = entry.file;
        if (!reader.Word(record.size) || !reader.Word(record.compressed) || !reader.Word(record.offset)) {
            Fail(BigFileError::FileIo, 5);
            return false;
        }
        // A compressed member's size is its unpacked size; only its size word is certain.
        std::uint64_t start = std::uint64_t(m_dataBase) + record.offset;
        // A stored file of 50 bytes at offset 100 with a data base of 2048 needs an archive of at
        // least 2198 bytes. The sum is 64 bits wide, so 32-bit fields cannot wrap it.
        std::uint64_t stored = record.compressed ? 4 : record.size;
        if (start + stored > reader.Length()) {
            Fail(BigFileError::FileIo, 5);
            return false;
        }
        if (!AddEntry(folder, std::move(entry)))
            return false;
        // Reached for files only, as the folder branch has already gone on to the next entry.
        CountProgress();
    }
    return true;
}

// An entry whose name is already there with every one of its flags makes the archive bad.
bool CBigFileBase::AddEntry(BigFileFolder& folder, BigFileEntry entry)
{
    auto [first, last] = std::equal_range(folder.entries.begin(), folder.entries.end(), entry, NameLess);
    for (auto it = first; it != last; ++it) {
        // The test runs one way: the entry already there must carry all the flags of the new one.
        // A folder and a file may therefore share a name if neither has the other's flag, while a
        // new entry without flags clashes with any entry of its name.
        if ((it->flags & entry.flags) == entry.flags) {
            Fail(BigFileError::FileIo, 3);
            return false;
        }
    }
    // Inserting at the end of the equal range keeps the folder sorted and leaves entries of equal
    // name in the archive's order.
    folder.entries.insert(last, std::move(entry));
    return true;
}

void CBigFileBase::CountProgress()
{
    if (!m_progressCallback)
        return;
    ++m_progressCounter;
    // With 200 files and a period of 50, the callback gets 25, 50, 75 and 100. The product is
    // formed in 64 bits so that it cannot overflow, and a file count of 0 is kept away from the
    // division.
    if (m_progressCounter % m_progressPeriod == 0 && m_fileCount > 0)
        m_progressCallback(int(std::uint64_t(m_progressCounter) * 100 / m_fileCount));
}

const BigFileEntry* CBigFileBase::FindEntry(const std::string& name, std::uint32_t flags) const
{
    // Only the key's name takes part in the comparison, so its other fields keep their defaults.
    // Among equal names the first entry with all the requested flags wins.
    BigFileEntry key;
    key.name = name;
    auto [first, last] = std::equal_range(m_current->entries.begin(), m_current->entries.end(), key, NameLess);
    for (auto it = first; it != last; ++it)
        if ((it->flags & flags) == flags)
            return &*it;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Life cycle

CBigFileBase::CBigFileBase() { m_folderStack.reserve(FolderStackSize); }

CBigFileBase::~CBigFileBase() = default;

bool CBigFileBase::Init(std::uint32_t version)
{
    // A mismatch only warns; Init goes on and returns true.
    if (version != LibraryVersion) {
        std::string text = Format("VASKBF.H reports to be at version %d\nand LIBRARY indicates version %d.\n"
                                  "Check out for updated library\nat technical direction offices.",
                                  int(LibraryVersion), int(version));
        MessageBoxA(nullptr, text.c_str(), "WARNING...", MB_OK);
    }
    m_versionText = Banner;
    return true;
}

// Goes further than CloseArchive: the counts, the offsets and the last error are cleared as well.
void CBigFileBase::Reset()
{
    m_name.clear();
    m_root.entries.clear();
    m_root.parent = nullptr;
    m_current = &m_root;
    m_fileCount = 0;
    m_folderCount = 0;
    m_dataBase = 0;
    m_directoryOffset = 0;
    m_folderStack.clear();
    m_open = false;
    m_errorCode = 0;
    m_errorDetail = 0;
}

void CBigFileBase::SetArchiveName(const char* name)
{
    Reset();
    m_versionText = Banner;
    m_name = name;
    m_open = true;
}

// Leaves the error fields alone, so the reason for a failed open can still be read afterwards. The
// current folder and the stack are reset together with the tree because they point into it.
bool CBigFileBase::CloseArchive()
{
    m_root.entries.clear();
    m_current = &m_root;
    m_folderStack.clear();
    m_name.clear();
    m_open = false;
    return true;
}

// ---------------------------------------------------------------------------------------
// Navigation

bool CBigFileBase::PushFolder()
{
    if (m_folderStack.size() >= FolderStackSize) {
        SetError(BigFileError::StackFull, 0);
        return false;
    }
    m_folderStack.push_back(m_current);
    return true;
}

bool CBigFileBase::PopFolder()
{
    if (m_folderStack.empty()) {
        SetError(BigFileError::StackEmpty, 0);
        return false;
    }
    m_current = m_folderStack.back();
    m_folderStack.pop_back();
    return true;
}

// Forgets the saved folder and stays in the current one, which is how ChangeFolder keeps a move
// that succeeded.
bool CBigFileBase::DropFolder()
{
    if (m_folderStack.empty()) {
        SetError(BigFileError::StackEmpty, 0);
        return false;
    }
    m_folderStack.pop_back();
    return true;
}

bool CBigFileBase::EnterFolder(const char* name)
{
    if (!name) {
        SetError(BigFileError::BadParameter, 1);
        return false;
    }
    // The flag matters because a file may have the same name as the folder.
    const BigFileEntry* entry = FindEntry(name, BigFileEntry::FolderFlag);
    if (!entry || !entry->folder)
        return false;
    m_current = entry->folder.get();
    return true;
}

bool CBigFileBase::ChangeFolder(const char* path)
{
    if (!path) {
        SetError(BigFileError::BadParameter, 1);
        return false;
    }
    // Saves the starting folder, so that a path that fails half-way can be undone in full by
    // PopFolder.
    if (!PushFolder())
        return false;
    std::string_view rest = path;
    bool first = true;
    while (!rest.empty()) {
        std::size_t cut = rest.find_first_of("\\/");
        std::string part(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (first && part.empty() && cut != std::string_view::npos) {
            m_current = &m_root;
        } else if (!EnterFolder(part.c_str())) {
            PopFolder();
            return false;
        }
        first = false;
    }
    DropFolder();
    return true;
}

// Fails at once on an empty folder, with the same NoMoreEntries code that ends a longer listing.
bool CBigFileBase::FindFirst(BigFileIterator* iterator)
{
    if (!iterator) {
        SetError(BigFileError::BadParameter, 1);
        return false;
    }
    iterator->folder = m_current;
    iterator->index = 0;
    return FindNext(iterator);
}

bool CBigFileBase::FindNext(BigFileIterator* iterator)
{
    if (!iterator || !iterator->folder) {
        SetError(BigFileError::BadParameter, 1);
        return false;
    }
    if (iterator->index >= iterator->folder->entries.size()) {
        SetError(BigFileError::NoMoreEntries, 0);
        return false;
    }
    // The index moves on with each entry given out. Folders are listed along with files, and a
    // null file pointer marks an entry without the file flag.
    const BigFileEntry& entry = iterator->folder->entries[iterator->index++];
    iterator->entry = &entry;
    iterator->file = (entry.flags & BigFileEntry::FileFlag) ? &entry.file : nullptr;
    return true;
}

// ---------------------------------------------------------------------------------------
// Errors

std::string CBigFileBase::GetErrorText(std::int32_t code, std::uint32_t detail)
{
    std::string prefix = Format("BigFile Error %4d\t", code);
    const char* message = nullptr;
    // Each message must take a string and then an unsigned value, in that order, because the
    // single Format call at the end fills in whichever was chosen.
    switch (code) {
    case BigFileError::Undefined:
        message = "%sUndefined error (%x).";
        break;
    case BigFileError::CannotOpen:
        message = "%sFile cannot be opened.(%x).";
        break;
    case BigFileError::FileIo:
        message = "%sFile i/o error (%x).";
        break;
    case BigFileError::Memory:
        message = "%sMemory allocation error (%x).";
        break;
    case BigFileError::Fatal:
        message = "%sFatal error (%x).";
        break;
    case BigFileError::BadParameter:
        message = "%sBad parameter (%x).";
        break;
    case BigFileError::StackFull:
        message = "%sDirectory stack is full (%x).";
        break;
    case BigFileError::StackEmpty:
        message = "%sDirectory stack is empty (%x).";
        break;
    case BigFileError::NoMoreEntries:
        message = "%sNo more entries in directory (%x).";
        break;
    case BigFileError::InvalidBigFile:
        message = "%sSpecified big file error is invalid (%x).";
        break;
    case BigFileError::SeekError:
        message = "%sSeek file error (%x).";
        break;
    case BigFileError::BadHandle:
        message = "%sbad big file handle (%x).";
        break;
    case BigFileError::CriticalSection:
        message = "%scannot initialize critical section handle (%x).";
        break;
    // A code without a text of its own gets this fixed one, and its detail is left out.
    default:
        return prefix + "Undefined error.";
    }
    return Format(message, prefix.c_str(), detail);
}

// Records the error without logging it, which suits ordinary outcomes such as the end of a
// listing; Fail logs as well. Only the latest error is kept.
void CBigFileBase::SetError(std::int32_t code, std::uint32_t detail)
{
    m_errorCode = code;
    m_errorDetail = detail;
}

void CBigFileBase::Fail(std::int32_t code, std::uint32_t detail)
{
    SetError(code, detail);
    // The text is passed as an argument, so a percent sign in it would not be taken for a format.
    DebugLog("%s", GetErrorText(code, detail).c_str());
}
