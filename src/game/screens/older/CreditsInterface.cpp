/*
 * Plays a loop of picture and text cards with music. Scripts add cards through OnCommand; Update
 * starts the music and the first card, counts the time down between transitions and calls
 * ShowNext, which puts up the card at m_position and moves on. OnEndFrame refreshes the transition
 * flag that holds the countdown back. A quit input or the script's command ends the module.
 */
#include "game/screens/older/CreditsInterface.h"

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "core/FrameInput.h"
#include "foundation/CaseFold.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/TxtItem.h"

#include <memory>
#include <string_view>

namespace {

constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr std::uint32_t CentredText = 2;
constexpr float TextY = 0.039f;
constexpr float TextWidth = 0.44f;
constexpr float TextHeight = 0.922f;
// With the width of 0.44, the right text spans 0.53 to 0.97 and the left one 0.03 to 0.47, leaving
// equal margins.
constexpr float RightTextX = 0.53f;
constexpr float LeftTextX = 0.03f;

} // namespace

CCreditsInterface::CCreditsInterface(int width, int height) : CInterface(width, height) {}

// After an earlier Destroy, m_built is already false, so the transition and the cursor are not
// touched a second time.
CCreditsInterface::~CCreditsInterface() { CCreditsInterface::Destroy(); }

//-- Life

bool CCreditsInterface::Create(const char* script)
{
    if (!CInterface::Create(script))
        return false;
    m_built = true;
    CCore& core = *CCore::GetInstance();
    core.GetScriptManager().InitializeScript(GetScriptHandle());
    core.ShowCursor(false);
    m_musicStarted = false;
    // Holds the countdown until OnEndFrame has read the real state.
    m_transitionRunning = true;
    m_quitRequested = false;
    // The first card shown uses this time; its own displayTime is not read.
    m_remaining = CCreditRecord::DefaultTime;
    // Cards added while the interface's script initialises above are dropped here, so the list has
    // to be filled later.
    m_credits.clear();
    float displayScore = 0;
    ScriptGetGlobalNumber("bDisplayScore", displayScore);
    // The first card is shown only when the score is.
    m_position = displayScore == 1.0f ? 0 : 1;
    m_textArea = nullptr;
    return true;
}

void CCreditsInterface::Destroy()
{
    if (m_built) {
        m_built = false;
        CCore& core = *CCore::GetInstance();
        core.StartTransition(CardTransition);
        core.ShowCursor(true);
    }
    // The root goes with the text area.
    m_textArea = nullptr;
    CInterface::Destroy();
}

void CCreditsInterface::OnEndFrame(bool complete)
{
    (void)complete;
    m_transitionRunning = CCore::GetInstance()->IsTransitionRunning();
}

//-- Commands

const char* CCreditsInterface::OnCommand(const char* command, const char* argument)
{
    const std::string_view word = command ? command : "";
    if (CaseFold::Equal(word, "AddCredit")) {
        CCreditRecord record;
        // A missing argument or a refused record adds no card.
        if (argument && CCreditRecord::Parse(argument, record))
            m_credits.push_back(std::move(record));
    } else if (CaseFold::Equal(word, "QuitCredits")) {
        CCore::GetInstance()->PostEndModule();
    }
    // "SaveScore" is taken and changes nothing.
    return nullptr;
}

//-- Cards

void CCreditsInterface::ShowCredit(const CCreditRecord& record)
{
    CCore& core = *CCore::GetInstance();
    CLayoutContainer* root = GetRoot();
    if (!root)
        return;
    // The old picture goes first, so if the new one cannot be created the card has no picture.
    root->DestroyItem();
    auto picture = std::make_unique<CJpegItem>();
    if (picture->Create(BackgroundName, record.picture.c_str(), core.GetScreenSurface(), 0.0f, 0.0f)) {
        picture->SetVisible(true);
        root->SetItem(picture.release());
    }
    if (m_textArea) {
        // Unlinked before it is deleted, so the root never holds a dead child.
        root->RemoveChild(m_textArea);
        delete m_textArea;
        m_textArea = nullptr;
    }
    // Text id 1579 and a failed lookup both end as an empty text.
    const char* text = record.textId == CCreditRecord::NoText
                           ? ""
                           : core.GetStringManager().GetString(static_cast<std::uint32_t>(record.textId));
    const float x = record.side == CCreditRecord::RightSide ? RightTextX : LeftTextX;
    auto item = std::make_unique<CTxtItem>();
    item->Create(TextName, text ? text : "", TextFont, &White, x, TextY, CentredText, CentredText, TextWidth,
                 TextHeight);
    m_textArea = new CLayoutArea(TextAreaName, x, TextY, TextWidth, TextHeight, 0, CLayoutArea::NoText, true, false);
    m_textArea->SetItem(item.release());
    root->AddChild(m_textArea, false);
}

bool CCreditsInterface::IsQuitInputDown() const
{
    const CFrameInput& input = CFrameInput::Get();
    return input.IsKeyDown("escape") || input.IsKeyDown("space") || CCore::GetInstance()->GetMouseButtons().left;
}

void CCreditsInterface::StartMusic()
{
    if (CSoundManagerEx* bank = CCore::GetInstance()->GetSoundBank()) {
        bank->CreateStream(MusicName, MusicFile, Sfx, true);
        bank->FadeInSound(MusicName, MusicFadeIn, 0, 100, 1);
    }
    // Set even without a sound bank, so the start is tried only once.
    m_musicStarted = true;
}

void CCreditsInterface::ShowNext()
{
    // Callers must have checked that m_position is within the list.
    ShowCredit(m_credits[m_position]);
    ++m_position;
    // Set by hand because OnEndFrame has not run yet; the rest of this Update already relies on
    // it.
    m_transitionRunning = true;
    CCore::GetInstance()->StartTransition(CardTransition);
}

void CCreditsInterface::Update(std::uint32_t time)
{
    CInterface::Update(time);
    CCore& core = *CCore::GetInstance();
    core.GetScriptManager().ScriptUpdate(GetScriptHandle(), time);
    const bool held = IsQuitInputDown();
    // Quitting takes a press and then its release, with the request remembered in between.
    if (m_quitRequested && !held) {
        if (CSoundManagerEx* bank = core.GetSoundBank())
            bank->FadeOutSound(MusicName, MusicFadeOut, 100, 0);
        core.PostEndModule();
        m_quitRequested = false;
        return;
    }
    // m_position is the next card's index. Starting at 1, the first card raises it to 2 and
    // quitting opens; starting at 0, it opens only with the second card.
    if (held && m_position > 1)
        m_quitRequested = true;
    if (!m_musicStarted) {
        StartMusic();
        if (m_position < m_credits.size())
            ShowNext();
    }
    const std::uint32_t last = m_lastTime;
    // Updated during transitions too, so their length is not charged to the card: if one ends by
    // 1800 and the next update comes at 1816, 16 is taken off.
    m_lastTime = time;
    // A card's time counts only once its transition is over.
    if (m_transitionRunning)
        return;
    m_remaining -= static_cast<std::int32_t>(time - last);
    if (m_remaining >= 0)
        return;
    // The loop starts again at the second card; without one the time just runs on.
    if (m_position >= m_credits.size())
        m_position = 1;
    // With three cards the index goes from 3 back to 1; with a single card 1 is still outside the
    // list, and that card stays.
    if (m_position >= m_credits.size())
        return;
    m_remaining = m_credits[m_position].displayTime;
    ShowNext();
}
