// The notebook's older entry layout: the entry list in two columns, page by page, with a
// widget for each kind of entry.

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "foundation/StringManager.h"
#include "game/screens/notebook/CarnetEntry.h"
#include "game/screens/notebook/CarnetInterface.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <memory>
#include <string>

namespace {

constexpr float ColumnSpacing = 0.0260417f;
constexpr std::uint8_t TextFont = 8;
constexpr std::uint32_t TextColour = 0xFF000000u;
constexpr std::uint32_t TextHorizontalAlignment = 4;
constexpr float TextWidth = 0.34375f;
constexpr float VideoX = 0.2775f;
constexpr float VideoWidth = 0.4375f;
constexpr float CommentX = 0.1420455f;
constexpr float CommentWidth = 0.7159091f;
constexpr std::int32_t VideoReferenceWidth = 800;
constexpr std::int32_t VideoReferenceHeight = 600;
constexpr float OwnSize = -1.0f;

// prefix + index + " " + name + suffix.
std::string EntryName(const char* prefix, int index, const std::string& name, const char* suffix)
{
    // For example, index 3 and the name gear make "CarnetVid(3 gear)" for a video's widget.
    return prefix + std::to_string(index) + " " + name + suffix;
}

} // namespace

void CCarnetInterface::SetEntryColumn(int column, CLayoutContainer* container)
{
    // A column other than 0 or 1 is ignored.
    if (column == 0 || column == 1)
        m_entryColumns[std::size_t(column)] = container;
}

CLayoutArea* CCarnetInterface::AddToEntryColumn(int column, CLayoutArea* area, CItem* item)
{
    // Both objects are taken over at once, so without a container they are freed here and the
    // caller gets null. Otherwise the area holds the widget, and the returned pointer is the one
    // RemoveEntryArea later deletes.
    std::unique_ptr<CLayoutArea> owned(area);
    std::unique_ptr<CItem> widget(item);
    CLayoutContainer* container = column == 0 || column == 1 ? m_entryColumns[std::size_t(column)] : nullptr;
    if (!container)
        return nullptr;
    owned->SetItem(widget.release());
    container->AddChild(owned.get(), false);
    return owned.release();
}

CLayoutArea* CCarnetInterface::CreateEntryText(int column, int index, const CarnetEntry& entry)
{
    auto text = std::make_unique<CTxtItem>();
    const char* body = CCore::GetInstance()->GetStringManager().GetString(static_cast<std::uint32_t>(entry.textId));
    text->Create(("CarnetTxt" + std::to_string(index)).c_str(), body, TextFont, &TextColour, 0.0f, 0.0f,
                 TextHorizontalAlignment, 0, TextWidth, OwnSize);
    // The words are already in the widget, so the area carries no text of its own; the two picture
    // kinds put textId on the area instead.
    auto* area = new CLayoutArea(("CarnetWTxt" + std::to_string(index)).c_str(), 0.0f, 0.0f, OwnSize, OwnSize, 0,
                                 CLayoutArea::NoText, true, false);
    CLayoutArea* added = AddToEntryColumn(column, area, text.release());
    if (added)
        added->Enable(false);
    return added;
}

CLayoutArea* CCarnetInterface::CreateEntryVideo(int column, int index, const CarnetEntry& entry)
{
    auto sprite = std::make_unique<CSprItem>();
    sprite->Create(EntryName("CarnetVid(", index, entry.name, ")").c_str(), entry.file.c_str(), -1, 0.0f, 0.0f,
                   VideoReferenceWidth, VideoReferenceHeight, false, 0);
    auto* area = new CLayoutArea(EntryName("CarnetWVid( ", index, entry.name, " )").c_str(), VideoX, 0.0f, VideoWidth,
                                 OwnSize, 0, entry.textId, true, false);
    return AddToEntryColumn(column, area, sprite.release());
}

CLayoutArea* CCarnetInterface::CreateEntryComment(int column, int index, const CarnetEntry& entry)
{
    auto picture = std::make_unique<CJpegItem>();
    picture->Create(EntryName("CarnetCom(", index, entry.name, "").c_str(), entry.file.c_str(),
                    CCore::GetInstance()->GetScreenSurface(), 0.0f, 0.0f);
    auto* area = new CLayoutArea(EntryName("CarnetWCom( ", index, entry.name, " )").c_str(), CommentX, 0.0f,
                                 CommentWidth, OwnSize, 0, entry.textId, true, false);
    return AddToEntryColumn(column, area, picture.release());
}

CLayoutArea* CCarnetInterface::CreateEntry(int column, int index, const CarnetEntry& entry)
{
    switch (entry.kind) {
    case CarnetEntry::Text:
        return CreateEntryText(column, index, entry);
    case CarnetEntry::Video:
        return CreateEntryVideo(column, index, entry);
    case CarnetEntry::Comment:
        return CreateEntryComment(column, index, entry);
    default:
        // An unknown kind gives null, which FillEntryPage steps over.
        return nullptr;
    }
}

void CCarnetInterface::RemoveEntryArea(int column, CLayoutArea* area)
{
    // The hover is dropped first, or the interface would keep a pointer to a deleted area. The
    // column passed must be the one that holds the area.
    if (GetHoveredArea() == area)
        ClearHoveredArea();
    m_entryColumns[std::size_t(column)]->RemoveChild(area);
    delete area;
}

void CCarnetInterface::EmptyEntryColumn(int column)
{
    // The column must be set; LayoutEntries checks both before coming here.
    CLayoutContainer* container = m_entryColumns[std::size_t(column)];
    while (container->GetChildCount() > 0)
        RemoveEntryArea(column, container->GetChild(container->GetChildCount() - 1));
}

// Fills pages from the first up to the page shown, each from where the one before stopped, so
// the columns end up holding the page shown; every page found full raises the page count.
void CCarnetInterface::LayoutEntries()
{
    // A page runs from the first column into the second, so both are needed.
    if (!m_entryColumns[0] || !m_entryColumns[1])
        return;
    for (CLayoutContainer* column : m_entryColumns)
        column->spacing = ColumnSpacing;
    const std::vector<CarnetEntry>& entries = CarnetEntries();
    std::size_t next = 0;
    // page counts from 0 but the page number from 1: page number 2 lays out pages 0 and 1. If the
    // list ends sooner, the columns keep the last page filled.
    for (std::int32_t page = 0; !entries.empty() && next < entries.size() && page < CarnetEntryPageNumber(); ++page) {
        EmptyEntryColumn(0);
        EmptyEntryColumn(1);
        next = FillEntryPage(next);
        // Entries left over mean at least one more page. With page 0 full and a count of 1, 1 <= 1
        // holds and the count becomes 2; a count already higher is left alone.
        if (next < entries.size() && CarnetEntryPageCount() <= page + 1)
            CarnetEntryPageCount() = page + 2;
    }
    for (CLayoutContainer* column : m_entryColumns)
        column->SetFlags(CLayoutContainer::Stack);
}

std::size_t CCarnetInterface::FillEntryPage(std::size_t first)
{
    // Fills column 0 until an entry does not fit, then column 1, and returns the index of the
    // first entry left for the next page, or the list's size when none is left. The caller empties
    // both columns beforehand.
    const std::vector<CarnetEntry>& entries = CarnetEntries();
    int column = 0;
    std::size_t index = first;
    while (index < entries.size()) {
        CLayoutArea* area = CreateEntry(column, static_cast<int>(index), entries[index]);
        // An entry is tried by adding it and then asking the column whether its children can still
        // be stacked. One that fits stays where it is.
        if (!area || m_entryColumns[std::size_t(column)]->CanSetFlags(CLayoutContainer::Stack)) {
            ++index;
            continue;
        }
        // The entry does not fit and is taken out again. The index does not move, so the same
        // entry is made anew in column 1, or begins the next page when column 1 is full too.
        RemoveEntryArea(column, area);
        if (column == 1)
            return index;
        column = 1;
    }
    return index;
}
