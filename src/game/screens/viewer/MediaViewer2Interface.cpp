/*
 * Shows a paged screen by moving the areas of the common page and of one numbered page in and out
 * of the root container. Page changes from a navigation button or the timer meet in DisplayPage,
 * which swaps areas, background, timer and button states before it notifies the script. A press on
 * a slider's knob only records where that slider is; the updates that follow move the knob and
 * post its value until the release. Records own their areas, so an area has to leave the root
 * before its record goes.
 */
#include "game/screens/viewer/MediaViewer2Interface.h"

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "core/FrameInput.h"
#include "script/ScriptManager.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/SprItem.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

CMediaViewer2Interface::CMediaViewer2Interface() : CInterface(Width, Height) {}

CMediaViewer2Interface::~CMediaViewer2Interface()
{
    // The areas must be out of the root before the records are cleared, because the base's
    // destructor runs after this body.
    CloseScreen();
    m_pages.clear();
    m_common.items.clear();
}

bool CMediaViewer2Interface::Create(const char* script)
{
    if (!CInterface::Create(script))
        return false;
    return CCore::GetInstance()->GetScriptManager().InitializeScript(GetScriptHandle());
}

void CMediaViewer2Interface::Destroy()
{
    // Runs first because it still needs the script handle to uninitialise the script.
    CloseScreen();
    CInterface::Destroy();
}

void CMediaViewer2Interface::CloseScreen()
{
    CCore* core = CCore::GetInstance();
    if (!core)
        return;
    // Once the interface is destroyed its script is gone, and the second run skips it.
    if (GetScriptManager() && GetScriptHandle() != NoScript)
        GetScriptManager()->UnInitializeScript(GetScriptHandle());
    core->GetCursorState().SetShown(true);
    core->CenterMouse();
    // The root deletes what it holds: the records own their areas.
    RemovePage(m_common);
    if (CMVPage* shown = GetPage(m_currentPage))
        RemovePage(*shown);
}

CMVPage* CMediaViewer2Interface::GetPage(std::uint32_t number)
{
    // Page 0 means that no page is shown, so it gives null like a number past the end. With 3
    // pages, 3 gives index 2, while 0 and 4 give null.
    return number >= 1 && number <= m_pages.size() ? &m_pages[number - 1] : nullptr;
}

CMVItem* CMediaViewer2Interface::GetDraggedSlider()
{
    if (!m_draggedSlider)
        return nullptr;
    // The drag is stored as page and index and looked up on each call, because a record added to a
    // vector may move the others and leave a pointer stale.
    CMVPage* page = m_draggedSlider->page == 0 ? &m_common : GetPage(m_draggedSlider->page);
    return page && m_draggedSlider->index < page->items.size() ? &page->items[m_draggedSlider->index] : nullptr;
}

//-- Pages

void CMediaViewer2Interface::BuildPage(CMVPage& page)
{
    CLayoutContainer* root = GetRoot();
    for (CMVItem& item : page.items) {
        CLayoutArea* area = item.Build(GetScriptHandle(), NotifyTarget);
        if (area && root)
            root->AddChild(area, false);
    }
}

void CMediaViewer2Interface::RemovePage(CMVPage& page)
{
    CLayoutContainer* root = GetRoot();
    if (!root)
        return;
    for (CMVItem& item : page.items) {
        CLayoutArea* area = item.GetArea();
        if (!area)
            continue;
        // The next update finds what lies under the mouse afresh.
        if (GetHoveredArea() == area)
            ClearHoveredArea();
        root->RemoveChild(area);
    }
}

void CMediaViewer2Interface::SetBackground(const std::string& file)
{
    CLayoutContainer* root = GetRoot();
    if (!root)
        return;
    // The old picture goes first, so the root is left without a background when the new one cannot
    // be created.
    root->DestroyItem();
    std::unique_ptr<CJpegItem> picture(new (std::nothrow) CJpegItem);
    if (!picture ||
        !picture->Create("MVBackground", file.c_str(), CCore::GetInstance()->GetScreenSurface(), 0.0f, 0.0f))
        return;
    root->SetItem(picture.release());
    root->itemAlignment = CLayoutArea::CentredItem;
    root->autoPlace = true;
}

void CMediaViewer2Interface::DisplayPage(std::uint32_t number)
{
    CMVPage* page = GetPage(number);
    if (!page)
        return;
    // The common page is built only when no page is shown yet. Going from 0 to page 1 builds both;
    // going from 1 to 2 replaces page 1's areas alone.
    if (CMVPage* shown = GetPage(m_currentPage))
        RemovePage(*shown);
    else
        BuildPage(m_common);
    m_currentPage = number;
    // A page without a background takes the common one; when neither names a file, the picture
    // already in the root stays.
    if (!page->background.empty())
        SetBackground(page->background);
    else if (!m_common.background.empty())
        SetBackground(m_common.background);
    BuildPage(*page);
    // Zero marks a timer that has not started; the next UpdatePageTimer stamps it.
    m_pageStart = 0;
    m_pageDuration = page->time;
    // Needs the areas in the root already, since it looks for the buttons among the root's
    // children.
    UpdateNavigation();
    CCore::GetInstance()->GetScriptManager().ActionNotifyScript(GetScriptHandle(), "Change", "Page", nullptr, number);
}

void CMediaViewer2Interface::DisplayFirstPage() { DisplayPage(1); }

void CMediaViewer2Interface::DisplayLastPage() { DisplayPage(std::uint32_t(m_pages.size())); }

void CMediaViewer2Interface::DisplayPreviousPage()
{
    const CMVPage* shown = GetPage(m_currentPage);
    if (!shown)
        return;
    // An explicit link wins over the neighbour. Page 1 without a link asks for page 0, which
    // DisplayPage ignores.
    DisplayPage(shown->previous == CMVPage::Unset ? m_currentPage - 1 : std::uint32_t(shown->previous));
}

void CMediaViewer2Interface::DisplayNextPage()
{
    const CMVPage* shown = GetPage(m_currentPage);
    if (!shown)
        return;
    DisplayPage(shown->next == CMVPage::Unset ? m_currentPage + 1 : std::uint32_t(shown->next));
}

void CMediaViewer2Interface::UpdateNavigation()
{
    CLayoutContainer* root = GetRoot();
    if (!root)
        return;
    const std::uint32_t c = m_currentPage;
    const auto count = std::uint32_t(m_pages.size());
    const bool first = c >= 2;
    // At either end a button stays enabled only if that end page has an explicit link. With 3
    // pages and no links, page 1 enables next and last, and page 3 enables first and previous. The
    // count test keeps front and back from being used on an empty list.
    const bool previous = c != 1 || (count > 0 && m_pages.front().previous != CMVPage::Unset);
    const bool next = count > 0 && (c != count || m_pages.back().next != CMVPage::Unset);
    const bool last = c < count;
    for (std::size_t i = 0; i < root->GetChildCount(); ++i) {
        CLayoutArea* area = root->GetChild(i);
        const std::string& name = area->GetName();
        if (name == FirstPageName)
            area->Enable(first);
        else if (name == PreviousPageName)
            area->Enable(previous);
        else if (name == NextPageName)
            area->Enable(next);
        else if (name == LastPageName)
            area->Enable(last);
    }
}

//-- The frame

void CMediaViewer2Interface::Update(std::uint32_t time)
{
    CInterface::Update(time);
    UpdatePageTimer(time);
    UpdateQuitWatch();
    UpdateSliderDrag();
    CCore::GetInstance()->GetScriptManager().ScriptUpdate(GetScriptHandle(), time);
}

void CMediaViewer2Interface::UpdatePageTimer(std::uint32_t time)
{
    if (m_pageDuration == NoTimer)
        return;
    if (m_pageStart == 0)
        m_pageStart = time;
    // The unsigned subtraction survives a wrap of the clock: from 4294967290 to 10 is 16. The test
    // is strict, so a duration of 5000 started at 1000 runs out at 6001.
    if (std::int64_t(std::uint32_t(time - m_pageStart)) <= std::int64_t(m_pageDuration))
        return;
    // The timer is switched off before the page change because DisplayNextPage may find no page to
    // show, and the timer would then run out again on each update.
    m_pageDuration = NoTimer;
    m_pageStart = 0;
    if (m_pageTransition)
        CCore::GetInstance()->StartTransition(PageTransition);
    DisplayNextPage();
}

bool CMediaViewer2Interface::IsQuitInputDown() const
{
    const CFrameInput& input = CFrameInput::Get();
    return input.IsEngineKeyDown(EscapeKey) || input.IsEngineKeyDown(SpaceKey) ||
           CCore::GetInstance()->GetMouseButtons().left;
}

void CMediaViewer2Interface::UpdateQuitWatch()
{
    if (!m_quitOnClick)
        return;
    // The frame that sees a key or the button down only arms the watch, so quitting takes a press
    // and then a later frame with nothing held.
    if (!m_quitArmed) {
        m_quitArmed = IsQuitInputDown();
        return;
    }
    // Armed, the screen ends once everything has been let go, and is told so every frame.
    if (!IsQuitInputDown())
        CCore::GetInstance()->GetScriptManager().PostActionNotify(GetScriptHandle(), "Click", "Quit", 0, 0);
}

void CMediaViewer2Interface::UpdateSliderDrag()
{
    CMVItem* slider = GetDraggedSlider();
    CLayoutArea* area = slider ? slider->GetArea() : nullptr;
    if (!area)
        return;
    // A negative width counts as 0, which keeps the lower bound of the clamp from exceeding the
    // upper one.
    const std::int64_t track = std::max(slider->trackWidth, 0);
    CFrameInput& input = CFrameInput::Get();
    const std::int64_t clamped = std::clamp<std::int64_t>(input.GetX(), slider->x, slider->x + track);
    // The pointer stays on the track.
    input.MoveMouse(LONG(clamped), m_dragY);
    // A track of no length has nowhere to move the knob to.
    const std::int64_t value = track > 0 ? (clamped - slider->x) * 100 / track : 0;
    CCore& core = *CCore::GetInstance();
    // Posted on each update while the drag lasts, even when the value has not changed.
    core.GetScriptManager().PostActionNotify(GetScriptHandle(), slider->name.c_str(), "Slider", 0,
                                             std::uint32_t(value));
    if (track == 0 || !area->item)
        return;
    const float screenWidth = float(core.GetScreenWidth());
    // Widths and positions are fractions of the screen width, while the pointer is in pixels. On a
    // 640 screen a knob of width 0.0625 is 40 pixels wide, so a pointer at 150 puts its left edge
    // at 130, stored as 0.203125.
    const float halfKnob = area->item->GetWidth() * screenWidth * 0.5f;
    area->SetPos(std::trunc(float(clamped) - halfKnob) / screenWidth, area->GetY());
}

void CMediaViewer2Interface::Draw()
{
    CCursorState& cursor = CCore::GetInstance()->GetCursorState();
    // Checked on each draw, so a change made to the cursor elsewhere lasts only until the next
    // frame.
    if (cursor.IsShown() != m_cursorShown)
        cursor.SetShown(m_cursorShown);
    CInterface::Draw();
}

std::optional<CMediaViewer2Interface::CItemPlace> CMediaViewer2Interface::FindSlider(const std::string& name)
{
    auto firstOfName = [&](CMVPage& page, std::uint32_t number) -> std::optional<CItemPlace> {
        const auto found =
            std::find_if(page.items.begin(), page.items.end(), [&](const CMVItem& item) { return item.name == name; });
        // Only the first record of the name counts: if it is not a slider, the page has no match,
        // even when a slider of that name follows.
        if (found == page.items.end() || found->kind != CMVItem::Slider)
            return std::nullopt;
        return CItemPlace{number, std::size_t(found - page.items.begin())};
    };
    if (auto place = firstOfName(m_common, 0))
        return place;
    if (CMVPage* shown = GetPage(m_currentPage))
        return firstOfName(*shown, m_currentPage);
    return std::nullopt;
}

void CMediaViewer2Interface::OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter)
{
    CInterface::OnItemNotify(area, event, parameter);
    if (!area || parameter != LeftButton)
        return;
    const std::string& name = area->GetName();
    if (event == EventClic) {
        if (name == FirstPageName)
            return DisplayFirstPage();
        if (name == PreviousPageName)
            return DisplayPreviousPage();
        if (name == NextPageName)
            return DisplayNextPage();
        if (name == LastPageName)
            return DisplayLastPage();
        if (auto slider = FindSlider(name)) {
            m_draggedSlider = slider;
            // The row of the press is kept, and UpdateSliderDrag holds the pointer on it.
            m_dragY = std::int32_t(CFrameInput::Get().GetY());
        }
        return;
    }
    if (event != EventRelease)
        return;
    const CMVItem* dragged = GetDraggedSlider();
    // A release on another area leaves the drag running.
    if (dragged && dragged->GetArea() == area) {
        m_draggedSlider.reset();
        m_dragY = -1;
    }
}
