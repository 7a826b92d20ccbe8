// Open files by id, loose-file paths and input streams.

#include "foundation/FileManager.h"

#include "base/ByteReader.h"
#include "foundation/BigFile.h"
#include "foundation/BigFileStream.h"
#include "foundation/DebugLog.h"
#include "platform/win32/HostFile.h"

#include <cstring>
#include <fstream>
#include <mutex>

namespace {

// The bound is exclusive and shared by both text readers below: a stored length of 65535 is
// accepted, 65536 is refused.
constexpr std::int32_t MaxLengthPrefixedText = 65536;

} // namespace

// The exclusive lock covers both the counter and the insertion, so two threads cannot be handed
// the same id. The record starts empty; Open attaches a source to it afterwards.
std::uint32_t CFileManager::NewOpenFile()
{
    std::unique_lock lock(m_openFilesMutex);
    std::uint32_t id = m_nextId++;
    m_openFiles[id] = std::make_unique<COpenFile>();
    return id;
}

// The pointer is borrowed: the table owns the record, and Close(id) destroys it. Other files being
// opened do not move it, because the table holds each record through its own unique_ptr.
COpenFile* CFileManager::GetOpenFile(std::uint32_t id) const
{
    std::shared_lock lock(m_openFilesMutex);
    auto found = m_openFiles.find(id);
    return found == m_openFiles.end() ? nullptr : found->second.get();
}

bool CFileManager::Open(std::uint32_t& id, const char* name, const char* mode)
{
    if (!name || !mode)
        return false;
    // The id is registered before the mode check and the lookup, so a false result from here on
    // still leaves an empty record under that id until Close is called. With a null name or mode
    // the caller's id is not touched.
    id = NewOpenFile();
    if (!IsReadMode(mode)) {
        DebugLog("Erreur( CFileManager \\ Open ) : Mode refuse ( %s ) pour %s !\n", mode, name);
        return false;
    }
    COpenFile* record = GetOpenFile(id);
    // Memory files take precedence over folders and archives. They are matched on the name exactly
    // as given, since Find has not checked or normalised it yet.
    if (const auto memory = m_memoryFiles.find(name); memory != m_memoryFiles.end()) {
        record->AttachMemory(memory->second);
        return true;
    }
    // The new id travels with the lookup as the one to keep: if a volume has to be fetched,
    // MakeVolumePresent closes the other open files but spares this record.
    Lookup lookup{Caller::OpenById, id,
                  [&](const std::string& hostPath) {
                      std::FILE* file = OpenHostFile(hostPath, mode);
                      if (!file)
                          return false;
                      record->AttachFile(file);
                      return true;
                  },
                  [&](const std::shared_ptr<CBigFile>& archive, const std::string& member) {
                      // Into a local first: a failed open leaves the record empty.
                      std::int32_t handle = -1;
                      if (!archive->OpenFile(member.c_str(), &handle, CBigFile::BinaryMode))
                          return false;
                      record->AttachMember(archive, handle);
                      return true;
                  }};
    return Find(name, lookup);
}

// A second call with the same name replaces the earlier entry.
void CFileManager::AddMemoryFile(const std::string& name, std::span<const std::uint8_t> bytes)
{
    m_memoryFiles[name] = bytes;
}

void CFileManager::RemoveMemoryFile(const std::string& name) { m_memoryFiles.erase(name); }

std::int32_t CFileManager::Read(std::uint32_t id, void* buffer, std::int32_t count)
{
    COpenFile* record = GetOpenFile(id);
    // A negative count has to stop here, since the cast below would turn -1 into 4294967295. An
    // unknown id also reads as 0 bytes, so callers cannot tell it from an empty read.
    if (count <= 0 || !record)
        return 0;
    return static_cast<std::int32_t>(record->Read(buffer, static_cast<std::uint32_t>(count)));
}

// The order of the tests decides the result: a zero count gives 0 even for an unknown id, an
// unknown id gives -1 for any other count, and a negative count on a known id gives 0.
std::int32_t CFileManager::Write(std::uint32_t id, const void* buffer, std::int32_t count)
{
    if (count == 0)
        return 0;
    COpenFile* record = GetOpenFile(id);
    if (!record)
        return -1;
    if (count < 0)
        return 0;
    return static_cast<std::int32_t>(record->Write(buffer, static_cast<std::uint32_t>(count)));
}

bool CFileManager::PutChar(std::uint32_t id, int character)
{
    COpenFile* record = GetOpenFile(id);
    return record && record->PutChar(character);
}

// An id that is not in the table is ignored, so closing the same id twice does nothing the second
// time.
void CFileManager::Close(std::uint32_t id)
{
    std::unique_ptr<COpenFile> record;
    {
        std::unique_lock lock(m_openFilesMutex);
        auto found = m_openFiles.find(id);
        if (found == m_openFiles.end())
            return;
        // Ownership moves to the local first, so that erasing the entry under the lock does not
        // destroy the record there.
        record = std::move(found->second);
        m_openFiles.erase(found);
    }
    // Outside the table's lock; a read in progress on the record ends first.
    record->Close();
}

// Only the records are closed; their ids stay in the table until Close removes them. The table
// itself does not change, which is why the shared lock is enough.
void CFileManager::CloseOtherFiles(std::uint32_t keepId)
{
    std::shared_lock lock(m_openFilesMutex);
    for (auto& [id, record] : m_openFiles)
        if (id != keepId)
            record->Close();
}

// Gives -1 for an unknown id or when size or position cannot be had. A position past the end
// counts as nothing left: size 100 at position 40 gives 60, at position 120 gives 0.
std::int64_t CFileManager::GetRemainingSize(std::uint32_t id)
{
    COpenFile* record = GetOpenFile(id);
    if (!record)
        return -1;
    std::int64_t size = record->Size();
    std::int64_t position = record->Tell();
    if (size < 0 || position < 0)
        return -1;
    return size >= position ? size - position : 0;
}

// The format is a signed 32-bit length followed by that many bytes. A zero or negative length is a
// valid empty text, while a failure leaves the caller's text unchanged but the bytes already read
// stay consumed.
bool CFileManager::ReadLengthPrefixedText(std::uint32_t id, std::string& text)
{
    std::uint8_t bytes[4];
    if (Read(id, bytes, 4) != 4)
        return false;
    std::int32_t length = ByteReader(bytes, sizeof bytes).I32();
    if (length < 1) {
        text.clear();
        return true;
    }
    // The bound keeps the buffer small, so a text running past the end of the file is found
    // by its short read rather than by sizing the file for every text (a seek to the end and
    // back on loose files).
    if (length >= MaxLengthPrefixedText)
        return false;
    // The whole stored length is read even if the text ends sooner: length 5 with the bytes a, b,
    // 0, c, d yields "ab" and still moves the file on by 5, ready for the next field.
    std::string stored(static_cast<std::size_t>(length), '\0');
    if (Read(id, stored.data(), length) != length)
        return false;
    // Loaders copied the text out as a C string: it ends at its first zero byte.
    text.assign(stored.c_str());
    return true;
}

// Same format and limits as the reading by id, but from bytes in memory. The reader's failure flag
// takes the place of the short-read test and must be checked before the returned span is used.
bool CFileManager::ReadLengthPrefixedText(ByteReader& reader, std::string& text)
{
    const std::int32_t length = reader.I32();
    if (reader.Failed())
        return false;
    if (length < 1) {
        text.clear();
        return true;
    }
    if (length >= MaxLengthPrefixedText)
        return false;
    const std::span<const std::uint8_t> stored = reader.Bytes(static_cast<std::size_t>(length));
    if (reader.Failed())
        return false;
    const char* chars = reinterpret_cast<const char*>(stored.data());
    // The stored bytes need not contain a zero, so the scan is bounded by their count.
    text.assign(chars, strnlen(chars, stored.size()));
    return true;
}

bool CFileManager::LocateFile(std::string& path, const char* name)
{
    if (!name)
        return false;
    // Opening and closing the file proves it can be read, and path is written only then. The
    // member callback may be null because Find never reaches an archive for Caller::Locate.
    Lookup lookup{Caller::Locate, 0,
                  [&](const std::string& hostPath) {
                      std::FILE* file = OpenHostFile(hostPath, "r");
                      if (!file)
                          return false;
                      std::fclose(file);
                      path = hostPath;
                      return true;
                  },
                  nullptr};
    return Find(name, lookup);
}

std::istream* CFileManager::OpenStream(const char* name, std::ios::openmode mode)
{
    if (!name)
        return nullptr;
    // Beyond this refusal the mode has no effect: both kinds of stream are opened for binary input
    // whatever else the caller asked for.
    if (mode & (std::ios::out | std::ios::app | std::ios::trunc)) {
        DebugLog("Erreur( CFileManager \\ OpenStream ) : Mode d'ecriture refuse pour %s !\n", name);
        return nullptr;
    }
    std::unique_ptr<std::istream> opened;
    Lookup lookup{Caller::Stream, 0,
                  [&](const std::string& hostPath) {
                      auto stream = std::make_unique<std::ifstream>();
                      stream->open(hostPath, std::ios::in | std::ios::binary);
                      if (!stream->is_open())
                          return false;
                      opened = std::move(stream);
                      return true;
                  },
                  [&](const std::shared_ptr<CBigFile>& archive, const std::string& member) {
                      auto stream = std::make_unique<CBigFileStream>(archive);
                      if (!stream->Buffer().open(member.c_str(), std::ios::in | std::ios::binary))
                          return false;
                      opened = std::move(stream);
                      return true;
                  }};
    if (!Find(name, lookup))
        return nullptr;
    // Ownership passes to the caller, who gives the stream back through CloseStream to have it
    // deleted.
    return opened.release();
}

bool CFileManager::CloseStream(std::istream* stream)
{
    if (!stream)
        return false;
    delete stream;
    return true;
}
