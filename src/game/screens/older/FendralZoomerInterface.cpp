/*
 * Shows one picture and pages a list of text ids through the in-game interface's band. The
 * script's commands fill the state: "AddText" appends to m_texts, and "DisplayText" reveals the
 * band's text and shows the entry at m_current. Releasing a text button then moves m_current
 * through Page, and SetScrollStates follows. Create saves the band's display state before changing
 * it and Destroy restores it, so the two must stay paired. With no in-game interface m_band stays
 * null and the band's steps are skipped.
 */
#include "game/screens/older/FendralZoomerInterface.h"

#include "core/Core.h"
#include "core/ui/LayoutContainer.h"
#include "foundation/CaseFold.h"
#include "game/interface/DialogArea.h"
#include "game/interface/GameInterface.h"
#include "game/screens/ScreenModule.h"
#include "items/WarpItem.h"
#include "script/ScriptManager.h"
#include "ui/widgets/JpegItem.h"

#include <charconv>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr const char* ScrollNames[] = {CFendralZoomerInterface::UpName, CFendralZoomerInterface::DownName,
                                       CFendralZoomerInterface::PageUpName, CFendralZoomerInterface::PageDownName};
// The band's texts are white and stand in its middle.
constexpr std::uint32_t TextColour = 0xFFFFFFFFu;
constexpr std::uint32_t CentredText = 2;

// The text id at the start of the text, after blanks; 0 when none reads.
std::int32_t TextIdOf(std::string_view text)
{
    // std::from_chars skips no blanks and takes no plus sign, so both are removed by hand first: "
    // +12abc" becomes "12abc" and reads as 12.
    const std::size_t start = text.find_first_not_of(" \t\n\r\v\f");
    if (start == std::string_view::npos)
        return 0;
    text.remove_prefix(start);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int32_t id = 0;
    // Text without digits and a number too large for 32 bits both end here as 0, which OnCommand
    // takes as no text to add.
    if (std::from_chars(text.data(), text.data() + text.size(), id).ec != std::errc())
        return 0;
    return id;
}

} // namespace

CFendralZoomerInterface::CFendralZoomerInterface() : CInterface(Width, Height) {}

CFendralZoomerInterface::~CFendralZoomerInterface()
{
    // The base's destructor can no longer reach this override, so the band has to be given back
    // here.
    CFendralZoomerInterface::Destroy();
    if (CCore* core = CCore::GetInstance())
        core->CenterMouse();
    // Create sets the flag before the base's Create can fail, so a failed screen still unlocks,
    // while one that was never created leaves the lock alone.
    if (m_warpLocked)
        CWarpItem::UnlockWarp();
}

//-- Life

bool CFendralZoomerInterface::Create(const char* script)
{
    CWarpItem::LockWarp();
    m_warpLocked = true;
    if (!CInterface::Create(script))
        return false;
    m_built = true;
    CCore& core = *CCore::GetInstance();
    m_band = dynamic_cast<CGameInterface*>(core.GetMainInterface());
    if (m_band) {
        // Saved before the hiding below, so that what Destroy restores is the band as the screen
        // found it.
        m_band->SaveDisplayState(GetRoot(), m_display);
        for (const char* name : ScrollNames)
            SetBandAreaVisible(name, false);
        m_band->DisplayBackToGame(true);
        ShowTextArea(false);
    }
    // Runs last, because the script's commands may already need m_band and the root.
    return core.GetScriptManager().InitializeScript(GetScriptHandle());
}

void CFendralZoomerInterface::Destroy()
{
    if (m_built) {
        // Cleared before the restore, so that the destructor's call after an earlier Destroy does
        // not restore the band a second time.
        m_built = false;
        if (m_band)
            m_band->RestoreDisplayState(GetRoot(), m_display, true);
    }
    CInterface::Destroy();
}

void CFendralZoomerInterface::Update(std::uint32_t time)
{
    CInterface::Update(time);
    CCore& core = *CCore::GetInstance();
    UpdateWorldClocks();
    if (m_band) {
        m_band->UpdateTextTimeout(time);
        m_band->CheckVoiceSkip();
        m_band->UpdateBackToGame(time);
    }
    core.GetScriptManager().ScriptUpdate(GetScriptHandle(), time);
}

//-- The band

CLayoutArea* CFendralZoomerInterface::BandArea(const char* name) const
{
    // Null both without a band and for an unknown name; the callers test the result, so a missing
    // area is passed over.
    return m_band && m_band->GetRoot() ? m_band->GetRoot()->FindByName(name) : nullptr;
}

void CFendralZoomerInterface::SetBandAreaVisible(const char* name, bool visible) const
{
    if (CLayoutArea* area = BandArea(name))
        area->SetVisible(visible);
}

void CFendralZoomerInterface::EnableBandArea(const char* name, bool enabled) const
{
    if (CLayoutArea* area = BandArea(name))
        area->Enable(enabled);
}

void CFendralZoomerInterface::ShowTextArea(bool shown) const
{
    if (!m_band)
        return;
    if (CDialogArea* text = m_band->GetCurrentTextArea())
        text->SetVisible(shown);
    SetBandAreaVisible(TextBackgroundName, shown);
}

void CFendralZoomerInterface::ShowText() const
{
    // The index is checked as well as the band, so an empty list shows nothing.
    if (m_band && m_current < m_texts.size())
        m_band->DisplayText(m_texts[m_current], TextColour, CentredText);
}

bool CFendralZoomerInterface::PlayDialog(const char* text, int number, std::int32_t lineId, const std::uint32_t* colour,
                                         CSoundManagerEx* bank)
{
    return m_band && m_band->PlayDialog(text, number, lineId, colour, bank);
}

void CFendralZoomerInterface::EnableWorldItems()
{
    if (!m_band)
        return;
    m_band->EnableWorldItems();
    // Done after the band's own call, so that the text area ends up hidden whatever that call did
    // to it.
    if (m_texts.empty())
        ShowTextArea(false);
}

//-- Commands

const char* CFendralZoomerInterface::OnCommand(const char* command, const char* argument)
{
    const std::string_view word = command ? command : "";
    if (CaseFold::Equal(word, "SetBackground")) {
        if (argument)
            SetBackground(argument);
    } else if (CaseFold::Equal(word, "AddText")) {
        if (const std::int32_t id = argument ? TextIdOf(argument) : 0; id != 0)
            m_texts.push_back(id);
    } else if (CaseFold::Equal(word, "DisplayText") && !m_texts.empty() && m_band) {
        // The mode is set and the text area shown before ShowText puts the text in. With a single
        // text the scroll buttons stay hidden, as Create left them.
        m_band->SetDialogMode(CGameInterface::LineMode);
        ShowTextArea(true);
        if (m_texts.size() > 1) {
            for (const char* name : ScrollNames)
                SetBandAreaVisible(name, true);
            SetScrollStates();
        }
        ShowText();
    }
    // "ResetText" is taken and changes nothing.
    return nullptr;
}

bool CFendralZoomerInterface::SetBackground(const char* file)
{
    CLayoutContainer* root = GetRoot();
    if (!root)
        return false;
    // The old picture goes before the new one is loaded, which is why a failed load leaves the
    // root without a picture.
    root->DestroyItem();
    if (!file)
        return true;
    auto picture = std::make_unique<CJpegItem>();
    if (!picture->Create(BackgroundName, file, CCore::GetInstance()->GetScreenSurface(), 0.0f, 0.0f))
        return false;
    // release() gives up ownership here, so the root holds the picture from now on.
    root->SetItem(picture.release());
    return true;
}

//-- Clicks

void CFendralZoomerInterface::OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter)
{
    CInterface::OnItemNotify(area, event, parameter);
    if (!area || parameter != LeftButton || !m_band)
        return;
    const bool backToGame = area == m_band->GetBackToGameArea();
    // The click only gives the sound; ending the screen and paging wait for the release.
    if (event == EventClic) {
        if (backToGame)
            m_band->PlayBackSound();
        return;
    }
    if (event != EventRelease)
        return;
    if (backToGame) {
        CCore::GetInstance()->PostEndModule();
        return;
    }
    // Page computes the last index as the size minus one, which would wrap round on an empty list.
    if (m_texts.empty())
        return;
    Page(area->GetName());
    SetScrollStates();
}

void CFendralZoomerInterface::Page(const std::string& button)
{
    // The list must not be empty here. With three texts last is 2: from index 0, PageDownName
    // jumps to 2 and DownName steps to 1.
    const std::uint32_t last = static_cast<std::uint32_t>(m_texts.size() - 1);
    std::uint32_t index = m_current;
    if (button == PageUpName && m_current > 0)
        index = 0;
    else if (button == UpName && m_current > 0)
        index = m_current - 1;
    else if (button == DownName && m_current < last)
        index = m_current + 1;
    else if (button == PageDownName && m_current < last)
        index = last;
    // Reached by a button already at its end and by the name of an area that is no text button;
    // the text is then not displayed anew.
    if (index == m_current)
        return;
    m_current = index;
    ShowText();
}

void CFendralZoomerInterface::SetScrollStates() const
{
    // With three texts, index 0 enables forward only, index 1 both directions, and index 2 back
    // only.
    const bool atFirst = m_current == 0;
    const bool atLast = !atFirst && m_current + 1 == m_texts.size();
    const bool back = !atFirst;
    const bool forward = atFirst || !atLast;
    EnableBandArea(PageUpName, back);
    EnableBandArea(UpName, back);
    EnableBandArea(DownName, forward);
    EnableBandArea(PageDownName, forward);
}
