/*
 * Plays a comic as a small state machine driven by Update. Create borrows the in-game band and
 * arms the timeline, which waits until OnEndFrame has seen the transition finish. Each Update then
 * steps the fade, moves to the next panel on a click or an elapsed duration, and checks for the
 * end, while Draw paints from the same frame index and fade level. m_lineState ties panels to
 * speech: a spoken line holds back the end until "EndVoixOff" names its id. Destroy undoes what
 * Create borrowed.
 */
#include "game/screens/comics/ComicsInterface.h"

#include "core/Core.h"
#include "core/ui/LayoutContainer.h"
#include "core/world/Scene.h"
#include "display/device/Display.h"
#include "foundation/CaseFold.h"
#include "foundation/Color.h"
#include "game/interface/DialogArea.h"
#include "game/interface/GameInterface.h"
#include "game/screens/comics/Comics.h"
#include "game/screens/ScreenModule.h"
#include "items/WarpItem.h"
#include "platform/win32/Time.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/widgets/SprItem.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr const char* BandFrames[] = {"InHand", "Taken"};
constexpr const char* BandScrolls[] = {"TxtUp", "TxtDown"};
constexpr std::uint32_t BelowText = 2;
// The track's place for a frame without an end time, which the bank refuses.
constexpr std::uint32_t NoEndTime = 0xFFFFFFFFu;

void ClearToBlack() { ClearScreen(CColor(0xFF000000u)); }

} // namespace

CComicsInterface::CComicsInterface() : CInterface(Width, Height) {}

// After an earlier Destroy m_built is false, so this second pass runs only the base's part.
CComicsInterface::~CComicsInterface() { CComicsInterface::Destroy(); }

// Without a module the screen counts as cleared, so Draw paints black.
bool CComicsInterface::IsClear() const { return !m_module || m_module->IsClear(); }

std::int32_t CComicsInterface::ImageCount() const { return m_sprite ? m_sprite->GetFrameCount() : 0; }

void CComicsInterface::SetBandFrames(bool visible)
{
    for (const char* name : BandFrames)
        if (CLayoutArea* area = m_band->GetRoot()->FindByName(name))
            area->SetVisible(visible);
}

bool CComicsInterface::Create(const char* script)
{
    CWarpItem::LockWarp();
    if (!CInterface::Create(script))
        return false;
    // Set only once the base is built, so Destroy gives back the band and the cursor only when
    // there is something to give back.
    m_built = true;
    CCore& core = *CCore::GetInstance();
    core.GetScriptManager().InitializeScript(GetScriptHandle());
    m_band = dynamic_cast<CGameInterface*>(core.GetMainInterface());
    if (m_band) {
        m_band->Draw();
        // The band's state is recorded before the hiding below changes it; Destroy restores from
        // this record.
        m_band->SaveDisplayState(GetRoot(), m_display);
        SetBandFrames(false);
        for (const char* name : BandScrolls)
            if (CLayoutArea* area = m_band->GetRoot()->FindByName(name))
                area->SetVisible(false);
        m_band->DisplayBackToGame(false);
        if (CDialogArea* text = m_band->GetCurrentTextArea())
            text->SetVisible(false);
        m_band->SetDialogMode(CGameInterface::LineMode);
    }
    const std::string sprite = m_module ? m_module->GetSpriteName() : std::string();
    m_sprite = std::make_unique<CSprItem>();
    m_sprite->Create("Comics", sprite.c_str(), 0, 0.5f, 0.5f, std::int32_t(core.GetScreenWidth()),
                     std::int32_t(core.GetScreenHeight()), true, 0);
    if (m_sprite->GetSprite())
        m_sprite->UseExportCoordinate(false);
    const std::string sound = m_module ? m_module->GetSoundName() : std::string();
    if (CSoundManagerEx* bank = GetSoundBank(); bank && !sound.empty())
        bank->CreateSound(sound.c_str(), sound.c_str(), Sfx, true, true);
    core.ShowCursor(false);
    m_started = false;
    m_playing = false;
    // Taken as running until OnEndFrame finds otherwise. This holds the timeline in Update, and
    // lets OnEndFrame notice the end even when no transition was under way.
    m_transitionRunning = true;
    if (m_band)
        m_band->SkipVoiceIfAllowed();
    return true;
}

void CComicsInterface::Destroy()
{
    if (m_built) {
        // Cleared before the steps below, so that another Destroy skips them.
        m_built = false;
        CCore& core = *CCore::GetInstance();
        if (m_band) {
            SetBandFrames(true);
            // Uses this interface's root, so it comes before the base's Destroy.
            m_band->RestoreDisplayState(GetRoot(), m_display, true);
        }
        core.StartTransition(EndTransition);
        core.ShowCursor(true);
        m_sprite.reset();
        CInterface::Destroy();
        core.CenterMouse();
        // Pairs with the LockWarp at the top of Create.
        CWarpItem::UnlockWarp();
        m_recreated = true;
        return;
    }
    CInterface::Destroy();
}

void CComicsInterface::OnEndFrame(bool complete)
{
    (void)complete;
    const bool running = CCore::GetInstance()->IsTransitionRunning();
    // True only on the first frame after the transition stops, as m_transitionRunning still holds
    // the previous frame's answer.
    if (IsClear() && !running && m_transitionRunning)
        ClearToBlack();
    m_transitionRunning = running;
}

void CComicsInterface::Update(std::uint32_t now)
{
    CCore& core = *CCore::GetInstance();
    // Destroy leaves this flag behind; the first Update after a re-creation consumes it, so the
    // return transition starts once.
    if (m_recreated) {
        m_recreated = false;
        if (IsClear())
            core.StartTransition(ReturnTransition);
    }
    UpdateWorldClocks();
    CInterface::Update(now);
    if (m_transitionRunning) {
        // Draw leaves the panels out while this is false.
        m_playing = false;
        return;
    }
    // The panels run on the wall clock, as the sound track does.
    const std::uint32_t time = timeGetTime();
    if (!m_started) {
        m_started = true;
        // The clocks start here and not in Create, so the time spent in the transition does not
        // shorten the comic.
        m_frameStart = m_fadeStepTime = time;
        // No panel is up yet: Draw's loop paints nothing at -1, and the first Advance brings up
        // panel 0.
        m_currentFrame = -1;
        m_fadeLevel = 0;
        m_fadeAccumulator = 0;
        if (CSoundManagerEx* bank = GetSoundBank(); bank && m_module && !m_module->GetSoundName().empty())
            bank->PlaySound(m_module->GetSoundName().c_str(), 1, false);
    }
    m_playing = true;
    StepFade(time);
    const bool clicked = IsNewLeftClick();
    if (clicked || IsFrameOver(time))
        Advance(time, clicked);
    // Checked after Advance, so stepping past the last panel can end the comic in the same update.
    EndIfDone();
}

void CComicsInterface::StepFade(std::uint32_t now)
{
    if (m_fadeLevel >= 32)
        return;
    const std::uint32_t elapsed = now - m_fadeStepTime;
    // The whole time since the last step counts on every frame: the fade is quicker at higher
    // frame rates.
    m_fadeAccumulator += elapsed;
    if (elapsed <= FadeStep)
        return;
    // The level reaches 1 at 62.5 accumulated milliseconds and 31 at 1937.5. For example, calls
    // 20, 40, 60 and 80 ms after the last step add up to 200, and 200 * 0.0005 * 32 = 3.2 gives
    // level 3.
    m_fadeLevel = std::min<std::int32_t>(Opaque, std::int32_t(double(m_fadeAccumulator) * 0.0005 * 32));
    m_fadeStepTime = now;
}

bool CComicsInterface::IsNewLeftClick() const { return CFrameInput::Get().IsLeftPressed(); }

bool CComicsInterface::IsFrameOver(std::uint32_t now) const
{
    std::int32_t duration = 0;
    // A frame without a duration is never over by itself and waits for a click. The unsigned
    // difference stays right when the millisecond clock wraps, and the 64-bit comparison keeps a
    // large one from turning negative.
    return m_module && m_module->GetDuration(m_currentFrame, duration) &&
           std::int64_t(now - m_frameStart) > std::int64_t(duration);
}

void CComicsInterface::Advance(std::uint32_t now, bool clicked)
{
    // A caption lasts only as long as its panel. A spoken line's id is left in place, so speech
    // may run on over the following panels.
    if (m_lineState == CaptionShown)
        m_lineState = NoPendingLine;
    // A click cuts the panel short, so the track jumps to where that panel would have ended: with
    // durations 3000 and 2000, a click during frame 1 moves it to 5000. A panel that ran its full
    // time leaves the track alone, and at -1 there is no panel to skip.
    if (clicked && m_currentFrame != -1 && m_module) {
        std::int32_t endTime = 0;
        const std::uint32_t place =
            m_module->GetEndTime(m_currentFrame, endTime) ? static_cast<std::uint32_t>(endTime) : NoEndTime;
        if (CSoundManagerEx* bank = GetSoundBank(); bank && !m_module->GetSoundName().empty())
            bank->SetPlayPositionSnd(m_module->GetSoundName().c_str(), place);
    }
    m_frameStart = m_fadeStepTime = now;
    // May go past the last image; with three images, reaching 3 is what lets EndIfDone finish.
    ++m_currentFrame;
    m_fadeLevel = 0;
    m_fadeAccumulator = 0;
    StartLine(m_currentFrame);
}

void CComicsInterface::StartLine(std::int32_t frame)
{
    if (!m_module || !m_band)
        return;
    const CComics::Line line = m_module->GetLine(frame);
    // A panel without a line leaves m_lineState alone, so an earlier spoken line stays pending.
    if (line.textId == -1)
        return;
    switch (line.kind) {
    case CComics::VoiceOver:
    case CComics::Dialogue:
        // Stored before PlayDialog, so an "EndVoixOff" arriving during the call would already
        // match.
        m_lineState = line.textId;
        m_band->PlayDialog(Speaker, line.kind == CComics::VoiceOver ? -1 : 0, line.textId, &LineColour, GetSoundBank());
        break;
    case CComics::Caption:
        // Set even with subtitles off, so the state follows the panel and not what is displayed.
        m_lineState = CaptionShown;
        if (m_band->HasSubtitles()) {
            const std::uint32_t colour = m_module->GetTextColour();
            m_band->DisplayText(line.textId, colour, BelowText);
            if (CDialogArea* text = m_band->GetCurrentTextArea())
                text->SetVisible(true);
        }
        break;
    default:
        break;
    }
}

void CComicsInterface::EndIfDone()
{
    // Without a sprite the count is 0, so the comic ends at the first Advance unless a line is
    // pending.
    if (!m_started || m_currentFrame < ImageCount() || m_lineState != NoPendingLine)
        return;
    m_started = false;
    m_fadeLevel = Opaque;
    CCore& core = *CCore::GetInstance();
    core.PostEndModule();
    const std::string name = m_module ? m_module->GetName() : std::string();
    CScriptManager& scripts = core.GetScriptManager();
    // The comic's own interface script hears the end first, then the current scene's, if there is
    // one.
    scripts.ActionNotifyScript(GetScriptHandle(), name.c_str(), "ComicsEnd", nullptr, 0);
    if (CScene* scene = core.GetCurScenePtr())
        scripts.ActionNotifyScript(scene->GetScriptHandle(), name.c_str(), "ComicsEnd", nullptr, 0);
}

void CComicsInterface::Draw()
{
    if (IsClear())
        ClearToBlack();
    else if (m_previous)
        m_previous->Draw();
    if (m_band)
        m_band->Draw();
    if (m_playing && m_sprite) {
        const std::int32_t count = ImageCount();
        // Earlier panels are painted again at full opacity on every draw, since the background has
        // just covered them; only the newest uses the fade level. An index past the last image
        // selects no new frame, which happens while a spoken line still holds back the end.
        for (std::int32_t i = 0; i <= m_currentFrame; ++i) {
            m_sprite->SetTransparence(i == m_currentFrame ? m_fadeLevel : Opaque);
            if (i < count)
                m_sprite->SetCurFrame(i);
            m_sprite->OnPaint();
        }
    }
    // With no line pending the text is emptied on each draw, which also removes a finished line or
    // an old caption.
    if (m_lineState == NoPendingLine && m_band) {
        m_band->DisplayString("", CGameInterface::White, BelowText);
        if (CDialogArea* text = m_band->GetCurrentTextArea())
            text->SetVisible(false);
    }
    CInterface::Draw();
}

bool CComicsInterface::PlayDialog(const char* text, int number, std::int32_t lineId, const std::uint32_t* colour,
                                  CSoundManagerEx* bank)
{
    return m_previous && m_previous->PlayDialog(text, number, lineId, colour, bank);
}

void CComicsInterface::EnableWorldItems()
{
    if (m_previous)
        m_previous->EnableWorldItems();
}

const char* CComicsInterface::OnCommand(const char* command, const char* argument)
{
    const std::string_view word = command ? command : "";
    CCore& core = *CCore::GetInstance();
    if (CaseFold::Equal(word, "ExitPuzzleComics")) {
        if (CScene* scene = core.GetCurScenePtr())
            core.GetScriptManager().ActionNotifyScript(scene->GetScriptHandle(), "ExitPuzzleComics", "ExitPuzzleComics",
                                                       nullptr, 0);
        return nullptr;
    }
    // The m_lineState >= 0 test keeps the negative states from matching an argument such as "-1".
    // An end for a line since replaced by another has a different id and is ignored.
    if (CaseFold::Equal(word, "EndVoixOff") && argument && m_lineState >= 0 && std::atoi(argument) == m_lineState) {
        if (m_band)
            m_band->EnableWorldItems();
        m_lineState = NoPendingLine;
    }
    // "EndVoixOff" is passed on as well, whereas "ExitPuzzleComics" has already returned above.
    return m_previous ? m_previous->OnCommand(command, argument) : nullptr;
}
