/*
 * Fills, navigates and saves a three-level encyclopedia: chapters hold subchapters, whose lists
 * point at entries of one shared card map. Create empties everything and runs a script to refill
 * it; parents must come first, as a subchapter needs its chapter and a listed card needs both.
 * Beside the chapter and subchapter maps runs a list in order of adding, which turns the positions
 * callers pass into handles. The selection is shared state: a current chapter, a current
 * subchapter kept inside each chapter, and a current card; stepping through cards reads all three.
 * A link flag on each card decides how its line is built.
 */
#include "core/database/DataBase.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "core/Core.h"
#include "foundation/DebugLog.h"
#include "platform/win32/HostFile.h"
#include "platform/win32/PathMapping.h"
#include "platform/win32/ReplaceFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

namespace {

// Appends "@handle[name]" and CR LF, the hyperlink markup of one listed entry.
void AppendLink(std::string& text, std::uint32_t handle, const char* name)
{
    // The longest signed 32-bit decimal, -2147483648, takes 11 characters, so to_chars cannot run
    // out of room here. Handle 4294967295 is written as -1.
    char digits[16];
    // Handles are written as signed decimals, as the link markup has always carried them.
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::int32_t>(handle)).ptr;
    text += '@';
    // to_chars writes no terminating zero, so the digits are appended by their range.
    text.append(digits, end);
    text += '[';
    text += name;
    text += "]\r\n";
}

// The line of an entry that is not a link: the name and the same CR LF, so both kinds of line can
// be mixed in one text.
void AppendPlain(std::string& text, const char* name)
{
    text += name;
    text += "\r\n";
}

// The first position of value in list, or -1.
std::int32_t FirstPosition(const std::vector<std::uint32_t>& list, std::uint32_t value)
{
    // A handle added twice is listed twice; the scan from the front reports the earlier place.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == value)
            return static_cast<std::int32_t>(i);
    return -1;
}

// Valid positions run from 0 to size - 1, so an empty list has none. The sign is tested before the
// cast, which would turn -1 into a huge unsigned number.
bool InList(const std::vector<std::uint32_t>& list, std::int32_t position)
{
    return position >= 0 && static_cast<std::size_t>(position) < list.size();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Building and emptying
// ---------------------------------------------------------------------------------------

bool CDataBase::Create(const char* file)
{
    // Emptying comes first, so a script that cannot be created leaves an empty database, not the
    // previous contents.
    Destroy();
    CScriptManager& scripts = CCore::GetInstance()->GetScriptManager();
    // The script lives under a fresh handle only while this call runs: what it added stays in the
    // maps, and the script itself is destroyed below.
    const std::uint32_t handle = CScriptManager::NewHandle();
    if (!scripts.CreateScript(nullptr, handle, file)) {
        DebugLog("Erreur ( CDataBase \\ Create ) : Erreur création script !");
        return false;
    }
    // The script fills the database from its Initialize; what it fails to add is its own
    // business.
    scripts.InitializeScript(handle);
    if (!scripts.DestroyScript(handle)) {
        DebugLog("Erreur ( CDataBase \\ Create ) : Erreur destruction script !");
        return false;
    }
    // Runs after the script, so it overrides any link flag the script set on a card. LoadCardLinks
    // therefore has to come after Create to have a lasting effect.
    SetAllCardLinks(true);
    return true;
}

void CDataBase::Destroy()
{
    // m_curChapter keeps its old number; the cleared flag is what makes GetCurChapter answer null.
    m_hasCurChapter = false;
    // The subchapter lists hold bare pointers into m_cards, so cards and chapters have to be
    // emptied together. Removing cards alone would leave the lists pointing at freed entries.
    m_cards.clear();
    m_chapters.clear();
    m_chapterIndex.clear();
}

bool CDataBase::AddChapter(std::uint32_t chapter, std::uint32_t nameId)
{
    // try_emplace leaves an existing chapter untouched and reports it through inserted. The branch
    // below then overwrites that chapter with a new one, which has no subchapters and no current
    // subchapter.
    const auto [entry, inserted] = m_chapters.try_emplace(chapter, nameId);
    if (!inserted)
        entry->second = CChapter(nameId);
    // Each handle in this list also has an entry in m_chapters, and Destroy clears both. The
    // lookups by position rely on that when they call at() without a test.
    m_chapterIndex.push_back(chapter);
    // Only the first addition since the last Destroy selects a chapter; later ones leave the
    // selection alone.
    if (m_chapterIndex.size() == 1) {
        m_curChapter = chapter;
        m_hasCurChapter = true;
    }
    return true;
}

bool CDataBase::AddSubChapter(std::uint32_t chapter, std::uint32_t subChapter, std::uint32_t nameId)
{
    const auto found = m_chapters.find(chapter);
    if (found == m_chapters.end()) {
        DebugLog("Erreur ( CDataBase \\ AddSubChapter ) : Erreur chapitre introuvable !");
        return false;
    }
    CChapter& entry = found->second;
    // Assigning through operator[] covers both cases: a new handle gets an entry, a known one has
    // its name and card list replaced.
    entry.subChapters[subChapter] = CSubChapter{nameId, {}};
    entry.subChapterIndex.push_back(subChapter);
    // A chapter's first subchapter becomes its current one. Until then GetChapterByHandle treats
    // the chapter as not found.
    if (entry.subChapterIndex.size() == 1) {
        entry.curSubChapter = subChapter;
        entry.hasCurSubChapter = true;
    }
    return true;
}

bool CDataBase::AddCard(std::uint32_t handle, const CCard* card)
{
    if (!card) {
        DebugLog("Erreur ( CDataBase \\ AddCard ) : Erreur pointeur de fiche invalide !");
        return false;
    }
    // Handle 0 skips the chapter check and enters no subchapter list, so GetCardByHandle finds the
    // card but BuildCardLinkText does not print it.
    if (handle == 0) {
        m_cards[handle] = *card;
        return true;
    }
    const auto chapter = m_chapters.find(card->chapter);
    CSubChapter* subChapter = nullptr;
    if (chapter != m_chapters.end()) {
        const auto found = chapter->second.subChapters.find(card->subChapter);
        if (found != chapter->second.subChapters.end())
            subChapter = &found->second;
    }
    // One test covers a missing chapter and a missing subchapter. It stands before the insertion,
    // so a refused card leaves the map unchanged.
    if (!subChapter) {
        DebugLog("Erreur ( CDataBase \\ AddCard ) : Erreur chapitre introuvable !");
        return false;
    }
    // insert_or_assign gives an iterator to the map's entry, and &* turns it into the address the
    // list keeps. A std::map does not move its entries when others are added, so the address holds
    // until the entry is erased. For a known handle the contents are replaced at the same address.
    subChapter->cards.push_back(&*m_cards.insert_or_assign(handle, *card).first);
    return true;
}

// ---------------------------------------------------------------------------------------
// Chapters and subchapters
// ---------------------------------------------------------------------------------------

CChapter* CDataBase::GetChapterByHandle(std::uint32_t chapter)
{
    const auto found = m_chapters.find(chapter);
    if (found == m_chapters.end() || !found->second.hasCurSubChapter) {
        DebugLog("Erreur ( CDataBase \\ GetChapterByHandle ) : Erreur chapitre introuvable !");
        return nullptr;
    }
    // The pointer leads into the map, so changes through it change the database. It is good until
    // Destroy.
    return &found->second;
}

bool CDataBase::SetCurChapterByHandle(std::uint32_t chapter)
{
    // An unknown handle clears the selection, whereas SetCurChapterByIndex leaves it as it was
    // when its position is out of range.
    if (!m_chapters.contains(chapter)) {
        m_hasCurChapter = false;
        DebugLog("Erreur ( CDataBase \\ SetCurChapterByHandle ) : Erreur chapitre introuvable !");
        return false;
    }
    m_curChapter = chapter;
    m_hasCurChapter = true;
    return true;
}

std::int32_t CDataBase::SetCurChapterByIndex(std::int32_t position)
{
    if (!InList(m_chapterIndex, position)) {
        DebugLog("Erreur ( CDataBase \\ SetCurChapterByIndex ) : Erreur chapitre introuvable !");
        return -1;
    }
    m_curChapter = m_chapterIndex[static_cast<std::size_t>(position)];
    m_hasCurChapter = true;
    // The handle comes back signed, so one above 2147483647 is negative; casting it to unsigned
    // restores it.
    return static_cast<std::int32_t>(m_curChapter);
}

std::int32_t CDataBase::GetChapterIndex(std::uint32_t chapter) const { return FirstPosition(m_chapterIndex, chapter); }

// The flag is tested before the lookup because 0 is also a possible chapter handle, so
// m_curChapter alone cannot say that nothing is selected.
const CChapter* CDataBase::GetCurChapter() const
{
    if (!m_hasCurChapter)
        return nullptr;
    const auto found = m_chapters.find(m_curChapter);
    return found == m_chapters.end() ? nullptr : &found->second;
}

bool CDataBase::SetCurSubChapterByHandle(std::uint32_t chapter, std::uint32_t subChapter)
{
    (void)chapter;
    // No current chapter and a current handle missing from the map both give end(), so one test
    // handles the two.
    const auto found = m_hasCurChapter ? m_chapters.find(m_curChapter) : m_chapters.end();
    if (found == m_chapters.end()) {
        DebugLog("Erreur ( CDataBase \\ SetCurSubChapterByHandle ) : Erreur iterateur de chapitre invalide !");
        return false;
    }
    CChapter& current = found->second;
    if (!current.subChapters.contains(subChapter)) {
        DebugLog("Erreur ( CDataBase \\ SetCurSubChapterByHandle ) : Erreur sous-chapitre invalide !");
        return false;
    }
    // The choice is stored in the chapter, so each chapter remembers its own subchapter when
    // another chapter becomes current.
    current.curSubChapter = subChapter;
    current.hasCurSubChapter = true;
    return true;
}

std::int32_t CDataBase::GetSubChapterIndex(std::uint32_t chapter, std::uint32_t subChapter) const
{
    // An absent chapter and an absent subchapter both give -1, and neither is logged.
    const auto found = m_chapters.find(chapter);
    return found == m_chapters.end() ? -1 : FirstPosition(found->second.subChapterIndex, subChapter);
}

std::uint32_t CDataBase::GetCurSubChapterHandle() const
{
    const CChapter* current = GetCurChapter();
    if (!current) {
        DebugLog("Erreur ( CDataBase \\ GetCurSubChapterHandle ) : Erreur iterateur de chapitre invalide !");
        return 0;
    }
    if (!current->hasCurSubChapter) {
        DebugLog("Erreur ( CDataBase \\ GetCurSubChapterHandle ) : Erreur sous-chapitre invalide !");
        return 0;
    }
    return current->curSubChapter;
}

std::int32_t CDataBase::GetSubChapterHandle(std::int32_t chapterPosition, std::int32_t subChapterPosition) const
{
    if (!InList(m_chapterIndex, chapterPosition)) {
        DebugLog("Erreur ( CDataBase \\ GetSubChapterHandle ) : Erreur chapitre introuvable !");
        return -1;
    }
    // at() is used because operator[] is not available on a const map. It finds the entry, since
    // AddChapter writes list and map together.
    const CChapter& chapter = m_chapters.at(m_chapterIndex[static_cast<std::size_t>(chapterPosition)]);
    if (!InList(chapter.subChapterIndex, subChapterPosition)) {
        DebugLog("Erreur ( CDataBase \\ GetSubChapterHandle ) : Erreur sous-chapitre introuvable !");
        return -1;
    }
    return static_cast<std::int32_t>(chapter.subChapterIndex[static_cast<std::size_t>(subChapterPosition)]);
}

const char* CDataBase::GetChapterName(std::uint32_t chapter) const
{
    const auto found = m_chapters.find(chapter);
    if (found == m_chapters.end()) {
        DebugLog("Erreur ( CDataBase \\ GetChapterName ) : Erreur chapitre introuvable !");
        return nullptr;
    }
    // Only the id is stored; the text is looked up in the string manager at each call.
    return Text(found->second.nameId);
}

const char* CDataBase::GetSubChapterName(std::uint32_t chapter, std::uint32_t subChapter) const
{
    const auto found = m_chapters.find(chapter);
    if (found == m_chapters.end()) {
        DebugLog("Erreur ( CDataBase \\ GetSubChapterName ) : Erreur chapitre introuvable !");
        return nullptr;
    }
    const auto sub = found->second.subChapters.find(subChapter);
    if (sub == found->second.subChapters.end()) {
        DebugLog("Erreur ( CDataBase \\ GetSubChapterName ) : Erreur sous-chapitre introuvable !");
        return nullptr;
    }
    return Text(sub->second.nameId);
}

const char* CDataBase::Text(std::uint32_t id) { return CCore::GetInstance()->GetStringManager().GetString(id); }

// ---------------------------------------------------------------------------------------
// Cards
// ---------------------------------------------------------------------------------------

CCard* CDataBase::GetCardByHandle(std::uint32_t handle)
{
    const auto found = m_cards.find(handle);
    if (found == m_cards.end()) {
        DebugLog("Erreur ( CDataBase \\ GetCardByHandle ) : Erreur card introuvable !");
        return nullptr;
    }
    return &found->second;
}

// Selects from the card upwards, using the chapter and subchapter handles stored in the card
// itself. The steps are not undone on failure: the card is already current when its chapter or
// subchapter turns out to be missing.
bool CDataBase::SetCurCardByHandle(std::uint32_t handle)
{
    const auto card = m_cards.find(handle);
    if (card == m_cards.end()) {
        DebugLog("Erreur ( CDataBase \\ SetCurCardByHandle ) : Erreur Card introuvable !");
        return false;
    }
    m_curCard = static_cast<std::int32_t>(handle);
    m_curChapter = card->second.chapter;
    const auto chapter = m_chapters.find(m_curChapter);
    // The card's chapter handle has already replaced the old one, so the flag must follow the
    // result of the lookup.
    m_hasCurChapter = chapter != m_chapters.end();
    if (!m_hasCurChapter) {
        DebugLog("Erreur ( CDataBase \\ SetCurCardByHandle ) : Erreur chapitre introuvable !");
        return false;
    }
    if (!chapter->second.subChapters.contains(card->second.subChapter)) {
        DebugLog("Erreur ( CDataBase \\ SetCurCardByHandle ) : Erreur souschapitre introuvable !");
        return false;
    }
    // Keeps the chapter's current subchapter in line with the card, because StepCard searches the
    // list of that subchapter.
    chapter->second.curSubChapter = card->second.subChapter;
    chapter->second.hasCurSubChapter = true;
    return true;
}

std::int32_t CDataBase::GetNextCardByHandle() const { return StepCard(Step::Next, "GetNextCardByHandle"); }

std::int32_t CDataBase::GetPrevCardByHandle() const { return StepCard(Step::Previous, "GetPrevCardByHandle"); }

// Finds the current card in the current subchapter's list and returns its neighbour's handle
// without selecting it; a caller moves on by passing the result to SetCurCardByHandle. The
// function name serves only the log messages.
std::int32_t CDataBase::StepCard(Step step, const char* function) const
{
    // -1 is the initial value and means no card was ever selected, which is answered without a log
    // message.
    if (m_curCard == -1)
        return -1;
    const CChapter* chapter = GetCurChapter();
    if (!chapter) {
        DebugLog("Erreur ( CDataBase \\ %s ) : Erreur iterateur de chapitre invalide !", function);
        return -1;
    }
    const auto sub =
        chapter->hasCurSubChapter ? chapter->subChapters.find(chapter->curSubChapter) : chapter->subChapters.end();
    if (sub == chapter->subChapters.end()) {
        DebugLog("Erreur ( CDataBase \\ %s ) : Erreur sous-chapitre invalide !", function);
        return -1;
    }
    const std::vector<const CCardEntry*>& cards = sub->second.cards;
    const auto current = static_cast<std::uint32_t>(m_curCard);
    // The list is searched by handle. The card is not in it if another subchapter was selected
    // after the card, and the answer is then -1.
    const auto found =
        std::find_if(cards.begin(), cards.end(), [current](const CCardEntry* e) { return e->first == current; });
    if (found == cards.end()) {
        DebugLog("Erreur ( CDataBase \\ %s ) : Erreur sous-chapitre suivant introuvable !", function);
        return -1;
    }
    const std::size_t count = cards.size();
    const auto at = static_cast<std::size_t>(found - cards.begin());
    // count is at least 1, since the card was found. With 3 cards, Next from position 2 gives 3 %
    // 3 = 0, and Previous from 0 gives (0 + 3 - 1) % 3 = 2. Adding count first keeps the unsigned
    // subtraction from wrapping below zero. A single card is its own neighbour.
    const std::size_t next = step == Step::Next ? (at + 1) % count : (at + count - 1) % count;
    return static_cast<std::int32_t>(cards[next]->first);
}

// An unknown handle is ignored without a message; LoadCardLinks relies on this for cards that the
// database does not hold.
void CDataBase::SetCardLink(std::uint32_t handle, bool link)
{
    const auto found = m_cards.find(handle);
    if (found != m_cards.end())
        found->second.link = link;
}

bool CDataBase::IsCardLink(std::uint32_t handle) const
{
    const auto found = m_cards.find(handle);
    return found != m_cards.end() && found->second.link;
}

void CDataBase::SetAllCardLinks(bool link)
{
    for (auto& [handle, card] : m_cards)
        card.link = link;
}

namespace {

// A pair of the link file: a handle and its flag.
constexpr std::size_t LinkPairBytes = 5;
// The largest link file read: far more cards than any encyclopedia holds.
constexpr long MaxLinkFileBytes = 4 + 65536 * long(LinkPairBytes);

// Reads a whole file into bytes and returns false if any step fails. An empty path counts as a
// file that cannot be opened.
bool ReadHostFile(const std::string& hostPath, std::vector<std::uint8_t>& bytes)
{
    std::FILE* in = hostPath.empty() ? nullptr : OpenHostFile(hostPath, "rb");
    if (in == nullptr)
        return false;
    const bool sized = std::fseek(in, 0, SEEK_END) == 0;
    // A failed seek or ftell gives -1, which the range test below rejects.
    const long size = sized ? std::ftell(in) : -1;
    // The size is checked before the buffer is resized, so an oversized file costs no memory. The
    // limit is 4 + 65536 * 5 = 327684 bytes.
    bool read = size >= 0 && size <= MaxLinkFileBytes && std::fseek(in, 0, SEEK_SET) == 0;
    if (read) {
        bytes.resize(std::size_t(size));
        read = std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
    }
    // Reached on success and failure alike once the file is open, so the handle does not leak.
    std::fclose(in);
    return read;
}

} // namespace

bool CDataBase::SaveCardLinks(const char* file) const
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    // The number of pairs stands before them in the file, so the linked cards are counted in a
    // first pass. Both passes must use the same condition, or LoadCardLinks would reject the file.
    const auto linked =
        std::count_if(m_cards.begin(), m_cards.end(), [](const auto& entry) { return entry.second.link; });
    out.I32(std::int32_t(linked));
    for (const auto& [handle, card] : m_cards) {
        if (!card.link)
            continue;
        out.U32(handle);
        // Only linked cards get this far, so the flag byte is a constant 1. Two linked cards give
        // 4 + 2 * 5 = 14 bytes.
        out.U8(1);
    }
    const std::string hostPath = file != nullptr ? MapPath(file) : std::string();
    // A null file or a path that maps to nothing leaves hostPath empty, and no write is tried. The
    // content is complete in memory by now, so the callback needs one fwrite, and a short write is
    // reported as failure.
    const bool written = !hostPath.empty() && WriteFileReplacing(hostPath, [&bytes](std::FILE* to) {
        return std::fwrite(bytes.data(), 1, bytes.size(), to) == bytes.size();
    });
    if (!written)
        DebugLog("Erreur ( CDataBase \\ SaveCardLinks ) : Erreur ecriture fichier %s !", file != nullptr ? file : "");
    return written;
}

bool CDataBase::LoadCardLinks(const char* file)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadHostFile(file != nullptr ? MapPath(file) : std::string(), bytes)) {
        DebugLog("Erreur ( CDataBase \\ LoadCardLinks ) : Erreur lecture fichier %s !", file != nullptr ? file : "");
        return false;
    }
    ByteReader in(bytes);
    const std::uint32_t count = in.U32();
    // The remaining length must match the count exactly. After the 4 bytes of the count, a 14-byte
    // file has 10 left: 10 % 5 is 0 and 10 / 5 is 2, so only a count of 2 is accepted. This also
    // bounds the reserve below, as the file size is limited.
    if (in.Failed() || in.Left() % LinkPairBytes != 0 || in.Left() / LinkPairBytes != count) {
        // file is not null here: a null path became an empty host path, which ReadHostFile
        // refused.
        DebugLog("Erreur ( CDataBase \\ LoadCardLinks ) : Erreur fichier %s corrompu !", file);
        return false;
    }
    // The pairs are collected first and applied afterwards, so the flags are not touched until the
    // whole file has been read.
    std::vector<std::pair<std::uint32_t, bool>> links;
    links.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t handle = in.U32();
        links.emplace_back(handle, in.U8() != 0);
    }
    // The file names only linked cards, so all flags are cleared before the listed ones are set.
    // If a handle is listed twice, the later pair wins.
    SetAllCardLinks(false);
    for (const auto& [handle, link] : links)
        SetCardLink(handle, link);
    return true;
}

// ---------------------------------------------------------------------------------------
// Link texts
// ---------------------------------------------------------------------------------------

bool CDataBase::BuildSubChapterLinkText(std::int32_t chapterPosition, std::string& text) const
{
    // On a bad position text keeps its old contents; it is cleared only once the chapter is known.
    if (!InList(m_chapterIndex, chapterPosition)) {
        DebugLog("Erreur ( CDataBase \\ BuildSubChapterLinkText ) : Erreur chapitre introuvable !");
        return false;
    }
    const CChapter& chapter = m_chapters.at(m_chapterIndex[static_cast<std::size_t>(chapterPosition)]);
    return BuildSubChapterLines(chapter, text, "BuildSubChapterLinkText");
}

bool CDataBase::BuildSubChapterLinkTextByHandle(std::uint32_t chapter, std::string& text) const
{
    const auto found = m_chapters.find(chapter);
    if (found == m_chapters.end()) {
        DebugLog("Erreur ( CDataBase \\ BuildSubChapterLinkTextByHandle ) : Le chapitre %d n'existe pas !",
                 static_cast<int>(chapter));
        return false;
    }
    return BuildSubChapterLines(found->second, text, "BuildSubChapterLinkTextByHandle");
}

// Shared by the two public forms, which differ only in how they find the chapter. Lines follow the
// order of adding; subchapter 12 gives "@12[", its name, then "]" and CR LF.
bool CDataBase::BuildSubChapterLines(const CChapter& chapter, std::string& text, const char* function) const
{
    text.clear();
    try {
        for (const std::uint32_t handle : chapter.subChapterIndex)
            AppendLink(text, handle, Text(chapter.subChapters.at(handle).nameId));
    } catch (const std::bad_alloc&) {
        DebugLog("Erreur ( CDataBase \\ %s ) : Erreur allocation liste texte !", function);
        // A partial list is not handed out. Assigning a new string also gives back the storage,
        // which clear() would keep.
        text = std::string();
        return false;
    }
    return true;
}

bool CDataBase::BuildCardLinkText(std::uint32_t chapter, std::uint32_t subChapter, std::string& text) const
{
    const auto found = m_chapters.find(chapter);
    if (found == m_chapters.end()) {
        DebugLog("Erreur ( CDataBase \\ BuildCardLinkText ) : Erreur chapitre introuvable !");
        return false;
    }
    const auto sub = found->second.subChapters.find(subChapter);
    if (sub == found->second.subChapters.end()) {
        DebugLog("Erreur ( CDataBase \\ BuildCardLinkText ) : Erreur sous-chapitre introuvable !");
        return false;
    }
    const CStringManager& strings = CCore::GetInstance()->GetStringManager();
    text.clear();
    try {
        // The list gives the cards in order of adding, while the map would give them in order of
        // handle. The flag is read at this moment, so a text built earlier does not follow a later
        // SetCardLink.
        for (const CCardEntry* entry : sub->second.cards) {
            const CCard& card = entry->second;
            if (card.link)
                AppendLink(text, entry->first, strings.GetString(card.titleId));
            else
                AppendPlain(text, strings.GetString(card.titleId));
        }
    } catch (const std::bad_alloc&) {
        DebugLog("Erreur ( CDataBase \\ BuildCardLinkText ) : Erreur allocation liste texte !");
        text = std::string();
        return false;
    }
    return true;
}
