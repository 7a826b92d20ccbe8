/*
 * Builds the journal's screen under the root and answers its clicks. Create locks the panorama,
 * lays out the pages and buttons, and moves the in-game interface's back-to-game area into a
 * container of this screen. Destroy gives that area back before the base's Destroy takes the root
 * down. Page buttons do not turn the page here but send a command to the core, movie areas start a
 * video, and releasing back-to-game ends the module. The page number and count are the shared ones
 * of the journal's list, not members.
 */
#include "game/screens/older/JournalInterface.h"

#include "core/ArgumentScanner.h"
#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "game/interface/GameInterface.h"
#include "game/screens/ScreenModule.h"
#include "items/WarpItem.h"
#include "script/ScriptManager.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/SprItem.h"

#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace {

// The design screen, whose pixels the buttons' places are given in.
constexpr float DesignWidth = 1024.0f;
constexpr float DesignHeight = 768.0f;
constexpr std::int32_t DesignWidthPixels = 1024;
constexpr std::int32_t DesignHeightPixels = 768;

constexpr float DummyHeight = 0.234375f;
constexpr std::uint32_t DummyAnchor = 11;

// Places are fractions of the design screen, so they scale with the real one. The left column
// spans design pixels 84 to 436 and the right one 592 to 944; on a screen 640 wide, each column is
// 352 / 1024 * 640 = 220 pixels wide.
constexpr float ColumnY = 58.5f / DesignHeight;
constexpr float ColumnWidth = 352.0f / DesignWidth;
constexpr float ColumnHeight = 546.0f / DesignHeight;
constexpr float LeftColumnX = 84.0f / DesignWidth;
constexpr float RightColumnX = 592.0f / DesignWidth;

// The place is in design pixels, and MakeButtonArea divides it: an x of 26 becomes 26 / 1024,
// about 0.025.
struct ButtonPlace {
    const char* area;
    float x, y, width, height;
    std::int32_t caption;
    const char* item;
    const char* file;
};
constexpr ButtonPlace ButtonFrame = {
    "FdBtnsZoom", 15, 713, 177, 45, CLayoutArea::NoText, "SPR_FdBtnsZoom", "spr\\A_cadre_boutons.SPR"};
// In the order of the page buttons.
constexpr ButtonPlace PageButtons[] = {
    {"Start", 26, 719, 31, 31, 52, "BStart", "Spr\\A_Bouton_zoom_retour_debut.SPR"},
    {"Previous", 64, 719, 31, 31, 51, "BPrev", "Spr\\A_Bouton_zoom_retour.SPR"},
    {"Next", 112, 719, 31, 31, 50, "BNext", "Spr\\A_Bouton_zoom_avance.SPR"},
    {"End", 150, 719, 31, 31, 53, "BEnd", "Spr\\A_Bouton_zoom_avance_fin.SPR"},
};
// The game's page words, by page button.
constexpr const char* PageWords[] = {"JournalStart", "JournalPrev", "JournalNext", "JournalEnd"};

constexpr std::string_view MoviePrefix = "JournalWVid";

CLayoutArea* MakeButtonArea(const ButtonPlace& place)
{
    return new CLayoutArea(place.area, place.x / DesignWidth, place.y / DesignHeight, place.width / DesignWidth,
                           place.height / DesignHeight, 0, place.caption, true, false);
}

CLayoutContainer* MakeContainer(const char* name, float x, float y, float width, float height, std::uint32_t anchor,
                                bool resizable)
{
    return new CLayoutContainer(name, x, y, width, height, anchor, CLayoutArea::NoText, resizable, false);
}

// "JournalWVid( %d %s )" read back: the movie's name, empty when the name does not read.
std::string MovieOfAreaName(std::string_view name)
{
    // "JournalWVid( 3 intro )" gives "intro"; the number is read only to get past it.
    CArgumentScanner scan(name);
    std::int32_t index = 0;
    if (!scan.Literal("JournalWVid(") || !scan.Number(index))
        return {};
    return scan.Word();
}

// The in-game interface's band among its root's children: a container answers no search by
// its own name.
CLayoutContainer* FindBand(CInterface& inGame)
{
    CLayoutContainer* root = inGame.GetRoot();
    for (std::size_t i = 0; root && i < root->GetChildCount(); ++i)
        if (root->GetChild(i)->GetName() == CJournalInterface::BandName)
            return dynamic_cast<CLayoutContainer*>(root->GetChild(i));
    return nullptr;
}

} // namespace

CJournalInterface::CJournalInterface(int width, int height) : CInterface(width, height) {}

CJournalInterface::~CJournalInterface() { CJournalInterface::Destroy(); }

//-- Life

bool CJournalInterface::Create(const char* script)
{
    CWarpItem::LockWarp();
    if (!CInterface::Create(script))
        return false;
    CCore& core = *CCore::GetInstance();
    m_gameInterface = dynamic_cast<CGameInterface*>(core.GetMainInterface());
    m_open = true;
    CreatePages();
    m_dummy = MakeContainer(DummyName, 0.0f, 0.0f, 1.0f, DummyHeight, DummyAnchor, false);
    m_dummy->Enable(false);
    BorrowBackToGame();
    GetRoot()->AddChild(m_dummy, false);
    // Runs last, so that the script finds the pages, the buttons and the borrowed area in place.
    return core.GetScriptManager().InitializeScript(GetScriptHandle());
}

void CJournalInterface::CreatePages()
{
    m_pages = MakeContainer(nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 0, true);
    m_pages->Enable(false);
    CreateBackground();
    CreateButtons();
    m_texts1 = MakeContainer("texts1", LeftColumnX, ColumnY, ColumnWidth, ColumnHeight, 0, true);
    m_texts2 = MakeContainer("texts2", RightColumnX, ColumnY, ColumnWidth, ColumnHeight, 0, true);
    // Past every page, the layout runs to the end of the list and counts its pages.
    JournalPageNumber() = OpeningPage;
    FillPage();
    // The count just made becomes the page number, so the journal opens on its last page.
    // UpdateButtons comes after, when both values are settled.
    JournalPageNumber() = JournalPageCount();
    UpdateButtons();
    m_pages->AddChild(m_texts1, false);
    m_pages->AddChild(m_texts2, false);
    GetRoot()->AddChild(m_pages, false);
}

void CJournalInterface::CreateButtons()
{
    CLayoutContainer* root = GetRoot();
    m_buttonFrame = MakeButtonArea(ButtonFrame);
    auto frame = std::make_unique<CSprItem>();
    frame->Create(ButtonFrame.item, ButtonFrame.file, -1, 0.0f, 0.0f, DesignWidthPixels, DesignHeightPixels, true, 0);
    m_buttonFrame->SetItem(frame.release());
    m_buttonFrame->Enable(false);
    root->AddChild(m_buttonFrame, false);
    // m_buttons, PageButtons and PageWords share one index: 2 is the "Next" area and sends
    // "JournalNext". Reordering one means reordering the others.
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const ButtonPlace& place = PageButtons[i];
        auto button = std::make_unique<CButtonItem2>();
        button->Create(place.item, 0.0f, 0.0f, place.file, nullptr, 0, -1.0f, 0, 0, 0.0f, false, false, true);
        m_buttons[i] = MakeButtonArea(place);
        m_buttons[i]->SetItem(button.release());
        root->AddChild(m_buttons[i], false);
    }
}

void CJournalInterface::BorrowBackToGame()
{
    // If the interface, its band or the button is not found, m_backToGame stays null and the later
    // steps that use it do nothing.
    CLayoutContainer* band = m_gameInterface ? FindBand(*m_gameInterface) : nullptr;
    CLayoutArea* back = band ? band->FindByName(BackToGameName) : nullptr;
    if (!back)
        return;
    // The in-game interface no longer hovers what it no longer holds.
    if (m_gameInterface->GetHoveredArea() == back)
        m_gameInterface->ClearHoveredArea();
    // Taken out of the band before it joins the dummy, so that two containers never hold the same
    // area.
    band->RemoveChild(back);
    m_dummy->AddChild(back, false);
    m_backToGame = back;
    m_gameInterface->DisplayBackToGame(true);
}

void CJournalInterface::GiveBackBackToGame()
{
    // A set m_backToGame also means m_gameInterface is set, since only BorrowBackToGame fills it;
    // the calls below rely on that.
    if (!m_backToGame)
        return;
    if (m_dummy)
        m_dummy->RemoveChild(m_backToGame);
    // Once out of the dummy the area has no holder, so without a band to take it back it is
    // deleted.
    if (CLayoutContainer* band = FindBand(*m_gameInterface))
        band->AddChild(m_backToGame, false);
    else
        delete m_backToGame;
    m_gameInterface->DisplayBackToGame(false);
    m_backToGame = nullptr;
}

void CJournalInterface::Destroy()
{
    // Taken when Create did not get as far as opening the screen, and when the destructor calls
    // again after an earlier Destroy.
    if (!m_open) {
        CInterface::Destroy();
        return;
    }
    m_open = false;
    // Has to come before the base's Destroy: the area would otherwise go down with the root while
    // the in-game interface still expects it.
    GiveBackBackToGame();
    DeleteBackground();
    CInterface::Destroy();
    // The root goes with its areas.
    m_pages = nullptr;
    // These pointed into the root's tree and own nothing, so they are cleared rather than deleted.
    m_dummy = nullptr;
    m_buttons = {};
    m_buttonFrame = nullptr;
    m_texts1 = nullptr;
    m_texts2 = nullptr;
    if (CCore* core = CCore::GetInstance())
        core->CenterMouse();
    CWarpItem::UnlockWarp();
}

void CJournalInterface::DeleteBackground()
{
    if (!m_background)
        return;
    // Two different calls: the background's own Reset, then the smart pointer's reset, which
    // deletes it.
    m_background->Reset();
    m_background.reset();
}

//-- Frames

void CJournalInterface::Update(std::uint32_t time)
{
    CInterface::Update(time);
    UpdateWorldClocks();
    if (m_gameInterface)
        m_gameInterface->UpdateBackToGame(time);
}

void CJournalInterface::Draw()
{
    // Painted before the base draws, so that the root's areas appear over it.
    if (m_background)
        m_background->OnPaint();
    CInterface::Draw();
}

void CJournalInterface::Release()
{
    CInterface::Release();
    // The background does not outlast a Release; Refresh makes it again, and Draw passes over it
    // in between.
    DeleteBackground();
}

void CJournalInterface::Refresh()
{
    CInterface::Refresh();
    CreateBackground();
}

//-- The mouse

void CJournalInterface::OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter)
{
    CInterface::OnItemNotify(area, event, parameter);
    if (!area || parameter != LeftButton)
        return;
    // True only for a borrowed button, so m_gameInterface can be used without a test when the
    // sound is played.
    const bool backToGame = m_backToGame && area == m_backToGame;
    // A release matters for back-to-game alone; the movies and page buttons have already acted on
    // the click.
    if (event == EventRelease) {
        if (backToGame)
            CCore::GetInstance()->PostEndModule();
        return;
    }
    if (event != EventClic)
        return;
    // Compares the start of the name only, since the number and the movie's name follow it; a
    // shorter name does not match.
    if (area->GetName().compare(0, MoviePrefix.size(), MoviePrefix) == 0) {
        PlayMovieOf(*area);
        return;
    }
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (area == m_buttons[i]) {
            CCore::GetInstance()->OnCommand(PageWords[i], "");
            return;
        }
    }
    if (backToGame)
        m_gameInterface->PlayBackSound();
}

void CJournalInterface::PlayMovieOf(const CLayoutArea& area)
{
    const std::string movie = MovieOfAreaName(area.GetName());
    // A name that has the prefix but does not read in full starts no video.
    if (movie.empty())
        return;
    CCore::GetInstance()->StartVideo(movie.c_str(), -1, -1, MovieWidth, MovieHeight, "");
}
