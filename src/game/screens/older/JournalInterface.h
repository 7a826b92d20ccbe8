#pragma once

// The older journal screen's interface: the journal's entries two columns to a page over a
// full-screen picture, four page buttons, and the in-game interface's back-to-game button,
// borrowed while the screen is open. The game's page words reach its page operations while
// it is the current interface.

#include "core/ui/Interface.h"
#include "game/state/JournalEntry.h"

#include <array>
#include <cstdint>
#include <memory>

class CGameInterface;
class CJpegItem;
class CLayoutArea;
class CLayoutContainer;

class CJournalInterface : public CInterface {
public:
    enum Column : int { LeftColumn = 0, RightColumn = 1 };
    enum PageButton : std::size_t { StartButton, PreviousButton, NextButton, EndButton };
    static constexpr const char* BackgroundName = "JpgJournal";
    static constexpr const char* BackgroundFile = "Jpg\\I_obj_background.jpg";
    // The gap between the entries of a column, a fraction of the column's height.
    static constexpr float EntryGap = 20.0f / 768.0f;
    // The page number the screen opens with, past any page, so that the layout runs to the end.
    static constexpr std::int32_t OpeningPage = 1000;
    // The in-game interface's areas the screen borrows from.
    static constexpr const char* BandName = "BaseInterf";
    static constexpr const char* BackToGameName = "BackToGame";
    static constexpr const char* DummyName = "Dummy";
    // The movie played on a click of a movie entry, and its size.
    static constexpr int MovieWidth = 640;
    static constexpr int MovieHeight = 480;

    CJournalInterface(int width, int height);
    // Destroy, then the base's, which deletes the areas with their items.
    ~CJournalInterface() override;

    //-- The interface
    // Locks the panorama, then the base's creation (false, the panorama still locked, when it
    // fails), the pages and buttons, the borrowed back-to-game button, and the script's
    // Initialize, whose result is returned.
    bool Create(const char* script) override;
    // The back-to-game area goes back to the in-game band, hidden; then the background, the
    // base's part, the mouse centred and the panorama unlocked. Runs once.
    void Destroy() override;
    // The base's, the world's animation clocks, the back-to-game button's animation.
    void Update(std::uint32_t time) override;
    // The background, then the areas.
    void Draw() override;
    void Release() override;
    void Refresh() override;
    // Left button only: a movie entry plays its movie, the page buttons send the game's page
    // words, the back-to-game button sounds on its press and ends the screen on its release.
    void OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter) override;

    //-- Pages: each operation lays the page out anew, even when its number stays
    void PrevPage();
    void NextPage();
    void FirstPage();
    void LastPage();
    // The background picture made again.
    void CreateBackground();
    // Start and Previous enabled past page 1, Next and End before the last page.
    void UpdateButtons();
    // Lays out the page of the journal's page number; the pages before it are laid out only
    // to find where it starts, and a page that overflows raises the page count past itself.
    // An empty journal leaves the columns as they are.
    void FillPage();

    //-- Entry builders: the entry's item in an area at the end of the column; index is the
    // entry's place in the list, which names both
    CLayoutArea* AddTextEntry(int column, std::size_t index, const CJournalEntry& entry);
    CLayoutArea* AddVideoEntry(int column, std::size_t index, const CJournalEntry& entry);
    CLayoutArea* AddComicsEntry(int column, std::size_t index, const CJournalEntry& entry);

    //-- State
    CJpegItem* GetBackground() const { return m_background.get(); }
    CLayoutContainer* GetPageContainer() const { return m_pages; }
    CLayoutContainer* GetDummy() const { return m_dummy; }
    CLayoutContainer* GetColumn(int column) const { return column == LeftColumn ? m_texts1 : m_texts2; }
    CLayoutArea* GetButtonArea(PageButton button) const { return m_buttons[button]; }
    CLayoutArea* GetButtonFrame() const { return m_buttonFrame; }
    // The in-game interface found at creation; null when the main interface is another.
    CGameInterface* GetGameInterface() const { return m_gameInterface; }
    // The back-to-game area while the screen holds it.
    CLayoutArea* GetBorrowedBackToGame() const { return m_backToGame; }

private:
    void CreatePages();
    void CreateButtons();
    void BorrowBackToGame();
    void GiveBackBackToGame();
    void DeleteBackground();
    // The builder of the entry's kind; null for another kind.
    CLayoutArea* AddEntry(int column, std::size_t index, const CJournalEntry& entry);
    // Holds item in the area, which goes at the end of the column.
    CLayoutArea* AddEntryArea(int column, CLayoutArea* area, CItem* item);
    void ClearColumn(CLayoutContainer* column);
    void DeleteChild(CLayoutContainer* column, CLayoutArea* child);
    void PlayMovieOf(const CLayoutArea& area);

    CLayoutContainer* m_pages = nullptr;
    CLayoutContainer* m_dummy = nullptr;
    std::unique_ptr<CJpegItem> m_background;
    std::array<CLayoutArea*, 4> m_buttons{};
    CLayoutArea* m_buttonFrame = nullptr;
    CLayoutContainer* m_texts1 = nullptr;
    CLayoutContainer* m_texts2 = nullptr;
    CGameInterface* m_gameInterface = nullptr;
    CLayoutArea* m_backToGame = nullptr;
    bool m_open = false;
};
