/*
 * Writes the marked script variables, the inventory's item names and a thumbnail to numbered save
 * files, and restores them. A save fills a new file through WriteFile and parses it again through
 * ReadsBack. A restore copies the file into memory, lets CheckSave parse all of it into m_staged,
 * and only then lets ApplyEntries change the game. UpdateTextSav must run before catalogue slots
 * are used, since it sets the profile folder and fills m_paths, which those slot numbers index.
 * Catalogue saves also need CreateSurfaces, and UpdateGameSav beforehand for a fresh picture.
 */
#include "core/save/SaveManager.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "core/Core.h"
#include "core/CoreServices.h"
#include "core/save/SaveStream.h"
#include "core/save/ScriptGlobalsUndo.h"
#include "core/ui/Interface.h"
#include "display/surface/PixelConvert.h"
#include "display/surface/PixelFormat.h"
#include "display/surface/SoftBlit.h"
#include "foundation/DebugLog.h"
#include "platform/win32/Confine.h"
#include "platform/win32/Files.h"
#include "platform/win32/HostFile.h"
#include "platform/win32/Keyboard.h"
#include "platform/win32/MbCodePage.h"
#include "platform/win32/PathMapping.h"
#include "platform/win32/ReplaceFile.h"
#include "platform/win32/Time.h"
#include "script/ScriptGlobals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Three bytes without a closing zero, so sizeof Magic is exactly what is written and compared.
constexpr char Magic[3] = {'S', 'A', 'V'};
// ReadHeader accepts this one value, so raising it makes every existing save unreadable and ends
// the catalogue at the first of them.
constexpr std::uint8_t Version = 1;
// The display-format surfaces are plain device surfaces: the capture is read back into the
// last image after every capture, and a render-target texture cannot be locked.
constexpr DWORD SurfaceFlags = 0;
// Windows language identifiers, compared whole: a layout whose identifier is not listed gets the
// month-first date.
constexpr std::array<WORD, 5> FrenchLanguages = {0x040C, 0x080C, 0x100C, 0x140C, 0x180C};

// The low word of a keyboard layout handle is its language identifier: 0x040C040C gives 0x040C,
// which is in the list. The 0 asks for the calling thread's layout.
bool IsFrenchLayout()
{
    const auto layout = reinterpret_cast<std::uintptr_t>(GetKeyboardLayout(0));
    const auto language = static_cast<WORD>(layout & 0xFFFF);
    for (WORD french : FrenchLanguages)
        if (language == french)
            return true;
    return false;
}

// The right and bottom edges are inclusive: a surface of 160 by 120 gives 0, 0, 159, 119.
CClipRect WholeRect(const Tarnwel::CSurface& surface)
{
    return CClipRect(0, 0, static_cast<LONG>(surface.width) - 1, static_cast<LONG>(surface.height) - 1);
}

// Rows of little-endian "a8r8g8b8" pixels between a locked image and the file.
bool WritePixels(std::FILE* file, CImageBuffer& image)
{
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&image, Tarnwel::SurfaceLockWrite);
    // The pixel pointer, not a result of Lock, tells whether there is anything to write.
    if (!image.bits)
        return false;
    std::vector<std::uint8_t> row;
    for (DWORD y = 0; y < image.height; ++y) {
        // The pitch counts pixels, not bytes, because it is added to a 32-bit pointer. Only the
        // width's pixels go to the file, so any padding at the end of a row stays out of it.
        const auto* pixels = static_cast<const std::uint32_t*>(image.bits) + std::size_t(y) * image.pitch;
        row.clear();
        ByteWriter writer(row);
        for (DWORD x = 0; x < image.width; ++x)
            writer.U32(pixels[x]);
        if (!SaveStream::WriteBytes(file, row.data(), row.size()))
            return false;
    }
    return true;
}

// The mirror of WritePixels: rows of width times 4 bytes, without padding. When the file ends
// early the rows already read stay in the image, so the caller has to drop it on false.
bool ReadPixels(std::FILE* file, CImageBuffer& image)
{
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&image, Tarnwel::SurfaceLockWrite);
    if (!image.bits)
        return false;
    std::vector<std::uint8_t> row(std::size_t(image.width) * 4);
    for (DWORD y = 0; y < image.height; ++y) {
        if (!SaveStream::ReadBytes(file, row.data(), row.size()))
            return false;
        ByteReader reader(row.data(), row.size());
        auto* pixels = static_cast<std::uint32_t*>(image.bits) + std::size_t(y) * image.pitch;
        for (DWORD x = 0; x < image.width; ++x)
            pixels[x] = reader.U32();
    }
    return true;
}

// The pitch passed is the width, in pixels, which is the unit WritePixels and ReadPixels step by.
// Callers test IsEmpty before using the image.
std::unique_ptr<CImageBuffer> NewImage(DWORD width, DWORD height)
{
    return std::make_unique<CImageBuffer>(width, height, PF_A8R8G8B8, static_cast<LONG>(width), 1);
}

// The whole of an open file, from its start.
bool ReadWhole(std::FILE* file, std::vector<std::uint8_t>& bytes)
{
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    bytes.assign(SaveStream::Left(file), 0);
    // The extra fgetc must meet the end of the file, so one longer than Left reported is refused
    // instead of being cut short.
    return SaveStream::ReadBytes(file, bytes.data(), bytes.size()) && std::fgetc(file) == EOF;
}

// A save held in memory, read through the same stream functions as a file; closes the stream
// when it goes. An empty save has no stream: every read of it fails anyway.
class MemoryStream {
public:
    // The stream reads straight from the vector's memory, so the vector must outlive this object
    // and keep its size. Both callers declare the bytes first, which destroys them last.
    explicit MemoryStream(std::vector<std::uint8_t>& bytes)
        : m_file(bytes.empty() ? nullptr : ::fmemopen(bytes.data(), bytes.size(), "rb"))
    {
    }
    ~MemoryStream()
    {
        if (m_file)
            std::fclose(m_file);
    }
    // A copy would close the same stream a second time.
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    std::FILE* Get() const { return m_file; }

private:
    std::FILE* m_file;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------------------

CSaveManager::OpenedFile CSaveManager::OpenForReading(const std::string& enginePath)
{
    // Null stands alike for an empty path, a path that maps to nothing and a file that does not
    // open, so callers need a single test.
    if (enginePath.empty())
        return nullptr;
    const std::string hostPath = MapPath(enginePath);
    return OpenedFile(hostPath.empty() ? nullptr : OpenHostFile(hostPath, "rb"));
}

// Empty without a profile; the path builders pass that on as an empty path, which WriteSave and
// OpenForReading both refuse. Otherwise the path would point into the Users folder itself.
std::string CSaveManager::ProfileFolder() const
{
    if (m_profile.empty())
        return {};
    return CCore::GetInstance()->GetFileManager().GetDataPath() + "..\\Users\\" + m_profile;
}

std::string CSaveManager::CataloguePath(int slot) const
{
    const std::string folder = ProfileFolder();
    if (folder.empty())
        return {};
    char name[32];
    // Three digits are the minimum, not a limit: slot 7 gives Save.007 and slot 1000 gives
    // Save.1000.
    std::snprintf(name, sizeof name, "\\Save.%03d", slot);
    return folder + name;
}

// Takes the slot already made positive: slot -2 arrives as 2 and gives Save002.tmp. With its
// digits before the dot, the name does not match the Save.* search of UpdateTextSav.
std::string CSaveManager::WorkPath(int slot) const
{
    const std::string folder = ProfileFolder();
    if (folder.empty())
        return {};
    char name[32];
    std::snprintf(name, sizeof name, "\\Save%03d.tmp", slot);
    return folder + name;
}

// Lies in the data folder, so this save works without a profile.
std::string CSaveManager::TemporaryPath() const { return CCore::GetInstance()->GetDataFolder() + "\\Save.tmp"; }

// Turns a slot into a path: -2 and below are work files, -1 is the temporary save, and 0 or more
// index the catalogue as last read. A slot past its end gives an empty path, which OpenForReading
// answers with null.
std::string CSaveManager::ReadPath(int slot) const
{
    if (slot <= -2)
        return WorkPath(-slot);
    if (slot == -1)
        return TemporaryPath();
    if (static_cast<std::size_t>(slot) >= m_paths.size())
        return {};
    return m_paths[static_cast<std::size_t>(slot)];
}

std::string CSaveManager::RestorePath(int slot, int userValue) const
{
    (void)userValue;
    return ReadPath(slot);
}

void CSaveManager::LogReadError(const char* operation, const std::string& path)
{
    DebugLog("Erreur ( CSaveManager \\ %s ) : Erreur lecture sauvegarde %s !\n", operation, path.c_str());
}

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------

bool CSaveManager::SaveGame(int slot, const char* description, int userValue)
{
    std::string path;
    bool catalogue = false;
    // A slot of 0 or more is always its catalogue file, described or not, so that the quick
    // save (slot 0, no description) lands where the quick load (catalogue entry 0) reads.
    if (slot <= -2) {
        // Made positive the same way as in ReadPath, so a work file is read back under the slot
        // that wrote it.
        path = WorkPath(-slot);
    } else if (slot == -1 && !description) {
        path = TemporaryPath();
    } else {
        path = CataloguePath(slot);
        catalogue = true;
    }
    // The thumbnail goes with the kind of file: catalogue files carry one, the temporary save
    // and the work files never do, so every reader finds what it expects.
    if (!WriteSave(path, CutDescription(description), userValue, catalogue))
        return false;
    // The slot's old file goes only now that its replacement is complete.
    if (catalogue && slot >= 0 && static_cast<std::size_t>(slot) < m_paths.size()) {
        // Both paths are mapped before they are compared, because two spellings can name one host
        // file. When the slot already pointed at the file just written, deleting the old path
        // would delete the new save.
        const std::string& old = m_paths[static_cast<std::size_t>(slot)];
        if (MapPath(old) != MapPath(path))
            DeleteFileA(old.c_str());
    }
    return true;
}

bool CSaveManager::WriteSave(const std::string& path, const std::string& description, int userValue, bool thumbnail)
{
    const std::string hostPath = path.empty() ? std::string() : MapPath(path);
    if (hostPath.empty())
        return false;
    int error = 0;
    // Turns false only when the check ran and refused the new file, which lets the log below tell
    // a failed read-back from a failed write.
    bool readBack = true;
    const bool written = WriteFileReplacing(
        hostPath, [&](std::FILE* file) { return WriteFile(file, description, userValue, thumbnail); }, error,
        [&](const std::string& newFile) { return readBack = ReadsBack(newFile, thumbnail); });
    if (written)
        return true;
    if (error != 0)
        DebugLog("Erreur ( CSaveManager \\ SaveGame ) : Erreur ecriture sauvegarde %s : %s !\n", path.c_str(),
                 std::strerror(error));
    else if (!readBack)
        DebugLog("Erreur ( CSaveManager \\ SaveGame ) : Relecture impossible de la sauvegarde %s !\n", path.c_str());
    else
        DebugLog("Erreur ( CSaveManager \\ SaveGame ) : Erreur ecriture sauvegarde %s !\n", path.c_str());
    return false;
}

// The order here is the order ReadHeader and CheckSave read in: magic, version, count,
// description, date, user block, thumbnail, entries. A change to one side needs the same change to
// the other.
bool CSaveManager::WriteFile(std::FILE* file, const std::string& description, int userValue, bool thumbnail)
{
    if (!SaveStream::WriteBytes(file, Magic, sizeof Magic) || !SaveStream::WriteU8(file, Version))
        return false;
    // The count written first only holds the place, because an item name variable becomes one
    // entry per item. With three marked variables, one of them for items, and four items carried,
    // 3 is written here and 2 + 4 = 6 replaces it at the end.
    const long countAt = std::ftell(file);
    if (countAt < 0 || !SaveStream::WriteU32(file, static_cast<std::uint32_t>(m_variables.size())))
        return false;
    if (!SaveStream::WriteText(file, description) || !SaveStream::WriteText(file, Date()) ||
        !WriteUserBlock(file, userValue))
        return false;
    if (thumbnail && !WriteThumbnail(file))
        return false;
    const int count = WriteState(file);
    if (count < 0)
        return false;
    // The new count has the same four bytes as the first, so nothing after it moves. The file
    // position is left just behind the count, not at the end.
    return std::fseek(file, countAt, SEEK_SET) == 0 && SaveStream::WriteU32(file, static_cast<std::uint32_t>(count));
}

// Writes nothing, and ReadUserBlock reads nothing. The two must agree byte for byte, since the
// thumbnail or the first entry follows directly.
bool CSaveManager::WriteUserBlock(std::FILE* file, int userValue)
{
    (void)file;
    (void)userValue;
    return true;
}

// Runs the same CheckSave as RestoreGame on the bytes read back, so a save that RestoreGame could
// not parse is reported as failed at once. No thumbnail is asked for, as only its validity counts
// here.
bool CSaveManager::ReadsBack(const std::string& hostPath, bool thumbnail)
{
    OpenedFile file(OpenHostFile(hostPath, "rb"));
    std::vector<std::uint8_t> bytes;
    if (!file || !ReadWhole(file.get(), bytes))
        return false;
    MemoryStream memory(bytes);
    const bool whole = memory.Get() && CheckSave(memory.Get(), thumbnail, nullptr);
    // The check has staged every entry it read; this save is not being restored, so they are
    // dropped whatever the outcome.
    DropAllStaged();
    return whole;
}

// Takes the time from m_clock, whereas GetSaveTime asks Windows directly.
std::string CSaveManager::Date() const
{
    SYSTEMTIME now;
    m_clock(&now);
    return DateText(now);
}

// The fifth day of the third month begins 05/03 on a French layout and 03/05 on others. The order
// is not recorded in the save, but ReadHeader reads the date only to get past it.
std::string CSaveManager::DateText(const SYSTEMTIME& time)
{
    const bool dayFirst = IsFrenchLayout();
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", dayFirst ? time.wDay : time.wMonth,
                  dayFirst ? time.wMonth : time.wDay, time.wYear, time.wHour, time.wMinute, time.wSecond);
    return text;
}

// A null or empty description becomes DefaultDescription. The limit is in bytes, so the text is
// walked character by character from the start: in a double-byte code page a trail byte cannot be
// told from a single character by looking at it alone.
std::string CSaveManager::CutDescription(const char* description)
{
    std::string text = description && *description ? description : DefaultDescription;
    if (text.size() <= MaxDescription)
        return text;
    const int codePage = MbGetCodePage();
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t width = MbIsLeadByte(codePage, static_cast<unsigned char>(text[end])) ? 2 : 1;
        // With one byte left below the limit and a two-byte character next, the loop stops one
        // byte short instead of keeping half a character. The text is longer than the limit here,
        // so end stays inside it and the resize only shortens.
        if (end + width > MaxDescription)
            break;
        end += width;
    }
    text.resize(end);
    return text;
}

// The text lives in m_saveTime, so the returned pointer is good until the next call. Unlike the
// date in the file it has no seconds.
const char* CSaveManager::GetSaveTime()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    const bool dayFirst = IsFrenchLayout();
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", dayFirst ? now.wDay : now.wMonth,
                  dayFirst ? now.wMonth : now.wDay, now.wYear, now.wHour, now.wMinute);
    m_saveTime = text;
    return m_saveTime.c_str();
}

bool CSaveManager::WriteThumbnail(std::FILE* file)
{
    // Failing here fails the whole save. After ReleaseSurfaces there is no capture, so catalogue
    // saves are refused until RefreshSurfaces, while the temporary save and the work files, which
    // carry no thumbnail, can still be written.
    if (!m_fileImage || !m_capture)
        return false;
    if (!SaveStream::WriteU32(file, m_width) || !SaveStream::WriteU32(file, m_height))
        return false;
    // The capture has the display's pixel format; going through m_fileImage gives the file one
    // fixed format whatever the display uses.
    ConvertSurface(m_fileImage.get(), m_capture.get());
    if (!WritePixels(file, *m_fileImage))
        return false;
    // The picture just saved also becomes the one DrawThumbnail shows, provided a thumbnail was
    // already marked as loaded.
    if (m_shown)
        Tarnwel::CDirectDrawSurface::Copy(m_shown.get(), m_capture.get(), 0);
    return true;
}

// Returns the number of entries written, which WriteFile stores as the count, or -1 as soon as one
// cannot be written.
int CSaveManager::WriteState(std::FILE* file)
{
    CScriptManager& scripts = CCore::GetInstance()->GetScriptManager();
    CInterface* inventory = CCore::GetInstance()->GetMainInterface();
    int count = 0;
    for (const auto& [name, type] : m_variables) {
        bool written = false;
        switch (type) {
        case NumberEntry: {
            // Starts at 0, as the text starts empty and the flag false below: a global whose read
            // leaves the value alone is still written and counted, with that default.
            float value = 0;
            ScriptGetGlobalNumber(name.c_str(), value);
            written = SaveStream::WriteU8(file, NumberEntry) && SaveStream::WriteText(file, name) &&
                      SaveStream::WriteF32(file, value);
            break;
        }
        case TextEntry: {
            std::string value;
            ScriptGetGlobalString(name.c_str(), value);
            written = SaveStream::WriteU8(file, TextEntry) && SaveStream::WriteText(file, name) &&
                      SaveStream::WriteText(file, value);
            break;
        }
        case FlagEntry: {
            bool value = false;
            ScriptGetGlobalBool(name.c_str(), value);
            written = SaveStream::WriteU8(file, FlagEntry) && SaveStream::WriteText(file, name) &&
                      SaveStream::WriteU8(file, value ? 1 : 0);
            break;
        }
        case ItemNameEntry: {
            // True from the start, because an empty inventory or a missing interface writes no
            // entry and is no failure.
            written = true;
            // Every item name is an entry of its own; the marked name itself is not written.
            for (const char* item = inventory ? inventory->GetNextItemName(true) : nullptr; item && written;
                 item = inventory->GetNextItemName(false)) {
                written = SaveStream::WriteU8(file, ItemNameEntry) && SaveStream::WriteText(file, item);
                count += written ? 1 : 0;
            }
            if (!written)
                return -1;
            // Skips the increment below: each item was counted as it was written, and the marked
            // variable is not an entry itself.
            continue;
        }
        case ArrayEntry:
            // Only the type byte is written here; the script manager writes the rest, which
            // ReadState passes over with SkipArrayFields.
            written = SaveStream::WriteU8(file, ArrayEntry) && scripts.SaveGlobalArray(file, name.c_str());
            break;
        default:
            return -1;
        }
        if (!written)
            return -1;
        ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------

bool CSaveManager::ReadHeader(std::FILE* file, Header& header, std::size_t maxDescription)
{
    char magic[sizeof Magic] = {};
    std::uint8_t version = 0;
    std::string date;
    // The chain reads the fields in file order and stops at the first that fails, so the header
    // may be partly filled on false. On true the stream stands at the thumbnail, or at the first
    // entry of a save without one.
    return SaveStream::ReadBytes(file, magic, sizeof magic) && std::memcmp(magic, Magic, sizeof Magic) == 0 &&
           SaveStream::ReadU8(file, version) && version == Version && SaveStream::ReadU32(file, header.count) &&
           SaveStream::ReadText(file, header.description, maxDescription) && SaveStream::ReadShortText(file, date) &&
           ReadUserBlock(file, header);
}

bool CSaveManager::ReadUserBlock(std::FILE* file, Header& header)
{
    (void)file;
    // There is no block to read, so the value is a fixed -1 and the stream does not move.
    header.userData = -1;
    return true;
}

bool CSaveManager::RestoreGame(int slot, int userValue)
{
    const std::string path = RestorePath(slot, userValue);
    OpenedFile file = OpenForReading(path);
    if (!file)
        return false;
    std::vector<std::uint8_t> bytes;
    const bool read = ReadWhole(file.get(), bytes);
    // The file is closed before anything is applied; the check and the restore both work on the
    // copy in memory and so see the same bytes.
    file.reset();
    MemoryStream memory(bytes);
    std::unique_ptr<CImageBuffer> thumbnail;
    // Nothing changes until the whole file is known good; then everything is applied.
    if (!read || !memory.Get() || !CheckSave(memory.Get(), slot >= 0, &thumbnail) || !ApplyEntries(memory.Get())) {
        // If an entry failed halfway, ApplyEntries has already put the globals and the inventory
        // back; only the staged entries remain to be dropped.
        DropAllStaged();
        LogReadError("RestoreGame", path);
        return false;
    }
    // Runs after the last point at which the restore can still fail, since the globals can no
    // longer be put back once ApplyEntries has returned.
    ApplyStaged();
    DropAllStaged();
    // Null for the temporary save and the work files, whose restore leaves the thumbnail on show
    // unchanged.
    if (thumbnail)
        ShowThumbnail(*thumbnail);
    return true;
}

// Expects the stream at its start. On true m_staged holds the entries in file order, and array
// entries hold positions in this stream, so ApplyEntries must be given the same one.
bool CSaveManager::CheckSave(std::FILE* file, bool thumbnail, std::unique_ptr<CImageBuffer>* thumbnailImage)
{
    DropAllStaged();
    Header header;
    if (!ReadHeader(file, header))
        return false;
    if (thumbnail) {
        // Decoded even when the caller wants no image: the entries begin right behind it, and a
        // bad thumbnail makes the save invalid.
        std::unique_ptr<CImageBuffer> image = ReadThumbnailImage(file);
        if (!image)
            return false;
        if (thumbnailImage)
            *thumbnailImage = std::move(image);
    }
    for (std::uint32_t i = 0; i < header.count; ++i) {
        const int type = ReadState(file);
        // ReadState answers -1 for a failed read and the bare type for one it does not know, hence
        // a test at both ends of the range.
        if (type <= 0 || type > LastEntryType())
            return false;
    }
    // Bytes past the counted entries are entries the count does not own.
    return std::fgetc(file) == EOF && StagedWhole();
}

// Clears the entries staged here and whatever DropStaged looks after. CheckSave starts with it
// because ReadState only appends: leftovers of an earlier check would be applied along with the
// new save.
void CSaveManager::DropAllStaged()
{
    m_staged.clear();
    DropStaged();
}

bool CSaveManager::ApplyEntries(std::FILE* file)
{
    CCore& core = *CCore::GetInstance();
    CInterface* inventory = core.GetMainInterface();
    // A copy of the list, taken before the first entry can empty the inventory, so that the same
    // items can be added again in their order.
    const std::vector<CItem*> items = inventory ? inventory->GetItems() : std::vector<CItem*>();
    // Must be made before the loop, while the globals still have their old values for Restore to
    // bring back.
    CScriptGlobalsUndo globals(core.GetScriptManager().GetLuaState());
    bool inventoryEmptied = false;
    for (const StagedEntry& entry : m_staged) {
        if (ApplyEntry(entry, file, inventoryEmptied))
            continue;
        // The first entry that fails undoes the ones before it. The inventory is cleared before
        // the old items return, otherwise items added by the restore, or never removed, would be
        // in it twice.
        globals.Restore();
        if (inventory) {
            inventory->ClearItems();
            for (CItem* item : items)
                inventory->AddItem(item);
        }
        return false;
    }
    // A save made with an empty inventory holds no item name to empty it on.
    const bool inventoryMarked = std::any_of(m_variables.begin(), m_variables.end(),
                                             [](const auto& variable) { return variable.second == ItemNameEntry; });
    // Without a marked item name the inventory is no part of the save and is left alone.
    if (!inventoryEmptied && inventoryMarked && inventory)
        inventory->ClearItems();
    return true;
}

bool CSaveManager::ApplyEntry(const StagedEntry& entry, std::FILE* file, bool& inventoryEmptied)
{
    switch (entry.type) {
    case NumberEntry:
        return ScriptSetGlobalNumber(entry.name.c_str(), entry.number);
    case TextEntry:
        return ScriptSetGlobalString(entry.name.c_str(), entry.text.c_str());
    case FlagEntry:
        return ScriptSetGlobalBool(entry.name.c_str(), entry.flag);
    case ItemNameEntry: {
        // The first item name of a restore empties the inventory it refills.
        CInterface* inventory = CCore::GetInstance()->GetMainInterface();
        // The exchange returns the old value, so only the first item name finds false and clears;
        // the second finds true and simply adds.
        if (!std::exchange(inventoryEmptied, true) && inventory)
            inventory->ClearItems();
        // Without an add function the item is passed over and counts as applied; with one, a
        // negative result fails the restore.
        const auto add = CCoreServices::Get().addInventoryItem;
        return !add || add(entry.name.c_str()) >= 0;
    }
    // Only array entries get here, because ReadState stages no type besides the five it reads.
    default:
        // The script reads its array where the check found it, and must end where it ended.
        return std::fseek(file, entry.arrayAt, SEEK_SET) == 0 &&
               CCore::GetInstance()->GetScriptManager().LoadGlobalArray(file) && std::ftell(file) == entry.arrayEnd;
    }
}

// Reads one entry and stages it without touching the game. Returns its type, or -1 when the file
// ends or a field cannot be read.
int CSaveManager::ReadState(std::FILE* file)
{
    std::uint8_t type = 0;
    if (!SaveStream::ReadU8(file, type))
        return -1;
    StagedEntry entry;
    entry.type = type;
    bool read = false;
    switch (type) {
    case NumberEntry:
        read = SaveStream::ReadText(file, entry.name) && SaveStream::ReadF32(file, entry.number);
        break;
    case TextEntry:
        read = SaveStream::ReadText(file, entry.name) && SaveStream::ReadText(file, entry.text);
        break;
    case FlagEntry: {
        std::uint8_t value = 0;
        read = SaveStream::ReadText(file, entry.name) && SaveStream::ReadU8(file, value);
        // Only 1 is true; another value, such as 2, is taken as false and does not make the save
        // invalid.
        entry.flag = value == 1;
        break;
    }
    case ItemNameEntry:
        read = SaveStream::ReadText(file, entry.name);
        break;
    case ArrayEntry:
        // The position just behind the type byte, where LoadGlobalArray has to start. The end
        // noted after the skip lets ApplyEntry see whether the script read exactly the same bytes.
        entry.arrayAt = std::ftell(file);
        read = entry.arrayAt >= 0 && SaveStream::SkipArrayFields(file);
        entry.arrayEnd = std::ftell(file);
        break;
    default:
        // 0 is no entry at all; 6 and above are a derived class's to read.
        return type;
    }
    if (!read)
        return -1;
    m_staged.push_back(std::move(entry));
    return type;
}

// Leaves the surfaces and the thumbnail on show untouched, so a save can be checked without
// changing the screen. On success the stream stands behind the pixels.
std::unique_ptr<CImageBuffer> CSaveManager::ReadThumbnailImage(std::FILE* file)
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!SaveStream::ReadU32(file, width) || !SaveStream::ReadU32(file, height))
        return nullptr;
    std::size_t bytes = 0;
    // Tested before the image is made, so a damaged size cannot cause a huge allocation: 160 by
    // 120 at 4 bytes a pixel needs 76800 bytes still left in the file.
    if (width == 0 || height == 0 || width > MaxImageSide || height > MaxImageSide ||
        !ImageBytes(width, height, 4, bytes) || bytes > SaveStream::Left(file))
        return nullptr;
    std::unique_ptr<CImageBuffer> stored = NewImage(width, height);
    if (stored->IsEmpty() || !ReadPixels(file, *stored))
        return nullptr;
    // Without m_fileImage there is no current size to scale to, and the image is returned as
    // stored.
    if (!m_fileImage || (width == m_width && height == m_height))
        return stored;
    // Made at another resolution: scaled into the current size.
    std::unique_ptr<CImageBuffer> scaled = NewImage(m_width, m_height);
    if (scaled->IsEmpty())
        return nullptr;
    CSoftBlit(scaled.get(), WholeRect(*scaled), stored.get(), WholeRect(*stored), 0).Run();
    return scaled;
}

void CSaveManager::ShowThumbnail(CImageBuffer& image)
{
    if (!m_fileImage)
        return;
    // Must come first, as the two conversions below take m_fileImage as their source. The copy in
    // m_lastImage is what RefreshSurfaces repaints the shown surface from.
    ConvertSurface(m_fileImage.get(), &image);
    if (m_shown)
        ConvertSurface(m_shown.get(), m_fileImage.get());
    if (m_lastImage)
        ConvertSurface(m_lastImage.get(), m_fileImage.get());
    m_thumbnailLoaded = true;
}

bool CSaveManager::ReadThumbnail(std::FILE* file)
{
    std::unique_ptr<CImageBuffer> image = ReadThumbnailImage(file);
    if (!image)
        return false;
    ShowThumbnail(*image);
    return true;
}

bool CSaveManager::SelectGameSav(int slot)
{
    if (m_paths.empty())
        return false;
    // The unsigned cast turns a negative slot into a very large number, so one test covers both
    // ends.
    if (static_cast<unsigned>(slot) >= m_paths.size()) {
        // Makes DrawThumbnail draw nothing, so the previous save's picture does not stay up for a
        // slot that has no entry.
        m_thumbnailLoaded = false;
        return false;
    }
    const std::string& path = m_paths[static_cast<std::size_t>(slot)];
    OpenedFile file = OpenForReading(path);
    if (!file)
        return false;
    Header header;
    // Only the header and the thumbnail are read; true does not mean that RestoreGame will accept
    // the entries behind them.
    if (ReadHeader(file.get(), header) && ReadThumbnail(file.get()))
        return true;
    LogReadError("SelectGameSav", path);
    return false;
}

bool CSaveManager::IsEmptySav(int slot)
{
    // Slots past the catalogue are empty; negative slots skip the catalogue tests and are judged
    // by their file alone.
    if (slot >= 0 && static_cast<std::size_t>(slot) >= m_paths.size())
        return true;
    // Slot 0 has an entry even when no file exists. m_anySave dates from the last UpdateTextSav,
    // not from this call.
    if (slot >= 0 && (m_paths.empty() || (!m_anySave && slot == 0)))
        return true;
    OpenedFile file = OpenForReading(ReadPath(slot));
    Header header;
    // A readable header is enough to count as not empty; the entries are not looked at.
    return !file || !ReadHeader(file.get(), header);
}

bool CSaveManager::GetUserdataSav(int slot, int& value)
{
    (void)slot;
    (void)value;
    // This class stores no user value, so the caller's variable is left as it was.
    return false;
}

// ---------------------------------------------------------------------------------------
// The catalogue and the marked variables
// ---------------------------------------------------------------------------------------

void CSaveManager::UpdateTextSav(const char* profile)
{
    // Emptied before the name is checked, so a refused profile leaves an empty catalogue and not
    // the previous profile's.
    m_texts.clear();
    m_paths.clear();
    m_anySave = false;
    const std::string name = profile ? profile : "";
    if (!IsFolderName(name)) {
        DebugLog("Erreur ( CSaveManager \\ UpdateTextSav ) : Nom de profil invalide %s !\n", name.c_str());
        // With no profile ProfileFolder is empty, and saves to catalogue slots and work files are
        // refused until a valid name comes.
        m_profile.clear();
        return;
    }
    m_profile = name;
    const std::string folder = ProfileFolder();
    RemoveStaleTemporaries(folder, std::string(ReplacingPrefix) + "Save*");
    // The display reset's temporary save is written the same way, in the data folder.
    const std::string dataFolder = CCore::GetInstance()->GetDataFolder();
    if (!dataFolder.empty())
        RemoveStaleTemporaries(dataFolder, std::string(ReplacingPrefix) + "Save.tmp.*");
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\Save.*").c_str(), &found);
    // The search serves only to learn whether one such file exists; the listing itself tries the
    // numbers in turn.
    m_anySave = search != INVALID_HANDLE_VALUE;
    if (m_anySave)
        FindClose(search);

    // Entry 0, the quick save, is listed with an empty text whether or not its file exists. It
    // keeps both lists in step and makes index i stand for file number i.
    m_texts.emplace_back();
    m_paths.push_back(CataloguePath(0));
    ListSaves();
}

void CSaveManager::ListSaves()
{
    // Entry i is the file numbered i: the catalogue stops at the first number missing or
    // damaged.
    for (int i = 1;; ++i) {
        const std::string path = CataloguePath(i);
        OpenedFile file = OpenForReading(path);
        Header header;
        // With files 1, 2 and 4 present the list ends after 2, and slot 4 then counts as empty.
        // Skipping a gap instead would break the match between index and file number.
        if (!file || !ReadHeader(file.get(), header))
            return;
        m_texts.push_back(std::move(header.description));
        m_paths.push_back(path);
    }
}

void CSaveManager::RemoveStaleTemporaries(const std::string& folder, const std::string& pattern)
{
    // Saves are written on the main thread only: no save is under way while the catalogue is
    // read, so every new file of a save still there was left by one that never finished.
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    // The names are gathered first and the search closed, so no file is deleted while the folder
    // is still being enumerated.
    std::vector<std::string> names;
    do
        names.emplace_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    for (const std::string& stale : names)
        DeleteFileA((folder + "\\" + stale).c_str());
}

// The pointer goes into m_texts and is good until the next UpdateTextSav. Null means out of range,
// while entry 0 gives an empty text.
const char* CSaveManager::GetTextSav(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_texts.size())
        return nullptr;
    return m_texts[static_cast<std::size_t>(index)].c_str();
}

bool CSaveManager::AddVariableSav(const char* name, int type)
{
    if (!name)
        return false;
    // A name already marked keeps its first type and gives false. The type is not checked here:
    // one that WriteState does not handle makes every later save fail.
    return m_variables.emplace(name, type).second;
}

// ---------------------------------------------------------------------------------------
// Thumbnails
// ---------------------------------------------------------------------------------------

bool CSaveManager::CreateSurfaces(float scale)
{
    const CCore* core = CCore::GetInstance();
    // Adding a half before floor rounds to the nearest pixel: 1366 at a scale of 0.125 is 170.75,
    // which gives 171.
    const auto width = static_cast<DWORD>(std::floor(core->GetScreenWidth() * scale + 0.5f));
    const auto height = static_cast<DWORD>(std::floor(core->GetScreenHeight() * scale + 0.5f));
    return CreateSurfaces(width, height);
}

bool CSaveManager::CreateSurfaces(DWORD width, DWORD height)
{
    // The size is kept even when it is refused below, but every image is dropped first, so after a
    // failure the null pointers are what the other methods go by.
    m_width = width;
    m_height = height;
    m_shown.reset();
    m_capture.reset();
    m_lastImage.reset();
    m_fileImage.reset();
    // A size no image takes is a failed start-up, not saves that fail later one by one.
    if (width == 0 || height == 0 || width > MaxImageSide || height > MaxImageSide)
        return false;
    m_lastImage = NewImage(width, height);
    m_fileImage = NewImage(width, height);
    if (m_lastImage->IsEmpty() || m_fileImage->IsEmpty()) {
        // Both go together, so that m_fileImage being set also means that m_lastImage is.
        m_lastImage.reset();
        m_fileImage.reset();
        return false;
    }
    MakeDisplaySurfaces();
    return true;
}

// Asks for the display format on each call, since it may differ after a display reset. The new
// surfaces replace the old ones and do not take over their pictures.
void CSaveManager::MakeDisplaySurfaces()
{
    const unsigned format = CCore::GetInstance()->GetDisplayPixelFormat();
    m_shown = std::make_unique<Tarnwel::CDirectDrawSurface>();
    m_shown->Create(m_width, m_height, format, SurfaceFlags);
    m_capture = std::make_unique<Tarnwel::CDirectDrawSurface>();
    m_capture->Create(m_width, m_height, format, SurfaceFlags);
}

// Lets go of the display's surfaces only; m_lastImage stays in memory so that RefreshSurfaces can
// restore the picture.
void CSaveManager::ReleaseSurfaces()
{
    m_shown.reset();
    m_capture.reset();
}

void CSaveManager::RefreshSurfaces()
{
    MakeDisplaySurfaces();
    // There is one last image for two surfaces: it goes to the shown one when a thumbnail has been
    // loaded, otherwise to the capture.
    if (m_lastImage)
        ConvertSurface(m_thumbnailLoaded ? m_shown.get() : m_capture.get(), m_lastImage.get());
}

bool CSaveManager::UpdateGameSav()
{
    Tarnwel::CDirectDrawSurface* screen = CCore::GetInstance()->GetBackBuffer();
    // Having nothing to capture is no failure: the answer is true and the earlier capture stays.
    if (!m_capture || !screen || !screen->GetSurface())
        return true;
    Tarnwel::CDirectDrawSurface::Copy(m_capture.get(), screen, 0);
    // A copy in memory, which survives ReleaseSurfaces when the capture does not.
    if (m_lastImage)
        ConvertSurface(m_lastImage.get(), m_capture.get());
    return true;
}

void CSaveManager::DrawThumbnail(int x, int y, Tarnwel::CDirectDrawSurface* target, int unused)
{
    (void)unused;
    if (!m_thumbnailLoaded || !m_shown || !target)
        return;
    // An x of 0 copies to the target without a rectangle, and y is then ignored.
    if (x == 0) {
        Tarnwel::CDirectDrawSurface::Copy(target, m_shown.get(), 0);
        return;
    }
    // Inclusive corners again: x = 100 with a width of 160 covers the columns 100 to 259.
    const CClipRect to(x, y, x + static_cast<LONG>(m_width) - 1, y + static_cast<LONG>(m_height) - 1);
    Tarnwel::CDirectDrawSurface::Blt(target, to, m_shown.get(), WholeRect(*m_shown), 0);
}
