/*
 * Drives the pages that only show text, from two tables indexed by page: Rules says how a page
 * behaves and Texts lists its zones with their text ids. MakeZones turns Texts into unbuilt
 * pieces, which the notebook's widgets hold; the handlers given out by ReadingPages::Find later
 * build, hit-test and clear them. A click is resolved to a zone index, then to a text, and goes
 * either straight to the page text or through the mirror check, which may also set a script
 * global.
 */
#include "game/screens/notebook/ReadingPages.h"

#include "game/screens/notebook/CarnetInterface.h"
#include "game/screens/notebook/PageZones.h"
#include "script/ScriptGlobals.h"

#include <array>
#include <utility>
#include <vector>

namespace {

using namespace PageZones;

enum class Kind { Text, Mirror };
// When a mirror page marks itself read: after its text or before it.
enum class Mark { None, AfterText, BeforeText };

struct ZoneText {
    CZoneLayout zone;
    std::int32_t text;
};

struct MarkRule {
    const char* global = nullptr;
    Mark mark = Mark::None;
    // The global is set only while it is still 0.
    bool once = false;
};

// These values index Rules, Texts, the handlers and the notebook's zone sets alike, so a new page
// has to go in at the same place in each table.
enum Page : std::size_t {
    P1Recto,
    P1Verso,
    P2Recto,
    P2Verso,
    P3Verso,
    P4Recto,
    P4Verso,
    P5Verso,
    P6Recto,
    P6Verso,
    P7Recto,
    PageCount
};
// The zone sets are sized by the header's count, the tables here by the enum's.
static_assert(PageCount == ReadingPages::PageCount);

struct PageRule {
    int sheet;
    bool recto;
    Kind kind;
    // A click with a tool other than the mirror stops at the page.
    bool otherToolHandled;
    MarkRule read;
    // The clear handler; the versos of sheets 1 and 2 have none: their rectos clear them.
    bool clears;
    // The page whose zones this one's clear takes too, -1 for none.
    int alsoClears;
};

// Sheet and side together must be unique, as the search takes the first match. On sheet 2 the
// recto's clear removes the zones of P2Recto and then those of P2Verso.
constexpr PageRule Rules[PageCount] = {
    {1, true, Kind::Text, false, {}, true, P1Verso},
    {1, false, Kind::Text, false, {}, false, -1},
    {2, true, Kind::Text, false, {}, true, P2Verso},
    {2, false, Kind::Text, false, {}, false, -1},
    {3, false, Kind::Mirror, false, {"bF3VLuB", Mark::AfterText, false}, true, -1},
    {4, true, Kind::Mirror, true, {}, true, -1},
    {4, false, Kind::Mirror, false, {}, true, -1},
    {5, false, Kind::Mirror, false, {}, true, -1},
    {6, true, Kind::Mirror, true, {"bFeuillet6RectoLuB", Mark::AfterText, true}, true, -1},
    {6, false, Kind::Mirror, false, {}, true, -1},
    {7, true, Kind::Mirror, false, {"bFeuillet7RLuB", Mark::BeforeText, true}, true, -1},
};

// Each page's zones with the text each shows, in the order of Page.
const std::array<std::vector<ZoneText>, PageCount>& Texts()
{
    // Order matters within a page too, because Click uses a zone's place here as the index of its
    // text. On sheet 6 recto, P6_Zone2 is found at 1, which gives text 791.
    static const std::array<std::vector<ZoneText>, PageCount> texts = {{
        {{{"P1_Zone", 0.4707031f, 0.0716146f, 0.3339844f, 0.6770833f}, 639}},
        {{{"P1V_Zone", 0.0625f, 0.0716146f, 0.3505859f, 0.6770833f}, 781}},
        {{{"P2_Zone", 0.4707031f, 0.0716146f, 0.3339844f, 0.6770833f}, 640}},
        {{{"P2V_Zone", 0.0625f, 0.0716146f, 0.3505859f, 0.6770833f}, 783}},
        {{{"P3V_ZFeu", 0.1074219f, 0.3033854f, 0.1035156f, 0.0729167f}, 785},
         {{"P3V_ZAir", 0.2568359f, 0.3033854f, 0.1113281f, 0.0729167f}, 786},
         {{"P3V_ZEau", 0.1074219f, 0.5572917f, 0.1035156f, 0.0742188f}, 787},
         {{"P3V_ZTerre", 0.2568359f, 0.5507812f, 0.1113281f, 0.0742188f}, 788}},
        {{{"P4_Zone", 0.4794922f, 0.5234375f, 0.3222656f, 0.1588542f}, 643}},
        {{{"P4V_Zone", 0.0478516f, 0.3138021f, 0.3837891f, 0.21875f}, 789}},
        {{{"P5V_ZPont1", 0.2734375f, 0.0651042f, 0.1416016f, 0.0260417f}, 1517},
         {{"P5V_ZPont2", 0.0732422f, 0.3515625f, 0.1464844f, 0.0390625f}, 1518}},
        {{{"P6_Zone1", 0.4775391f, 0.0846354f, 0.2890625f, 0.4309896f}, 790},
         {{"P6_Zone2", 0.6445312f, 0.546875f, 0.1787109f, 0.2135417f}, 791}},
        {{{"P6V_Zone", 0.1552734f, 0.0598958f, 0.2666016f, 0.2682292f}, 842}},
        {{{"P7_Zone", 0.4580078f, 0.4752604f, 0.3681641f, 0.2317708f}, 843}},
    }};
    return texts;
}

std::vector<CPagePiece>& Zones(CCarnetInterface& notebook, std::size_t page)
{
    return notebook.GetPageWidgets().reading[page];
}

void MarkRead(const MarkRule& rule)
{
    if (!rule.global)
        return;
    // Starting from 0 makes a global that the call leaves untouched count as unread.
    float read = 0.0f;
    ScriptGetGlobalNumber(rule.global, read);
    // Without once, the global is written as 1 at every reading, whatever it held.
    if (rule.once && read != 0.0f)
        return;
    ScriptSetGlobalNumber(rule.global, 1.0f);
}

// A mirror zone clicked: its text for the mirror, the hint for an empty hand; another tool is
// the page's only where the layout says so.
bool ReadWithMirror(CCarnetInterface& notebook, const PageRule& page, std::int32_t text)
{
    // The empty hand is tested before the tool's name, so the hint never marks the page read.
    if (HandIsEmpty(notebook)) {
        notebook.ShowText(EmptyHandText);
        return true;
    }
    // With the charcoal, sheet 4 recto returns true and shows nothing, while sheet 4 verso returns
    // false and leaves the click to the caller.
    if (!Holds(notebook, MirrorTool))
        return page.otherToolHandled;
    if (page.read.mark == Mark::BeforeText)
        MarkRead(page.read);
    notebook.ShowText(text);
    if (page.read.mark == Mark::AfterText)
        MarkRead(page.read);
    return true;
}

template <std::size_t P>
void Init(CCarnetInterface& notebook)
{
    Build(notebook, Zones(notebook, P));
}

template <std::size_t P>
void Clear(CCarnetInterface& notebook)
{
    Remove(notebook, Zones(notebook, P));
    if (const int other = Rules[P].alsoClears; other >= 0)
        Remove(notebook, Zones(notebook, std::size_t(other)));
}

template <std::size_t P>
bool MouseMove(CCarnetInterface& notebook, CLayoutArea* area, std::uintptr_t, bool entering)
{
    // An area that is not one of this page's zones is reported as not handled and leaves the
    // cursor alone.
    if (Find(Zones(notebook, P), area) < 0)
        return false;
    if (Rules[P].kind == Kind::Text)
        TextZoneMove(notebook, entering);
    else
        MirrorZoneMove(notebook, entering);
    return true;
}

template <std::size_t P>
bool Click(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t, std::uintptr_t)
{
    const int zone = Find(Zones(notebook, P), area);
    if (zone < 0)
        return false;
    const PageRule& page = Rules[P];
    const std::int32_t text = Texts()[P][std::size_t(zone)].text;
    if (page.kind == Kind::Mirror)
        return ReadWithMirror(notebook, page, text);
    notebook.ShowPageText(text);
    return true;
}

template <std::size_t... P>
std::array<CCarnetPage, PageCount> MakeHandlers(std::index_sequence<P...>)
{
    // The pack expands to one handler set per page number, in enum order. Other members of
    // CCarnetPage keep their defaults.
    return {CCarnetPage{Init<P>, Rules[P].clears ? Clear<P> : nullptr, MouseMove<P>, Click<P>}...};
}

} // namespace

namespace ReadingPages {

CCarnetPage Find(int sheet, bool recto)
{
    // Built once, at the first call, and copied out from then on. Sheet 3 recto, for instance, has
    // no row in Rules and gets the empty page.
    static const std::array<CCarnetPage, PageCount> handlers = MakeHandlers(std::make_index_sequence<PageCount>{});
    for (std::size_t p = 0; p < PageCount; ++p)
        if (Rules[p].sheet == sheet && Rules[p].recto == recto)
            return handlers[p];
    return {};
}

PageZoneSets MakeZones()
{
    PageZoneSets zones;
    for (std::size_t p = 0; p < PageCount; ++p)
        for (const ZoneText& zone : Texts()[p])
            zones[p].push_back(ZonePiece(zone.zone));
    return zones;
}

} // namespace ReadingPages
