#pragma once

// The encyclopedia: chapters divided into subchapters holding cards, all identified by the
// handles the database script chooses, their names and texts string-table ids. A script
// fills it once; the encyclopedia screen walks it by positions and handles and receives its
// lists as hyperlink texts. The core owns the one database; main thread only.

#include "core/database/Card.h"
#include "core/database/Chapter.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CDataBase {
public:
    CDataBase() = default;
    virtual ~CDataBase() = default;
    CDataBase(const CDataBase&) = delete;
    CDataBase& operator=(const CDataBase&) = delete;

    //-- Building and emptying
    // Empties the database and runs the script of file once, without owner, to fill it; then
    // every card is listed as a link.
    bool Create(const char* file);
    // Deletes every card and chapter; the current card handle stays.
    void Destroy();
    // A handle added again keeps its place in the map, loses its subchapters and is listed
    // once more. The first chapter listed becomes current. Returns true.
    bool AddChapter(std::uint32_t chapter, std::uint32_t nameId);
    // The same for a subchapter of an existing chapter, which loses its cards.
    bool AddSubChapter(std::uint32_t chapter, std::uint32_t subChapter, std::uint32_t nameId);
    // Files a copy of the card under the handle, in its subchapter's list; handle 0 is only
    // stored.
    bool AddCard(std::uint32_t handle, const CCard* card);

    //-- Lookups and selection
    // Only a chapter that has a current subchapter.
    CChapter* GetChapterByHandle(std::uint32_t chapter);
    bool SetCurChapterByHandle(std::uint32_t chapter);
    // The handle of the chapter at that position of the chapter list, now current; -1 past it.
    std::int32_t SetCurChapterByIndex(std::int32_t position);
    // The first position of the chapter in the chapter list, or -1.
    std::int32_t GetChapterIndex(std::uint32_t chapter) const;
    // Looks the subchapter up in the current chapter; the chapter handle is not consulted.
    bool SetCurSubChapterByHandle(std::uint32_t chapter, std::uint32_t subChapter);
    std::int32_t GetSubChapterIndex(std::uint32_t chapter, std::uint32_t subChapter) const;
    // 0 when the current chapter has no current subchapter.
    std::uint32_t GetCurSubChapterHandle() const;
    std::int32_t GetSubChapterHandle(std::int32_t chapterPosition, std::int32_t subChapterPosition) const;
    CCard* GetCardByHandle(std::uint32_t handle);
    // Makes the card current, then its chapter and its subchapter.
    bool SetCurCardByHandle(std::uint32_t handle);
    // The card after (before) the current one in the current subchapter's list, wrapping
    // around; -1 when there is none. The current card stays.
    std::int32_t GetNextCardByHandle() const;
    std::int32_t GetPrevCardByHandle() const;
    // String-table texts; null for an absent chapter or subchapter.
    const char* GetChapterName(std::uint32_t chapter) const;
    const char* GetSubChapterName(std::uint32_t chapter, std::uint32_t subChapter) const;
    void SetCardLink(std::uint32_t handle, bool link);
    bool IsCardLink(std::uint32_t handle) const;
    void SetAllCardLinks(bool link);
    // The cards' link flags in a file (an engine path): the number of pairs (int32), then for
    // each card whose flag is set its handle (int32) and its flag (one byte). The file is
    // replaced whole or not at all.
    bool SaveCardLinks(const char* file) const;
    // Reads such a file whole and checks it before anything changes: then the listed cards
    // take their flags and every other card's flag is cleared; a listed card the database
    // does not hold is passed over. False, the flags as they were, for a missing, cut or
    // overlong file.
    bool LoadCardLinks(const char* file);

    //-- Link texts: one line per entry, "@handle[name]" for a link, ending with CR LF
    // The subchapters of the chapter at that position of the chapter list.
    bool BuildSubChapterLinkText(std::int32_t chapterPosition, std::string& text) const;
    bool BuildSubChapterLinkTextByHandle(std::uint32_t chapter, std::string& text) const;
    // The cards of the subchapter; a card that is not a link gives its title alone.
    bool BuildCardLinkText(std::uint32_t chapter, std::uint32_t subChapter, std::string& text) const;

    //-- State
    const std::vector<std::uint32_t>& GetChapterList() const { return m_chapterIndex; }
    const std::map<std::uint32_t, CCard>& GetCards() const { return m_cards; }
    const std::map<std::uint32_t, CChapter>& GetChapters() const { return m_chapters; }
    // Null when no chapter is current.
    const CChapter* GetCurChapter() const;
    std::uint32_t GetCurChapterHandle() const { return m_curChapter; }
    std::int32_t GetCurCardHandle() const { return m_curCard; }

private:
    enum class Step { Next, Previous };
    std::int32_t StepCard(Step step, const char* function) const;
    bool BuildSubChapterLines(const CChapter& chapter, std::string& text, const char* function) const;
    static const char* Text(std::uint32_t id);

    std::vector<std::uint32_t> m_chapterIndex;
    std::map<std::uint32_t, CCard> m_cards;
    std::map<std::uint32_t, CChapter> m_chapters;
    std::uint32_t m_curChapter = 0;
    bool m_hasCurChapter = false;
    std::int32_t m_curCard = -1;
};
