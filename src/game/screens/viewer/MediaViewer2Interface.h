#pragma once

// The page viewer's interface: its script declares pages and their items through text
// commands (OnCommand), and the interface shows one page at a time over the common page,
// moves between pages on the navigation buttons or on a timer, can end on a key or a click,
// drags sliders, and tells its script what the player does.

#include "core/ui/Interface.h"
#include "game/screens/viewer/MVPage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CLstBoxItem;

class CMediaViewer2Interface : public CInterface {
public:
    static constexpr int Width = 640;
    static constexpr int Height = 480;
    static constexpr std::int32_t NoTimer = -1;
    // The transition a timed page change starts while the page transition is on.
    static constexpr int PageTransition = 25;
    // What the items' own notifications carry as their target: the interface has no 32-bit
    // form, so the scripts get 0.
    static constexpr std::uint32_t NotifyTarget = 0;
    // The engine key codes that, with the left button, end the screen while quit on click is on.
    static constexpr std::uint32_t EscapeKey = 1;
    static constexpr std::uint32_t SpaceKey = 57;
    // The areas of the navigation buttons.
    static constexpr const char* FirstPageName = "MV_FirstPage";
    static constexpr const char* PreviousPageName = "MV_PreviousPage";
    static constexpr const char* NextPageName = "MV_NextPage";
    static constexpr const char* LastPageName = "MV_LastPage";

    CMediaViewer2Interface();
    // The closing steps, then the pages with their areas and widgets.
    ~CMediaViewer2Interface() override;

    //-- The interface
    // The base's, then the script's Initialize; false when either fails.
    bool Create(const char* script) override;
    // The closing steps, then the base's.
    void Destroy() override;
    // The mouse, the page timer, the quit watch, the slider drag, then the script's update.
    void Update(std::uint32_t time) override;
    // The wanted cursor state, then the areas.
    void Draw() override;
    // Navigation on a left press of its buttons; a slider drag started on a press of its
    // knob, ended on its release.
    void OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter) override;
    // The command language; no command answers with a text.
    const char* OnCommand(const char* command, const char* argument) override;

    //-- Pages, numbered from 1; numbers outside the pages do nothing
    void DisplayPage(std::uint32_t number);
    void DisplayFirstPage();
    void DisplayPreviousPage();
    void DisplayNextPage();
    void DisplayLastPage();

    //-- State
    CMVPage& GetCommonPage() { return m_common; }
    std::size_t GetPageCount() const { return m_pages.size(); }
    // Null outside the pages.
    CMVPage* GetPage(std::uint32_t number);
    std::uint32_t GetCurrentPage() const { return m_currentPage; }
    std::uint32_t GetPageStartTime() const { return m_pageStart; }
    std::int32_t GetPageDuration() const { return m_pageDuration; }
    bool IsPageTransition() const { return m_pageTransition; }
    bool IsCursorWanted() const { return m_cursorShown; }
    bool IsQuitOnClick() const { return m_quitOnClick; }
    bool IsQuitArmed() const { return m_quitArmed; }
    std::uint32_t GetTextColour() const { return m_textColour; }
    std::uint32_t GetListActiveColour() const { return m_listActiveColour; }
    std::uint32_t GetListInactiveColour() const { return m_listInactiveColour; }
    std::uint32_t GetListDisabledColour() const { return m_listDisabledColour; }
    std::uint32_t GetListFocusColour() const { return m_listFocusColour; }
    // The slider being dragged, or null.
    CMVItem* GetDraggedSlider();
    std::int32_t GetDragY() const { return m_dragY; }

private:
    // Where a record is: page 0 the common page.
    struct CItemPlace {
        std::uint32_t page;
        std::size_t index;
    };
    using Command = void (CMediaViewer2Interface::*)(const char* argument);
    struct CCommandWord {
        const char* word;
        Command run;
    };
    static const CCommandWord Commands[];

    void CloseScreen();
    // Builds each record and adds its area to the root; a record that cannot be built is left out.
    void BuildPage(CMVPage& page);
    // Takes each record's area out of the root, which no longer hovers it.
    void RemovePage(CMVPage& page);
    void SetBackground(const std::string& file);
    void UpdateNavigation();
    void UpdatePageTimer(std::uint32_t time);
    void UpdateQuitWatch();
    void UpdateSliderDrag();
    bool IsQuitInputDown() const;
    // The first slider of the area's name, in the common page, else in the page shown.
    std::optional<CItemPlace> FindSlider(const std::string& name);
    // The records the name-wide commands change: the first of the name in the common page and
    // in each page.
    std::vector<CMVItem*> FirstOfNameInEveryPage(const std::string& name);
    CLstBoxItem* FindBuiltList(const std::string& name);
    // A new record on the page being declared: the common page until the first page exists.
    CMVItem& Declare(std::int32_t kind, const std::string& name, std::int32_t x, std::int32_t y,
                     std::int32_t captionId);
    // A picture or a button: its name, place, caption and file.
    void DeclareFileItem(const char* argument, std::int32_t kind);
    void DeclareButton(const char* argument, const char* name);

    //-- The commands, in the order they are looked up
    void SetDefaultBackground(const char* argument);
    void AddPage(const char* argument);
    void AddText(const char* argument);
    void AddPicture(const char* argument);
    void AddSprite(const char* argument);
    void AddButton(const char* argument);
    void AddButtonFirstPage(const char* argument);
    void AddButtonPreviousPage(const char* argument);
    void AddButtonNextPage(const char* argument);
    void AddButtonLastPage(const char* argument);
    void AddSlider(const char* argument);
    void AddList(const char* argument);
    void AddListSlider(const char* argument);
    void AddSaveItem(const char* argument);
    void DisplayPageCommand(const char* argument);
    void DisplayFirstPageCommand(const char* argument);
    void DisplayLastPageCommand(const char* argument);
    void DisplayPreviousPageCommand(const char* argument);
    void DisplayNextPageCommand(const char* argument);
    void SetPageTransition(const char* argument);
    void QuitIfClick(const char* argument);
    void ShowCursorCommand(const char* argument);
    void SetTextColor(const char* argument);
    void SetListActiveColor(const char* argument);
    void SetListInactiveColor(const char* argument);
    void SetListDisabledColor(const char* argument);
    void SetListFocusColor(const char* argument);
    void SetNotify(const char* argument);
    void SetSprite(const char* argument);
    void SetText(const char* argument);
    void ClearList(const char* argument);
    void AddListText(const char* argument);
    void AddListTextID(const char* argument);
    void SetListSelection(const char* argument);

    CMVPage m_common;
    std::vector<CMVPage> m_pages;
    std::uint32_t m_currentPage = 0;
    std::uint32_t m_pageStart = 0;
    std::int32_t m_pageDuration = NoTimer;
    bool m_pageTransition = false;
    bool m_cursorShown = true;
    bool m_quitOnClick = false;
    bool m_quitArmed = false;
    std::uint32_t m_textColour = CMVItem::DefaultTextColour;
    std::uint32_t m_listActiveColour = CMVItem::DefaultActiveColour;
    std::uint32_t m_listInactiveColour = CMVItem::DefaultInactiveColour;
    std::uint32_t m_listDisabledColour = CMVItem::DefaultDisabledColour;
    std::uint32_t m_listFocusColour = CMVItem::DefaultFocusColour;
    std::optional<CItemPlace> m_draggedSlider;
    std::int32_t m_dragY = -1;
};
