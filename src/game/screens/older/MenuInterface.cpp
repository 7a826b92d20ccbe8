/*
 * Runs the older menu from its creation to its closing. Create sets up an empty container, which
 * the script's commands fill with areas, and each Update moves things on: until m_opened is set
 * the opening animation alone runs, afterwards the depth button's toggle, the volume drag and the
 * idle animations. The opening and the toggle share one countdown, m_remaining with m_lastTime. A
 * press starts a drag, Update carries it and sets the sound volume as it goes, and a release ends
 * it and, in the volume menu, stores the value in the profile.
 */
#include "game/screens/older/MenuInterface.h"

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "core/world/Decor.h"
#include "core/world/Scene.h"
#include "core/FrameInput.h"
#include "display/surface/Surface.h"
#include "game/Game.h"
#include "platform/win32/Time.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"
#include "sound/SoundManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/SprItem.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr const char* IdleSprites[] = {"Papillon", "Spider", "Lezard"};
constexpr const char* MonkeyName = "Singe";
constexpr const char* KnobName = "VolumeBT";
constexpr const char* VolumeButtonName = "Volume";
constexpr const char* DepthName = "B3DDepth";
constexpr const char* VolumeKey = "nVolume";

struct MenuSound {
    const char* name;
    const char* file;
};
// One table serves both Create and Destroy, so a sound added here is also destroyed.
constexpr MenuSound Sounds[] = {
    {CMenuInterface::OpeningSound, "WAV\\ouverturemenu.wav"},
    {CMenuInterface::ChoiceSound, "WAV\\choixmenu.wav"},
    {CMenuInterface::BackSound, "WAV\\Clic_Retour.wav"},
};

float GlobalNumber(const char* name)
{
    float value = 0;
    ScriptGetGlobalNumber(name, value);
    return value;
}

// A decimal integer at the start of the text; 0 without digits.
std::int32_t LeadingNumber(std::string_view text)
{
    std::int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

CMenuInterface::CMenuInterface(int width, int height) : CInterface(width, height) {}

// After an explicit Destroy, m_created is false and this call goes straight to the base's part.
CMenuInterface::~CMenuInterface() { CMenuInterface::Destroy(); }

CGame* CMenuInterface::Game() const { return dynamic_cast<CGame*>(CCore::GetInstance()); }

//-- Life

bool CMenuInterface::Create(const char* script)
{
    if (!CInterface::Create(script))
        return false;
    CCore& core = *CCore::GetInstance();
    core.GetScriptManager().InitializeScript(GetScriptHandle());
    m_menus = new CLayoutContainer(ContainerName, 0.0f, 0.0f, 1.0f, 1.0f, 0, CLayoutArea::NoText, true, false);
    GetRoot()->AddChild(m_menus, false);
    m_menus->Enable(false);
    // Set once the container exists, since Destroy uses m_menus without testing it.
    m_created = true;
    m_menuNumber = 1;
    const float width = static_cast<float>(core.GetScreenWidth());
    // The track is fixed in pixels, as HoldMouse needs it, while areas are placed in fractions of
    // the screen: a left end of, say, 256 pixels is 0.25 on a screen 1024 wide.
    m_sliderLeft = static_cast<float>(SliderLeftPixels) / width;
    m_sliderLength = static_cast<float>(SliderLengthPixels) / width;
    m_opened = false;
    m_dragging = false;
    m_openingSoundPlayed = false;
    m_lastTime = core.GetGameTime();
    m_remaining = AnimationTime;
    m_volume = 0;
    if (CGame* game = Game()) {
        std::string volume;
        const char* profile = game->OnCommand("GetProfile", "");
        game->GetProfileVar(profile ? profile : "", VolumeKey, volume);
        // The profile holds a percentage: "75" gives 0.75, and a text without digits gives 0.
        m_volume = static_cast<float>(LeadingNumber(volume)) * 0.01f;
    }
    core.SetMenuCursorMode(true);
    core.SetMenuCursor(MenuCursor);
    core.ShowCursor(false);
    if (GlobalNumber("bInGame") == 0) {
        // Remembered, so that Destroy brings the volumes back by what held at creation, even if
        // bInGame has changed since.
        m_outsideGame = true;
        core.SetVolumeAmbient(0);
        core.SetVolumeSfx3d(0);
    }
    if (m_soundBank)
        for (const MenuSound& sound : Sounds)
            m_soundBank->CreateSound(sound.name, sound.file, Sfx, false, true);
    core.StartTransition(OpeningTransition);
    return true;
}

void CMenuInterface::Destroy()
{
    if (!m_created) {
        CInterface::Destroy();
        return;
    }
    // Cleared before the teardown, so that another call takes the short way above and does not
    // delete the container twice.
    m_created = false;
    Sleep(ClosingPause);
    CCore& core = *CCore::GetInstance();
    // The core owns the lists its AddList gave it: their areas let go of them first.
    for (CItem* list : m_lists) {
        for (std::size_t i = 0; i < m_menus->GetChildCount(); ++i)
            if (m_menus->GetChild(i)->item == list)
                m_menus->GetChild(i)->SetItem(nullptr);
        core.DestroyItem(list);
    }
    m_lists.clear();
    // Out of the root before the deletion, or the root would keep a pointer to the freed
    // container.
    GetRoot()->RemoveChild(m_menus);
    if (GetHoveredArea())
        ClearHoveredArea();
    delete m_menus;
    m_menus = nullptr;
    if (m_soundBank)
        for (const MenuSound& sound : Sounds)
            m_soundBank->DestroySound(sound.name);
    if (m_outsideGame) {
        core.SetVolumeAmbient(100);
        core.SetVolumeSfx3d(100);
    }
    CInterface::Destroy();
    core.ReleaseCursor();
    core.SetMenuCursorMode(false);
    core.StartTransition(ClosingTransition);
}

//-- Frames

void CMenuInterface::Update(std::uint32_t time)
{
    CCore& core = *CCore::GetInstance();
    // Done before the base's update, so that the mouse is already back on the track when that
    // runs.
    if (m_dragging)
        HoldMouse();
    CInterface::Update(time);
    core.GetScriptManager().ScriptUpdate(GetScriptHandle(), time);
    if (GlobalNumber("bInGame") > 0) {
        if (CDecor* decor = core.GetCurDecorPtr())
            decor->UpdateClock();
        if (CScene* scene = core.GetCurScenePtr())
            scene->UpdateClock();
    }
    CGame* game = Game();
    std::int32_t countdown = game ? game->GetStartUpFrames() : -1;
    if (countdown >= 0) {
        // The lowered number is the one tested below: 0 becomes -1 and lets the music start in
        // this same update. Without a game it is -1 from the outset.
        game->SetStartUpFrames(--countdown);
        m_lastTime = core.GetGameTime();
    }
    if (countdown < 0 && m_menuNumber == 1 && GlobalNumber("bMusiqueInterfacePlaying") == 0) {
        if (CSoundManagerEx* bank = core.GetSoundBank()) {
            bank->CreateStream(MusicName, MusicFile, Sfx, true);
            bank->FadeInSound(MusicName, MusicFadeTime, 0, MusicVolume, -1);
        }
        // Set even without a sound bank, so that the attempt is not made again on the next update.
        ScriptSetGlobalNumber("bMusiqueInterfacePlaying", 1);
    }
    if (!m_menus)
        return;
    // UpdateToggle would take the same time off the shared countdown, so it has to wait until the
    // opening is over.
    if (!m_opened) {
        UpdateOpening(time, countdown);
        return;
    }
    UpdateToggle(time);
    if (m_dragging)
        UpdateSlider();
    UpdateIdleSprites();
    UpdateMonkey();
}

void CMenuInterface::HoldMouse()
{
    CFrameInput& input = CFrameInput::Get();
    input.MoveMouse(std::clamp<LONG>(input.GetX(), SliderLeftPixels, SliderLeftPixels + SliderLengthPixels),
                    m_dragHeight);
}

// The flag keeps one sound to one animation; EnableItem clears it to have the sound again.
void CMenuInterface::PlayOnce(bool& played)
{
    if (played)
        return;
    played = true;
    PlayBankSound(OpeningSound);
}

void CMenuInterface::PlayBankSound(const char* name)
{
    if (m_soundBank)
        m_soundBank->PlaySound(name, 1, false);
}

void CMenuInterface::UpdateOpening(std::uint32_t time, std::int32_t countdown)
{
    CCore& core = *CCore::GetInstance();
    // Until the start-up frames and the transition are over, each update puts the countdown back
    // to its full length, so no part of the animation is lost behind them.
    if (!core.IsTransitionRunning() && countdown < 0) {
        m_remaining -= static_cast<std::int32_t>(time - m_lastTime);
        m_lastTime = time;
        PlayOnce(m_openingSoundPlayed);
    } else {
        m_remaining = AnimationTime;
        m_lastTime = time;
    }
    const bool ended = m_remaining < 0;
    if (ended) {
        core.ShowCursor(true);
        m_opened = true;
    }
    for (std::size_t i = 0; i < m_menus->GetChildCount(); ++i) {
        CLayoutArea* area = m_menus->GetChild(i);
        if (!area->item)
            continue;
        if (area->GetName() == KnobName)
            area->item->SetVisible(ended);
        auto* button = dynamic_cast<CButtonItem2*>(area->item);
        if (!button)
            continue;
        if (!ended) {
            AnimateButton(*button, false, m_remaining);
            continue;
        }
        // A disabled button keeps the frame AnimateButton gave it; an enabled one goes to frame 0
        // and gets its text back.
        if (!button->IsEnabled())
            continue;
        if (CSprItem* sprite = button->GetSprite(); sprite && sprite->GetFrameCount() > 0)
            sprite->SetCurFrame(0);
        if (CTxtItem* text = button->GetText()) {
            text->SetVisible(true);
            // The button's clock only: its mouse is its next update's.
            button->CItem::UpdateTime(static_cast<std::int32_t>(time));
        }
    }
}

void CMenuInterface::UpdateToggle(std::uint32_t time)
{
    if (m_pendingToggle == NoToggle)
        return;
    m_remaining -= static_cast<std::int32_t>(time - m_lastTime);
    m_lastTime = time;
    PlayOnce(m_openingSoundPlayed);
    CLayoutArea* area = FindMenuArea(DepthName);
    auto* button = area ? dynamic_cast<CButtonItem2*>(area->item) : nullptr;
    if (!area) {
        m_pendingToggle = NoToggle;
        return;
    }
    if (m_remaining >= 0) {
        if (button)
            AnimateButton(*button, m_pendingToggle == ClosingToggle, m_remaining);
        return;
    }
    // AnimateButton hid the text on the way: it returns after an opening and stays hidden after a
    // closing.
    if (button && button->GetText())
        button->GetText()->SetVisible(m_pendingToggle == OpeningToggle);
    m_pendingToggle = NoToggle;
}

// With a left end of 0.25, a length of 0.5 and a volume of 0.5, the knob stands at 0.5.
// UpdateSlider does the reverse.
float CMenuInterface::KnobX() const { return m_sliderLeft + m_sliderLength * m_volume; }

void CMenuInterface::UpdateSlider()
{
    CLayoutArea* knob = FindMenuArea(KnobName);
    if (!knob)
        return;
    const float width = static_cast<float>(CCore::GetInstance()->GetScreenWidth());
    // With that same track, a mouse halfway across the screen gives (0.5 - 0.25) / 0.5 = 0.5.
    const float along = (static_cast<float>(CFrameInput::Get().GetX()) / width - m_sliderLeft) / m_sliderLength;
    m_volume = std::min(std::max(along, 0.0f), 1.0f);
    CSoundManager::SetWaveVolume(m_volume);
    knob->SetPos(KnobX(), knob->GetY());
}

void CMenuInterface::UpdateIdleSprites()
{
    CCore& core = *CCore::GetInstance();
    for (std::size_t i = 0; i < m_menus->GetChildCount(); ++i) {
        CLayoutArea* area = m_menus->GetChild(i);
        auto* sprite = dynamic_cast<CSprItem*>(area->item);
        if (!sprite || sprite->IsLooping())
            continue;
        if (std::none_of(std::begin(IdleSprites), std::end(IdleSprites),
                         [&](const char* name) { return area->GetName() == name; }))
            continue;
        // A run ends on the last frame, and the sprite then rests on frame 0. This is tested
        // first, so a sprite of a single frame is not started.
        if (sprite->GetCurFrame() == sprite->GetFrameCount() - 1) {
            sprite->AnimSprite(false);
            sprite->SetCurFrame(0);
        } else if (sprite->GetCurFrame() == 0 && core.Random(IdleChance) == 0) {
            // The draw is repeated on each update while the sprite rests, so the length of the
            // rest depends on the frame rate as well as on IdleChance.
            sprite->AnimSprite(true);
        }
    }
}

void CMenuInterface::UpdateMonkey()
{
    CLayoutArea* area = FindMenuArea(MonkeyName);
    auto* sprite = area ? dynamic_cast<CSprItem*>(area->item) : nullptr;
    if (!sprite)
        return;
    const Segment& current = MonkeySegments[static_cast<std::size_t>(m_monkeySegment)];
    // A segment's end is exclusive: one that ends at 20 is over on frame 19. Until then the sprite
    // is left to run.
    if (sprite->GetCurFrame() != current.end - 1)
        return;
    // Any other segment leads back to segment 0, and after 0 one is drawn, 0 included. The draw is
    // capped at the last index to stay inside the table.
    if (m_monkeySegment != 0)
        m_monkeySegment = 0;
    else
        m_monkeySegment = std::min(CCore::GetInstance()->Random(static_cast<int>(MonkeySegments.size())),
                                   static_cast<int>(MonkeySegments.size()) - 1);
    const std::int32_t first = MonkeySegments[static_cast<std::size_t>(m_monkeySegment)].first;
    if (first < sprite->GetFrameCount())
        sprite->SetCurFrame(first);
}

void CMenuInterface::AnimateButton(CButtonItem2& button, bool closing, std::int32_t remaining)
{
    CSprItem* sprite = button.GetSprite();
    const std::int32_t frames = sprite ? sprite->GetFrameCount() : 0;
    // Closing is left out of this case because EnableItem has already disabled the button by then,
    // and its animation must still be seen.
    if (!closing && !button.IsEnabled()) {
        if (sprite && frames > 2)
            sprite->SetCurFrame(2);
    } else {
        // Both callers pass a remaining of 0 or more. Opening climbs: 500, 250 and 0 give 0, 5 and
        // 11, hence frames 4, 9 and 15. Closing falls: they give 10, 5 (-5.5 is cut to -5) and -1,
        // hence frames 14, 9 and 3.
        const std::int32_t value = closing ? 10 + (11 * remaining - 5500) / 500 : (500 - remaining) * 11 / 500;
        if (sprite && value + 4 < frames)
            sprite->SetCurFrame(value + 4);
    }
    if (CTxtItem* text = button.GetText())
        text->SetVisible(false);
}

void CMenuInterface::Draw()
{
    CGame* game = Game();
    if (game && game->GetStartUpFrames() >= 0)
        return;
    CInterface::Draw();
    if (game)
        game->DrawVersionLine();
}

//-- The mouse

void CMenuInterface::OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter)
{
    CInterface::OnItemNotify(area, event, parameter);
    CCore& core = *CCore::GetInstance();
    if (!m_opened || !area || core.GetCurInterface() != this)
        return;
    const std::string& name = area->GetName();
    // The container is disabled: over it, the root answers.
    const bool background = name == ContainerName || area == GetRoot();
    if (event == EventRelease) {
        // The script hears of a click on the release, by the area's name; the press further down
        // gives the sounds and starts a drag.
        if (!background && parameter == LeftButton)
            core.GetScriptManager().PostActionNotify(GetScriptHandle(), name.c_str(), "Clic", 0, 0);
        // Outside the test above, so a release over the background or of another button ends the
        // drag too.
        m_dragging = false;
        if (m_menuNumber == VolumeMenu)
            StoreVolume();
        return;
    }
    if (event != EventClic || parameter != LeftButton || background)
        return;
    if (name == BackSound)
        PlayBankSound(BackSound);
    if (dynamic_cast<CButtonItem2*>(area->item)) {
        if (name != BackSound)
            PlayBankSound(ChoiceSound);
        if (name == VolumeButtonName)
            StartDrag();
    } else if (dynamic_cast<CSprItem*>(area->item) && name == KnobName) {
        PlayBankSound(ChoiceSound);
        StartDrag();
    }
}

void CMenuInterface::StartDrag()
{
    m_dragging = true;
    // Taken once at the press; HoldMouse returns the mouse to this height for as long as the drag
    // lasts.
    m_dragHeight = static_cast<std::int32_t>(CFrameInput::Get().GetY());
}

void CMenuInterface::StoreVolume()
{
    CGame* game = Game();
    if (!game)
        return;
    // Rounded to the whole percentage that Create reads back: 0.756 gives 76.1, which is cut to
    // 76.
    const std::string value = std::to_string(static_cast<int>(m_volume * 100.0f + 0.5f));
    const char* profile = game->OnCommand("GetProfile", "");
    game->SetProfileVar(profile ? profile : "", VolumeKey, value.c_str());
}

// Null without the container or without the name. New areas go to the end, so of two with the same
// name the earlier one is found.
CLayoutArea* CMenuInterface::FindMenuArea(std::string_view name) const
{
    for (std::size_t i = 0; m_menus && i < m_menus->GetChildCount(); ++i)
        if (m_menus->GetChild(i)->GetName() == name)
            return m_menus->GetChild(i);
    return nullptr;
}
