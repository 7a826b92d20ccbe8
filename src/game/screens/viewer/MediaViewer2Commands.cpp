// The page viewer's command language: the words its interface script sends through
// SendCommandInterface, each with the template its argument text is read by.

#include "game/screens/viewer/MediaViewer2Interface.h"

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "foundation/CaseFold.h"
#include "game/screens/viewer/CommandScanner.h"
#include "ui/widgets/LstBoxItem.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int32_t SliderLowest = 0;
constexpr std::int32_t SliderHighest = 100;
constexpr std::uint32_t ColourLimit = 255;

// Each of the four read as unsigned and held to 255, so a negative one gives 255.
std::uint32_t ReadColour(const char* argument, std::uint32_t current)
{
    // Without argument text the colour stays as it was. With text, the channels start from opaque
    // black and not from current, so nothing of the old colour is mixed in.
    if (!argument)
        return current;
    std::int32_t r = 0;
    std::int32_t g = 0;
    std::int32_t b = 0;
    std::int32_t a = 255;
    CCommandScanner::Scan(argument, "R=%d G=%d B=%d A=%d", {&r, &g, &b, &a});
    // The cast comes before the limit: -1 turns into 4294967295 and is cut to 255, as 300 is.
    // Unlimited, a value above 255 would spill into the bits of the neighbouring channel.
    auto channel = [](std::int32_t value) { return std::min(std::uint32_t(value), ColourLimit); };
    // Alpha ends up in the top byte, then red, green and blue: R=255 G=128 B=0 A=255 gives
    // 0xFFFF8000.
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// "1", or no argument text at all, switches on.
bool IsOnSwitch(const char* argument) { return !argument || argument[0] == '\0' || argument[0] == '1'; }

// An empty or unknown word is no error: it gives AlignNone, the same value a record starts with.
std::uint32_t AlignmentOf(const std::string& word)
{
    if (CaseFold::Equal(word.c_str(), "LEFT"))
        return CMVItem::AlignLeft;
    if (CaseFold::Equal(word.c_str(), "RIGHT"))
        return CMVItem::AlignRight;
    if (CaseFold::Equal(word.c_str(), "CENTER"))
        return CMVItem::AlignCentre;
    return CMVItem::AlignNone;
}

// Both callers hand the pointer straight to a widget and keep no copy of it themselves.
const char* TextOf(std::uint32_t id) { return CCore::GetInstance()->GetStringManager().GetString(id); }

} // namespace

// OnCommand walks this table from the top and stops at the first match, so a word entered twice
// would reach only its first handler. A new command needs a row here and a member that takes the
// argument text as its one parameter.
const CMediaViewer2Interface::CCommandWord CMediaViewer2Interface::Commands[] = {
    {"SetDefaultBackground", &CMediaViewer2Interface::SetDefaultBackground},
    {"AddPage", &CMediaViewer2Interface::AddPage},
    {"AddText", &CMediaViewer2Interface::AddText},
    {"AddPicture", &CMediaViewer2Interface::AddPicture},
    {"AddSprite", &CMediaViewer2Interface::AddSprite},
    {"AddButton", &CMediaViewer2Interface::AddButton},
    {"AddButtonFirstPage", &CMediaViewer2Interface::AddButtonFirstPage},
    {"AddButtonPreviousPage", &CMediaViewer2Interface::AddButtonPreviousPage},
    {"AddButtonNextPage", &CMediaViewer2Interface::AddButtonNextPage},
    {"AddButtonLastPage", &CMediaViewer2Interface::AddButtonLastPage},
    {"AddSlider", &CMediaViewer2Interface::AddSlider},
    {"AddList", &CMediaViewer2Interface::AddList},
    {"AddListSlider", &CMediaViewer2Interface::AddListSlider},
    {"AddSaveItem", &CMediaViewer2Interface::AddSaveItem},
    {"DisplayPage", &CMediaViewer2Interface::DisplayPageCommand},
    {"DisplayFirstPage", &CMediaViewer2Interface::DisplayFirstPageCommand},
    {"DisplayLastPage", &CMediaViewer2Interface::DisplayLastPageCommand},
    {"DisplayPreviousPage", &CMediaViewer2Interface::DisplayPreviousPageCommand},
    {"DisplayNextPage", &CMediaViewer2Interface::DisplayNextPageCommand},
    {"SetPageTransition", &CMediaViewer2Interface::SetPageTransition},
    {"QuitIfClick", &CMediaViewer2Interface::QuitIfClick},
    {"ShowCursor", &CMediaViewer2Interface::ShowCursorCommand},
    {"SetTextColor", &CMediaViewer2Interface::SetTextColor},
    {"SetListActiveColor", &CMediaViewer2Interface::SetListActiveColor},
    {"SetListInactiveColor", &CMediaViewer2Interface::SetListInactiveColor},
    {"SetListDisabledColor", &CMediaViewer2Interface::SetListDisabledColor},
    {"SetListFocusColor", &CMediaViewer2Interface::SetListFocusColor},
    {"SetNotify", &CMediaViewer2Interface::SetNotify},
    {"SetSprite", &CMediaViewer2Interface::SetSprite},
    {"SetText", &CMediaViewer2Interface::SetText},
    {"ClearList", &CMediaViewer2Interface::ClearList},
    {"AddListText", &CMediaViewer2Interface::AddListText},
    {"AddListTextID", &CMediaViewer2Interface::AddListTextID},
    {"SetListSelection", &CMediaViewer2Interface::SetListSelection},
};

// The result is null in every case: the handlers report nothing back to the script, and an unknown
// word is passed over silently. The argument goes on unchanged and may be null, so each handler
// has to cope with that itself.
const char* CMediaViewer2Interface::OnCommand(const char* command, const char* argument)
{
    if (!command)
        return nullptr;
    for (const CCommandWord& known : Commands)
        if (CaseFold::Equal(known.word, command)) {
            (this->*known.run)(argument);
            break;
        }
    return nullptr;
}

//-- Records

CMVItem& CMediaViewer2Interface::Declare(std::int32_t kind, const std::string& name, std::int32_t x, std::int32_t y,
                                         std::int32_t captionId)
{
    // Until the first AddPage, items go to the common page; from then on they go to the newest
    // page. Items meant to stay under every page must therefore be declared before any page is.
    const bool common = m_pages.empty();
    CMVPage& page = common ? m_common : m_pages.back();
    // Common items count from 1 and page items from 1000: the third common item gets 3, the third
    // item of a page 1002. The count starts again on each page, so items of different pages can
    // share an index; common and page items stay apart up to 999 common ones.
    const auto index = std::int32_t((common ? 1 : 1000) + page.items.size());
    // The reference points into the page's vector and is good only until the next item is declared
    // on that page, which may move the records. Callers fill in the remaining fields at once and
    // then let go of it.
    return page.items.emplace_back(kind, x, y, captionId, name, index);
}

// Gives at most one item per page, the common page's first and then the others in page order; a
// second item of the same name on one page is not reached. The pointers lead into the pages'
// vectors, so they must be used before another item is declared.
std::vector<CMVItem*> CMediaViewer2Interface::FirstOfNameInEveryPage(const std::string& name)
{
    std::vector<CMVItem*> found;
    if (CMVItem* item = m_common.FindItem(name))
        found.push_back(item);
    for (CMVPage& page : m_pages)
        if (CMVItem* item = page.FindItem(name))
            found.push_back(item);
    return found;
}

// Asks the common page, then each page in order, and returns the first list that has its widget. A
// page is judged by its first item of the name alone: if that one is of another kind or not built,
// the search moves on to the next page.
CLstBoxItem* CMediaViewer2Interface::FindBuiltList(const std::string& name)
{
    auto builtList = [](const CMVItem* item) -> CLstBoxItem* {
        if (!item || item->kind != CMVItem::ListBox || !item->GetArea())
            return nullptr;
        // Null too when the area holds no widget or one of another class; the search then goes on.
        return dynamic_cast<CLstBoxItem*>(item->GetArea()->item);
    };
    if (CLstBoxItem* list = builtList(m_common.FindItem(name)))
        return list;
    for (CMVPage& page : m_pages)
        if (CLstBoxItem* list = builtList(page.FindItem(name)))
            return list;
    return nullptr;
}

//-- Declaring pages and items

void CMediaViewer2Interface::SetDefaultBackground(const char* argument)
{
    if (!argument)
        return;
    // Stored as given: "-" too.
    std::string back;
    CCommandScanner::Scan(argument, "BACK=%s", {&back});
    m_common.background = back;
}

void CMediaViewer2Interface::AddPage(const char* argument)
{
    if (!argument)
        return;
    CMVPage page;
    std::string back;
    // The three numbers are read straight into the record, whose fields start at Unset, while the
    // picture's name goes through a local because it may stand for none.
    CCommandScanner::Scan(argument, "BACK=%s PREV=%d NEXT=%d TIME=%d", {&back, &page.previous, &page.next, &page.time});
    // Either dash word means no picture of its own, which the record expresses as an empty
    // background.
    if (back != "-" && back != "--")
        page.background = back;
    // From here on Declare adds to this page. It has to be moved in, since its items cannot be
    // copied.
    m_pages.push_back(std::move(page));
}

void CMediaViewer2Interface::AddText(const char* argument)
{
    if (!argument)
        return;
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t caption = CMVItem::NoText;
    std::int32_t id = CMVItem::NoText;
    std::int32_t width = CMVItem::Unset;
    std::int32_t height = CMVItem::Unset;
    std::uint32_t font = 0;
    std::string align;
    // T and ID are separate numbers: T ends up in captionId, ID in textId, the one SetText changes
    // later.
    CCommandScanner::Scan(argument, "NAME=%s X=%d Y=%d T=%d ID=%d W=%d H=%d F=%u A=%s",
                          {&name, &x, &y, &caption, &id, &width, &height, &font, &align});
    CMVItem& item = Declare(CMVItem::Text, name, x, y, caption);
    item.textId = id;
    item.width = width;
    item.height = height;
    item.font = font;
    // The colour is copied now, so a later SetTextColor affects only texts declared after it.
    item.textColour = m_textColour;
    item.alignment = AlignmentOf(align);
}

// Pictures and ordinary buttons take the same words, so the kind is all that differs between them.
void CMediaViewer2Interface::DeclareFileItem(const char* argument, std::int32_t kind)
{
    if (!argument)
        return;
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t caption = CMVItem::NoText;
    std::string file;
    CCommandScanner::Scan(argument, "NAME=%s X=%d Y=%d T=%d FILE=%s", {&name, &x, &y, &caption, &file});
    Declare(kind, name, x, y, caption).file = file;
}

void CMediaViewer2Interface::AddPicture(const char* argument) { DeclareFileItem(argument, CMVItem::Picture); }

void CMediaViewer2Interface::AddSprite(const char* argument)
{
    if (!argument)
        return;
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t caption = CMVItem::NoText;
    std::string file;
    std::int32_t fps = CMVItem::Unset;
    std::int32_t frame = 0;
    CCommandScanner::Scan(argument, "NAME=%s X=%d Y=%d T=%d FILE=%s FPS=%d FRAME=%d",
                          {&name, &x, &y, &caption, &file, &fps, &frame});
    CMVItem& item = Declare(CMVItem::Sprite, name, x, y, caption);
    item.file = file;
    // The FPS number is kept as given, without conversion: FPS=40 makes framePeriod 40.
    item.framePeriod = fps;
    // Stored without a range test, as there is no sprite yet whose frames could be counted.
    item.frame = frame;
}

void CMediaViewer2Interface::AddButton(const char* argument) { DeclareFileItem(argument, CMVItem::Button); }

// For the four page buttons the name comes from the command and not from the text, which is why
// the template has no NAME.
void CMediaViewer2Interface::DeclareButton(const char* argument, const char* name)
{
    if (!argument)
        return;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t caption = CMVItem::NoText;
    std::string file;
    CCommandScanner::Scan(argument, "X=%d Y=%d T=%d FILE=%s", {&x, &y, &caption, &file});
    Declare(CMVItem::Button, name, x, y, caption).file = file;
}

void CMediaViewer2Interface::AddButtonFirstPage(const char* argument) { DeclareButton(argument, FirstPageName); }
void CMediaViewer2Interface::AddButtonPreviousPage(const char* argument) { DeclareButton(argument, PreviousPageName); }
void CMediaViewer2Interface::AddButtonNextPage(const char* argument) { DeclareButton(argument, NextPageName); }
void CMediaViewer2Interface::AddButtonLastPage(const char* argument) { DeclareButton(argument, LastPageName); }

void CMediaViewer2Interface::AddSlider(const char* argument)
{
    if (!argument)
        return;
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t value = 0;
    std::int32_t caption = CMVItem::NoText;
    std::string file;
    CCommandScanner::Scan(argument, "NAME=%s X=%d Y=%d W=%d V=%d T=%d FILE=%s",
                          {&name, &x, &y, &width, &value, &caption, &file});
    CMVItem& item = Declare(CMVItem::Slider, name, x, y, caption);
    item.file = file;
    // W goes into trackWidth; the record's width stays Unset for a slider.
    item.trackWidth = width;
    // V=150 is stored as 100 and V=-5 as 0.
    item.value = std::clamp(value, SliderLowest, SliderHighest);
}

void CMediaViewer2Interface::AddList(const char* argument)
{
    if (!argument)
        return;
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t font = 0;
    std::int32_t caption = CMVItem::NoText;
    CCommandScanner::Scan(argument, "NAME=%s X=%d Y=%d W=%d H=%d F=%u T=%d",
                          {&name, &x, &y, &width, &height, &font, &caption});
    CMVItem& item = Declare(CMVItem::ListBox, name, x, y, caption);
    item.width = width;
    item.height = height;
    item.font = font;
    // The list takes copies of the four colours as they stand now, so the script has to set them
    // before AddList.
    item.activeColour = m_listActiveColour;
    item.inactiveColour = m_listInactiveColour;
    item.disabledColour = m_listDisabledColour;
    item.focusColour = m_listFocusColour;
}

// Declares no item but completes one that exists, so AddList has to come first; for an unknown
// name nothing happens. Only the record is filled in: a widget already built is not touched here.
void CMediaViewer2Interface::AddListSlider(const char* argument)
{
    if (!argument)
        return;
    std::string name;
    std::int32_t x = CMVItem::Unset;
    std::int32_t y = CMVItem::Unset;
    std::int32_t width = CMVItem::Unset;
    std::int32_t height = CMVItem::Unset;
    std::string up;
    std::string thumb;
    std::string down;
    CCommandScanner::Scan(argument, "NAME=%s X=%d Y=%d W=%d H=%d UP=%s SLIDER=%s DOWN=%s",
                          {&name, &x, &y, &width, &height, &up, &thumb, &down});
    const std::vector<CMVItem*> named = FirstOfNameInEveryPage(name);
    if (named.empty())
        return;
    // Only the first match gets the slider, with the common page ahead of the others. A list of
    // the same name on a later page keeps its own fields.
    CMVItem& item = *named.front();
    item.listSliderX = x;
    item.listSliderY = y;
    item.listSliderWidth = width;
    item.listSliderHeight = height;
    item.listSliderUp = up;
    item.listSliderThumb = thumb;
    item.listSliderDown = down;
}

void CMediaViewer2Interface::AddSaveItem(const char* argument)
{
    if (!argument)
        return;
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t caption = CMVItem::NoText;
    CCommandScanner::Scan(argument, "NAME=%s X=%d Y=%d W=%d H=%d T=%d", {&name, &x, &y, &width, &height, &caption});
    CMVItem& item = Declare(CMVItem::SaveSlot, name, x, y, caption);
    item.width = width;
    item.height = height;
}

//-- Showing pages

void CMediaViewer2Interface::DisplayPageCommand(const char* argument)
{
    if (!argument)
        return;
    // Page 1 is asked for unless the scan puts another number here; the range is not tested before
    // DisplayPage.
    std::uint32_t number = 1;
    CCommandScanner::Scan(argument, "%u", {&number});
    DisplayPage(number);
}

// These four ignore their argument, so null or stray text after the word makes no difference.
void CMediaViewer2Interface::DisplayFirstPageCommand(const char*) { DisplayFirstPage(); }
void CMediaViewer2Interface::DisplayLastPageCommand(const char*) { DisplayLastPage(); }
void CMediaViewer2Interface::DisplayPreviousPageCommand(const char*) { DisplayPreviousPage(); }
void CMediaViewer2Interface::DisplayNextPageCommand(const char*) { DisplayNextPage(); }

// Only the first character counts: "1" and "10" switch on, "0" and "ON" switch off.
void CMediaViewer2Interface::SetPageTransition(const char* argument) { m_pageTransition = IsOnSwitch(argument); }

void CMediaViewer2Interface::QuitIfClick(const char* argument)
{
    m_quitOnClick = IsOnSwitch(argument);
    // Cleared whichever way the switch goes, so arming from before this command does not carry
    // over.
    m_quitArmed = false;
}

void CMediaViewer2Interface::ShowCursorCommand(const char* argument)
{
    // The test is the reverse of IsOnSwitch: anything but a leading 0 shows the cursor. "ON" shows
    // it here, though it would switch the page transition off.
    m_cursorShown = !argument || argument[0] != '0';
    CCore::GetInstance()->GetCursorState().SetShown(m_cursorShown);
}

//-- Colours for what is declared next

void CMediaViewer2Interface::SetTextColor(const char* argument) { m_textColour = ReadColour(argument, m_textColour); }
// This and the three setters below change only what the next AddList copies. Each passes its
// present colour along, so a null argument leaves it alone.
void CMediaViewer2Interface::SetListActiveColor(const char* argument)
{
    m_listActiveColour = ReadColour(argument, m_listActiveColour);
}
void CMediaViewer2Interface::SetListInactiveColor(const char* argument)
{
    m_listInactiveColour = ReadColour(argument, m_listInactiveColour);
}
void CMediaViewer2Interface::SetListDisabledColor(const char* argument)
{
    m_listDisabledColour = ReadColour(argument, m_listDisabledColour);
}
void CMediaViewer2Interface::SetListFocusColor(const char* argument)
{
    m_listFocusColour = ReadColour(argument, m_listFocusColour);
}

//-- Changing what is declared, at once where it is built

void CMediaViewer2Interface::SetNotify(const char* argument)
{
    if (!argument)
        return;
    std::string name;
    std::int32_t notify = 0;
    CCommandScanner::Scan(argument, "NAME=%s NOTIFY=%d", {&name, &notify});
    for (CMVItem* item : FirstOfNameInEveryPage(name)) {
        // Only 1 activates; 0, 2 or -1 deactivate. The field has to be set before ApplyActive,
        // which carries it over to the area and the widget.
        item->active = notify == 1;
        item->ApplyActive();
    }
}

void CMediaViewer2Interface::SetSprite(const char* argument)
{
    if (!argument)
        return;
    std::string name;
    std::int32_t frame = 0;
    CCommandScanner::Scan(argument, "NAME=%s FRAME=%d", {&name, &frame});
    for (CMVItem* item : FirstOfNameInEveryPage(name)) {
        // The name is looked up on every page, and on one of them it may belong to an item of
        // another kind.
        if (item->kind != CMVItem::Sprite)
            continue;
        // The record takes the number even when no widget exists, so a sprite built later has it.
        item->frame = frame;
        auto* sprite = item->GetArea() ? dynamic_cast<CSprItem*>(item->GetArea()->item) : nullptr;
        // The widget is given only frames it has: of five, 0 to 4 get through, while 5 or -1 leave
        // the shown frame as it is.
        if (sprite && frame >= 0 && frame < sprite->GetFrameCount())
            sprite->SetCurFrame(frame);
    }
}

void CMediaViewer2Interface::SetText(const char* argument)
{
    if (!argument)
        return;
    std::string name;
    std::int32_t id = 0;
    CCommandScanner::Scan(argument, "NAME=%s ID=%d", {&name, &id});
    for (CMVItem* item : FirstOfNameInEveryPage(name)) {
        if (item->kind != CMVItem::Text)
            continue;
        // Set on every matching text, built or not; a widget that exists also gets the new string
        // right away.
        item->textId = id;
        if (auto* text = item->GetArea() ? dynamic_cast<CTxtItem*>(item->GetArea()->item) : nullptr)
            text->SetText(TextOf(std::uint32_t(id)));
    }
}

//-- The lines of built list boxes

void CMediaViewer2Interface::ClearList(const char* argument)
{
    if (!argument)
        return;
    std::string name;
    CCommandScanner::Scan(argument, "NAME=%s", {&name});
    // Lines live in the widget and the record has no field for them. For a list not yet built,
    // this command and the two that add lines do nothing and leave nothing behind for later.
    if (CLstBoxItem* list = FindBuiltList(name))
        list->Clear();
}

void CMediaViewer2Interface::AddListText(const char* argument)
{
    if (!argument)
        return;
    std::string name;
    CCommandScanner::Scan(argument, "NAME=%s", {&name});
    // The line runs to the end of the text, blanks and all.
    const char* text = std::strstr(argument, "TEXT=");
    // The first TEXT= in capitals counts, and a later one is part of the line: "NAME=Log TEXT=Day
    // 1: rain" adds "Day 1: rain". Without TEXT= an empty line is added.
    const std::string line = text ? text + std::strlen("TEXT=") : "";
    if (CLstBoxItem* list = FindBuiltList(name))
        list->AddString(line.c_str());
}

void CMediaViewer2Interface::AddListTextID(const char* argument)
{
    if (!argument)
        return;
    std::string name;
    std::uint32_t id = 0;
    CCommandScanner::Scan(argument, "NAME=%s ID=%u", {&name, &id});
    // The string is fetched only once a built list has been found.
    if (CLstBoxItem* list = FindBuiltList(name))
        list->AddString(TextOf(id));
}

void CMediaViewer2Interface::SetListSelection(const char* argument)
{
    if (!argument)
        return;
    std::string name;
    std::int32_t position = 0;
    CCommandScanner::Scan(argument, "NAME=%s POS=%d", {&name, &position});
    // The number is passed on as read. Like the lines, the selection is not kept in the record, so
    // the command has an effect only once the list is built.
    if (CLstBoxItem* list = FindBuiltList(name))
        list->SetLstPos(position);
}
