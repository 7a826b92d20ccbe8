/*
 * Builds five labelled lines over a background picture and tells the interface script which one is
 * pressed. Each line is a layout area that catches the mouse plus a text label that this class
 * owns and paints itself. One focus sprite is shared by the lines: the mouse events lend it to an
 * area, and Destroy must take it back before freeing it. Release and Refresh drop and remake the
 * graphics while the objects stay the same.
 */
#include "game/screens/profiles/ProfilesInterface.h"

#include "core/Core.h"
#include "core/ui/LayoutContainer.h"
#include "foundation/StringManager.h"
#include "game/screens/profiles/Profiles.h"
#include "script/ScriptManager.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <string>

namespace {

constexpr const char* Background = "Jpg\\Profiles_Jv3.jpg";
constexpr const char* FocusSprite = "spr\\I_focus_on_demarrage.SPR";
constexpr std::int32_t FirstLabelText = 4;
constexpr float LineX = 0.31125f;
constexpr float FirstLineY = 0.3583333f;
constexpr float LineStep = 0.1f;
constexpr float LineWidth = 0.34625f;
constexpr float LineHeight = 0.083f;
constexpr std::uint32_t Centred = 2;

float LineY(int index) { return FirstLineY + LineStep * float(index); }

// Names count from 1 while indices count from 0: "Profile" with index 0 gives "Profile1".
std::string Numbered(const char* prefix, int index) { return prefix + std::to_string(index + 1); }

} // namespace

CProfilesInterface::CProfilesInterface(int width, int height) : CInterface(width, height) {}

CProfilesInterface::~CProfilesInterface() { CProfilesInterface::Destroy(); }

bool CProfilesInterface::Create(const char* script)
{
    if (!CInterface::Create(script))
        return false;
    CCore& core = *CCore::GetInstance();
    auto* background = new CJpegItem;
    background->Create("FondUsers", Background, core.GetScreenSurface(), 0.0f, 0.0f);
    background->SetVisible(true);
    GetRoot()->SetItem(background);
    CreateFocus();
    for (int i = 0; i < LineCount; ++i)
        CreateLabel(i);
    for (int i = 0; i < LineCount; ++i) {
        auto* area = new CLayoutArea(Numbered("Profile", i).c_str(), LineX, LineY(i), LineWidth, LineHeight, 0,
                                     CLayoutArea::NoText, true, false);
        GetRoot()->AddChild(area, false);
        // Kept to recognise a line in LineOf and to free the focus sprite in Destroy; this class
        // does not delete the areas itself.
        m_areas[std::size_t(i)] = area;
    }
    // Runs last, so the script's Initialize finds the lines and labels made.
    return core.GetScriptManager().InitializeScript(GetScriptHandle());
}

void CProfilesInterface::CreateFocus()
{
    // Refresh comes here too and must reuse the object, because a line's area may still hold a
    // pointer to it.
    if (!m_focus)
        m_focus = std::make_unique<CSprItem>();
    m_focus->Create("UsersFocus", FocusSprite, -1, 0.0f, 0.0f, 800, 600, true, 0);
    m_focus->SetLooping(false);
}

void CProfilesInterface::CreateLabel(int index)
{
    std::unique_ptr<CTxtItem>& label = m_labels[std::size_t(index)];
    if (!label)
        label = std::make_unique<CTxtItem>();
    // The five labels use the consecutive string numbers 4 to 8.
    const char* text =
        CCore::GetInstance()->GetStringManager().GetString(static_cast<std::uint32_t>(FirstLabelText + index));
    label->Create(Numbered("Player", index).c_str(), text, Font, &LabelColour, LineX, LineY(index), Centred, Centred,
                  LineWidth, LineHeight);
    label->SetShadow(true, LabelSecondColour);
}

void CProfilesInterface::Destroy()
{
    for (std::unique_ptr<CTxtItem>& label : m_labels)
        label.reset();
    for (CLayoutArea*& area : m_areas) {
        // The areas would delete the sprite they hold.
        if (area && area->item == m_focus.get())
            area->SetItem(nullptr);
        area = nullptr;
    }
    // The sprite goes only once no line holds it, and the base's Destroy comes after the loop
    // because the loop still reads the areas.
    m_focus.reset();
    CInterface::Destroy();
    // Its frames kept the menu's cursor on; what comes next shows its own.
    if (CCore* core = CCore::GetInstance())
        core->SetMenuCursorMode(false);
}

void CProfilesInterface::Update(std::uint32_t now)
{
    CInterface::Update(now);
    CCore& core = *CCore::GetInstance();
    core.GetScriptManager().ScriptUpdate(GetScriptHandle(), now);
    core.SetMenuCursorMode(true);
    core.SetMenuCursor(MenuCursor);
}

void CProfilesInterface::Draw()
{
    // The cast gives null when another module, or none, is current; the lines are then drawn
    // without waiting for any logo.
    const auto* profiles = dynamic_cast<const CProfiles*>(CCore::GetInstance()->GetCurModule());
    if (profiles && profiles->GetLogoCountdown() >= 0)
        return;
    CInterface::Draw();
    // The labels belong to no area, so the base's Draw does not reach them. Painting them
    // afterwards puts them over the background and the focus sprite.
    for (const std::unique_ptr<CTxtItem>& label : m_labels)
        if (label)
            label->OnPaint();
}

void CProfilesInterface::Release()
{
    CInterface::Release();
    // This is the item's own Reset, not the smart pointer's: the object survives for Refresh to
    // create again.
    if (m_focus)
        m_focus->Reset();
    for (const std::unique_ptr<CTxtItem>& label : m_labels)
        if (label)
            label->Reset();
}

void CProfilesInterface::Refresh()
{
    CInterface::Refresh();
    CreateFocus();
    for (int i = 0; i < LineCount; ++i)
        CreateLabel(i);
}

int CProfilesInterface::LineOf(const CLayoutArea* area) const
{
    // A null area must match nothing, since the entries of m_areas are themselves null before
    // Create and after Destroy.
    for (int i = 0; area && i < LineCount; ++i)
        if (m_areas[std::size_t(i)] == area)
            return i;
    return -1;
}

void CProfilesInterface::OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter)
{
    (void)parameter;
    const int line = LineOf(area);
    if (line < 0)
        return;
    if (event == EventEnter) {
        area->SetItem(m_focus.get());
    } else if (event == EventLeave) {
        area->SetItem(nullptr);
    } else if (event == EventClic) {
        // A press shows the sprite's second frame, if the file has one.
        if (m_focus && m_focus->GetFrameCount() > 1)
            m_focus->SetCurFrame(1);
        CCore::GetInstance()->GetScriptManager().PostActionNotify(GetScriptHandle(), Numbered("Profile", line).c_str(),
                                                                  "Profile", 0, 0);
    }
}
