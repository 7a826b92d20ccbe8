/*
 * Builds a popup of up to three buttons and a message from the ids the module gives, and paints it
 * over a veil that covers the rest of the interface. After Create, Update counts down an opening
 * time in which the buttons are animated and their clicks ignored; its end sets m_ready, and from
 * then on OnItemNotify answers. A click plays a sound, and the release posts the choice to the
 * script of m_previous, so the box itself acts on no answer.
 */
#include "game/screens/msgbox/MsgBoxInterface.h"

#include "core/Core.h"
#include "core/ui/LayoutContainer.h"
#include "display/surface/ClipRect.h"
#include "foundation/StringManager.h"
#include "game/screens/msgbox/MsgBoxModule.h"
#include "game/screens/ScreenModule.h"
#include "platform/win32/Time.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/KeyboardBuffer.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

namespace {

constexpr const char* PopupSprite = "Spr\\I_popup_fond.SPR";
constexpr const char* ButtonSprites[] = {"Spr\\I_popup_oui.SPR", "Spr\\I_popup_oui.SPR", "Spr\\I_popup_non.SPR"};
constexpr const char* AreaNames[] = {"MsgBox_Button1", "MsgBox_Button2", "MsgBox_Button3"};
constexpr const char* ButtonNames[] = {"Button1", "Button2", "Button3"};
// Where each button's centre stands across the popup; the third lines up with its right edge.
constexpr float ButtonCentres[] = {0.28f, 0.5f, 0.9f};
constexpr float ButtonLine = 0.85f;
constexpr float TextWidth = 0.8f;
constexpr float TextHeight = 0.4f;
// The button's caption placement: over the sprite.
constexpr std::uint32_t CaptionOverSprite = 4;
constexpr std::uint32_t Centred = 2;

CLayoutArea* NewArea(const char* name)
{
    return new CLayoutArea(name, 0.0f, 0.0f, -1.0f, -1.0f, 0, CLayoutArea::NoText, true, false);
}

const char* Text(std::int32_t id)
{
    return CCore::GetInstance()->GetStringManager().GetString(static_cast<std::uint32_t>(id));
}

} // namespace

CMsgBoxInterface::~CMsgBoxInterface() { CMsgBoxInterface::Destroy(); }

bool CMsgBoxInterface::Create(const char* script)
{
    if (!CInterface::Create(script))
        return false;
    // Set once the base stands, so that Destroy after a failed Create neither pauses nor asks for
    // the sounds.
    m_built = true;
    BuildPopup();
    CCore& core = *CCore::GetInstance();
    m_remaining = OpeningTime;
    m_lastTime = core.GetGameTime();
    m_ready = false;
    m_openingSoundPlayed = false;
    core.SetMenuCursorMode(true);
    core.SetMenuCursor(MenuCursor);
    core.ShowCursor(true);
    // The box also works without a bank, in silence: the later uses test for it too.
    if (CSoundManagerEx* bank = GetSoundBank()) {
        bank->CreateSound(OpeningSound, "WAV\\ouverturemenu.wav", Sfx, false, true);
        bank->CreateSound(ChoiceSound, "WAV\\choixmenu.wav", Sfx, false, true);
    }
    return core.GetScriptManager().InitializeScript(GetScriptHandle());
}

void CMsgBoxInterface::BuildPopup()
{
    CCore& core = *CCore::GetInstance();
    auto* sprite = new CSprItem;
    sprite->Create("SPR_MsgBox", PopupSprite, -1, 0.0f, 0.0f, std::int32_t(core.GetScreenWidth()),
                   std::int32_t(core.GetScreenHeight()), true, 0);
    sprite->SetEnabled(false);
    const float width = sprite->GetWidth();
    const float height = sprite->GetHeight();
    // Sizes are fractions of the screen, so half the size taken from 0.5 centres the popup: a
    // width of 0.4 starts at 0.3 and ends at 0.7.
    m_popup = new CLayoutContainer("MessageBox", 0.5f - width / 2, 0.5f - height / 2, width, height, 0,
                                   CLayoutArea::NoText, true, false);
    m_popup->SetItem(sprite);
    // Set directly: Enable would pass the change on to the buttons.
    m_popup->enabled = false;
    // A button the module does not ask for keeps a null slot, which IsButtonArea allows for.
    m_buttons = {};
    m_text = nullptr;
    for (int i = 0; i < 3; ++i)
        if (m_module && m_module->GetButtonId(i) != CMsgBoxModule::None)
            AddButton(i, m_module->GetButtonId(i));
    if (m_module && m_module->GetMessageId() != CMsgBoxModule::None)
        AddText(m_module->GetMessageId());
    GetRoot()->AddChild(m_popup, false);
}

void CMsgBoxInterface::AddButton(int index, std::int32_t textId)
{
    auto* button = new CButtonItem2;
    button->Create(ButtonNames[index], 0.0f, 0.0f, ButtonSprites[index], Text(textId), Font, -1.0f, CaptionOverSprite,
                   0, 0.0f, false, false, true);
    button->SetColor(&TextColour, &TextColour, &DisabledColour);
    CLayoutArea* area = NewArea(AreaNames[index]);
    area->SetItem(button);
    area->Enable(true);
    m_popup->AddChild(area, false);
    const float w = area->GetWidth();
    const float h = area->GetHeight();
    // With a width of 0.2 the first button spans 0.18 to 0.38 around its centre, while the third
    // spans 0.7 to 0.9, ending on its mark.
    const float x = index == 2 ? ButtonCentres[index] - w : ButtonCentres[index] - w / 2;
    // Two thirds of the button stand above the line: a height of 0.12 puts its top at 0.85 - 0.08
    // = 0.77.
    area->SetPos(x, ButtonLine - h * 2 / 3);
    // The area moved after AddChild, so the popup places it again. The caption is lowered after
    // that, from the position it then has.
    m_popup->PlaceChild(area);
    if (CTxtItem* caption = button->GetText())
        caption->SetPosition(caption->GetX(), caption->GetY() + CaptionDrop);
    m_buttons[std::size_t(index)] = area;
}

void CMsgBoxInterface::AddText(std::int32_t textId)
{
    auto* text = new CTxtItem;
    text->Create("TXT_MsgBox", Text(textId), Font, &TextColour, 0.0f, 0.0f, Centred, Centred, -1.0f, -1.0f);
    text->SetEnabled(false);
    m_text = NewArea("MsgBox_Txt");
    m_text->SetItem(text);
    m_text->enabled = false;
    m_popup->AddChild(m_text, false);
    m_text->SetSize(TextWidth, TextHeight);
    // The text starts at 0.1 across and at 0.3 * 0.8 = 0.24 down, and ends at 0.64, above the
    // button line.
    m_text->SetPos(0.5f - TextWidth / 2, (0.5f - TextHeight / 2) * 0.8f);
}

void CMsgBoxInterface::Destroy()
{
    if (m_built) {
        m_built = false;
        // Pauses before the sounds are destroyed, which leaves a choice sound just started some
        // time to be heard.
        Sleep(ClosingPause);
        if (CSoundManagerEx* bank = GetSoundBank()) {
            bank->DestroySound(OpeningSound);
            bank->DestroySound(ChoiceSound);
        }
    }
    m_popup = nullptr;
    m_buttons = {};
    m_text = nullptr;
    CInterface::Destroy();
    // Keys buffered while the box was up are dropped rather than left for the next reader.
    if (CKeyboardBuffer* keys = CKeyboardBuffer::GetInstance())
        keys->Clear();
    if (CCore* core = CCore::GetInstance())
        core->SetMenuCursorMode(false);
}

void CMsgBoxInterface::Update(std::uint32_t now)
{
    CInterface::Update(now);
    CCore& core = *CCore::GetInstance();
    core.GetScriptManager().ScriptUpdate(GetScriptHandle(), now);
    UpdateWorldClocks();
    if (m_ready)
        return;
    // A transition holds the countdown at its full length. m_lastTime keeps following the clock,
    // or the whole transition would be taken off in one step afterwards.
    if (core.IsTransitionRunning()) {
        m_remaining = OpeningTime;
        m_lastTime = now;
        return;
    }
    m_remaining -= std::int32_t(now - m_lastTime);
    m_lastTime = now;
    // The sound waits for the first update without a transition, and the flag keeps it from
    // starting again.
    if (!m_openingSoundPlayed) {
        m_openingSoundPlayed = true;
        if (CSoundManagerEx* bank = GetSoundBank())
            bank->PlaySound(OpeningSound, 1, false);
    }
    if (m_remaining < 0) {
        m_ready = true;
        ShowButtonFrame(0);
        return;
    }
    // The frame follows the time spent: halfway through it is FirstOpeningFrame + OpeningFrames /
    // 2.
    ShowButtonFrame(FirstOpeningFrame + OpeningFrames * (OpeningTime - m_remaining) / OpeningTime);
}

void CMsgBoxInterface::ShowButtonFrame(std::int32_t frame)
{
    for (std::size_t i = 0; m_popup && i < m_popup->GetChildCount(); ++i) {
        CItem* item = m_popup->GetChild(i)->item;
        // The kind is tested before the cast below, since the message's text item is among the
        // children as well.
        if (!item || item->GetKind() != ItemButton2 || !item->IsEnabled())
            continue;
        CSprItem* sprite = static_cast<CButtonItem2*>(item)->GetSprite();
        // A frame the sprite does not have is ignored, and the one before stays.
        if (sprite && frame < sprite->GetFrameCount())
            sprite->SetCurFrame(frame);
    }
}

void CMsgBoxInterface::Draw()
{
    // The popup is painted over the veil only: painted under it as well, it was covered again
    // by itself, so the frame painted the popup twice for a picture that shows it once.
    const bool popupShown = m_popup && m_popup->visible;
    // Hidden for the base's pass, then given back its former state, so that a popup hidden
    // elsewhere is not made visible here.
    if (m_popup)
        m_popup->visible = false;
    CInterface::Draw();
    if (m_popup)
        m_popup->visible = popupShown;
    CCore& core = *CCore::GetInstance();
    const CClipRect screen(0, 0, LONG(core.GetScreenWidth()), LONG(core.GetScreenHeight()));
    core.DrawRect(core.GetScreenSurface(), screen, VeilColour);
    if (m_popup)
        m_popup->Draw();
}

bool CMsgBoxInterface::IsButtonArea(const CLayoutArea* area) const
{
    // Null is refused first, as it would match an empty slot.
    return area && (area == m_buttons[0] || area == m_buttons[1] || area == m_buttons[2]);
}

void CMsgBoxInterface::OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter)
{
    (void)parameter;
    if (!m_ready || !IsButtonArea(area))
        return;
    if (event == EventClic) {
        if (CSoundManagerEx* bank = GetSoundBank())
            bank->PlaySound(ChoiceSound, 1, false);
        return;
    }
    // The area's name, such as "MsgBox_Button2", tells the receiving script which button was
    // chosen. Without m_previous nothing is posted.
    if (event == EventRelease && m_previous)
        CCore::GetInstance()->GetScriptManager().PostActionNotify(m_previous->GetScriptHandle(),
                                                                  area->GetName().c_str(), "Clic", 0, 0);
}
