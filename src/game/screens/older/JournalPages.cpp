// The journal's pages: the page operations, the page layout and the entry builders.

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "foundation/StringManager.h"
#include "game/screens/older/JournalInterface.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <memory>
#include <string>

namespace {

constexpr std::uint8_t TextFont = 8;
// Opaque black, kept as a named constant because the text item's Create takes the colour by
// address.
constexpr std::uint32_t TextColour = 0xFF000000u;
constexpr std::uint32_t DefaultHorizontalAlignment = 4;
constexpr float TextWidth = 0.34375f;
constexpr float VideoX = 0.2775f;
constexpr float VideoWidth = 0.4375f;
// Counted in 880ths: 125 + 630 leaves 125 on the far side, so a comics picture sits centred.
constexpr float ComicsX = 125.0f / 880.0f;
constexpr float ComicsWidth = 630.0f / 880.0f;
// The reference screen of the movie entries' sprites.
constexpr std::int32_t VideoReferenceWidth = 800;
constexpr std::int32_t VideoReferenceHeight = 600;
// Stands for a size this code does not fix: the height of all three kinds of entry, and the width
// of a text entry's area.
constexpr float OwnSize = -1.0f;

std::string Named(const char* prefix, std::size_t index, const std::string& media, const char* suffix)
{
    // The index keeps apart two entries with the same media: index 3 and media "harbour" between
    // "JournalVid(" and ")" give "JournalVid(3 harbour)".
    return prefix + std::to_string(index) + " " + media + suffix;
}

} // namespace

//-- Page operations

void CJournalInterface::PrevPage()
{
    if (JournalPageNumber() > 1)
        --JournalPageNumber();
    CreateBackground();
    FillPage();
    // Comes after FillPage, which may have raised the page count that decides whether Next and End
    // are enabled.
    UpdateButtons();
}

void CJournalInterface::NextPage()
{
    if (JournalPageNumber() < JournalPageCount())
        ++JournalPageNumber();
    CreateBackground();
    FillPage();
    UpdateButtons();
}

void CJournalInterface::FirstPage()
{
    JournalPageNumber() = 1;
    CreateBackground();
    FillPage();
    UpdateButtons();
}

void CJournalInterface::LastPage()
{
    // The count as known before the layout: should this page overflow, FillPage raises the count
    // and Next becomes enabled.
    JournalPageNumber() = JournalPageCount();
    CreateBackground();
    FillPage();
    UpdateButtons();
}

void CJournalInterface::CreateBackground()
{
    DeleteBackground();
    m_background = std::make_unique<CJpegItem>();
    m_background->Create(BackgroundName, BackgroundFile, CCore::GetInstance()->GetScreenSurface(), 0.0f, 0.0f);
    m_background->SetVisible(true);
}

void CJournalInterface::UpdateButtons()
{
    const std::int32_t page = JournalPageNumber();
    const std::int32_t count = JournalPageCount();
    // In the order of PageButton, since the index picks the button: page 1 of 3 gives false,
    // false, true, true.
    const bool enabled[] = {page != 1, page > 1, page < count, page < count};
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i] && m_buttons[i]->item)
            m_buttons[i]->item->SetEnabled(enabled[i]);
}

//-- Layout

void CJournalInterface::FillPage()
{
    CLayoutContainer* columns[] = {m_texts1, m_texts2};
    if (!m_texts1 || !m_texts2)
        return;
    for (CLayoutContainer* column : columns)
        column->spacing = EntryGap;
    const std::vector<CJournalEntry>& entries = JournalEntries();
    std::size_t index = 0;
    // k counts the full pages, and index runs on across them. For page 2, the first pass fills
    // page 1 and leaves k at 1; the second clears the columns and goes on from the entry that did
    // not fit. If that page fills too, k becomes 2 and the loop ends with page 2 still in the
    // columns.
    for (std::int32_t k = 0; !entries.empty() && k < JournalPageNumber();) {
        ClearColumn(m_texts1);
        ClearColumn(m_texts2);
        int column = LeftColumn;
        bool pageFull = false;
        while (!pageFull && index < entries.size()) {
            CLayoutArea* area = AddEntry(column, index, entries[index]);
            // The entry is already in the column when the test is made, so the answer covers it.
            // An entry of another kind gives null and is passed over before the null can reach
            // DeleteChild.
            if (!area || columns[column]->CanSetFlags(CLayoutContainer::Stack)) {
                ++index;
                continue;
            }
            // index stays where it is, so the same entry is built again in the right column, or as
            // the first one of the next page.
            DeleteChild(columns[column], area);
            if (column == LeftColumn) {
                column = RightColumn;
                continue;
            }
            pageFull = true;
            ++k;
            // An entry is left over after page k, so another page must follow: filling page 1 with
            // a count of 1 makes it 2. A higher count is kept.
            if (k >= JournalPageCount())
                JournalPageCount() = k + 1;
        }
        // The entries ran out, so this last page stays in the columns even when the page number is
        // far higher, as with OpeningPage.
        if (!pageFull)
            break;
    }
    for (CLayoutContainer* column : columns)
        column->SetFlags(CLayoutContainer::Stack);
}

void CJournalInterface::ClearColumn(CLayoutContainer* column)
{
    while (column->GetChildCount() > 0)
        DeleteChild(column, column->GetChild(column->GetChildCount() - 1));
}

void CJournalInterface::DeleteChild(CLayoutContainer* column, CLayoutArea* child)
{
    // The base no longer hovers an area that is gone.
    if (GetHoveredArea() == child)
        ClearHoveredArea();
    // Taken out before it is deleted, or the column would keep a pointer to a freed area.
    column->RemoveChild(child);
    delete child;
}

//-- Entry builders

CLayoutArea* CJournalInterface::AddEntry(int column, std::size_t index, const CJournalEntry& entry)
{
    switch (entry.kind) {
    case CJournalEntry::Text:
        return AddTextEntry(column, index, entry);
    case CJournalEntry::Movie:
        return AddVideoEntry(column, index, entry);
    case CJournalEntry::Comics:
        return AddComicsEntry(column, index, entry);
    default:
        return nullptr;
    }
}

CLayoutArea* CJournalInterface::AddEntryArea(int column, CLayoutArea* area, CItem* item)
{
    area->SetItem(item);
    GetColumn(column)->AddChild(area, false);
    return area;
}

CLayoutArea* CJournalInterface::AddTextEntry(int column, std::size_t index, const CJournalEntry& entry)
{
    auto text = std::make_unique<CTxtItem>();
    const char* body = CCore::GetInstance()->GetStringManager().GetString(static_cast<std::uint32_t>(entry.textId));
    text->Create(("JournalTxt" + std::to_string(index)).c_str(), body, TextFont, &TextColour, 0.0f, 0.0f,
                 DefaultHorizontalAlignment, 0, TextWidth, OwnSize);
    auto* area = new CLayoutArea(("JournalWTxt" + std::to_string(index)).c_str(), 0.0f, 0.0f, OwnSize, OwnSize, 0,
                                 CLayoutArea::NoText, true, false);
    AddEntryArea(column, area, text.release());
    // A text entry is just read, so its area is disabled. Movie and comics areas stay enabled and
    // carry the entry's text id as their own, while here that id gives the body.
    area->Enable(false);
    return area;
}

CLayoutArea* CJournalInterface::AddVideoEntry(int column, std::size_t index, const CJournalEntry& entry)
{
    auto sprite = std::make_unique<CSprItem>();
    sprite->Create(Named("JournalVid(", index, entry.media, ")").c_str(), entry.picture.c_str(), -1, 0.0f, 0.0f,
                   VideoReferenceWidth, VideoReferenceHeight, false, 0);
    auto* area = new CLayoutArea(Named("JournalWVid( ", index, entry.media, " )").c_str(), VideoX, 0.0f, VideoWidth,
                                 OwnSize, 0, entry.textId, true, false);
    return AddEntryArea(column, area, sprite.release());
}

CLayoutArea* CJournalInterface::AddComicsEntry(int column, std::size_t index, const CJournalEntry& entry)
{
    auto picture = std::make_unique<CJpegItem>();
    picture->Create(Named("JournalCom(", index, entry.media, "").c_str(), entry.picture.c_str(),
                    CCore::GetInstance()->GetScreenSurface(), 0.0f, 0.0f);
    auto* area = new CLayoutArea(Named("JournalWCom( ", index, entry.media, " )").c_str(), ComicsX, 0.0f, ComicsWidth,
                                 OwnSize, 0, entry.textId, true, false);
    return AddEntryArea(column, area, picture.release());
}
