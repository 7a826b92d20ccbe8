// The interface's frame: the mouse turned into the events of the area under it, the drag
// drawn at the mouse, and the hint.

#include "core/ui/Interface.h"
#include "sound/SoundManagerEx.h"

#include "core/Core.h"
#include "core/CoreServices.h"
#include "core/Item.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "core/ui/SprItemBase.h"
#include "core/ui/TxtItemBase.h"
#include "core/world/Scene.h"
#include "core/FrameInput.h"
#include "script/ScriptManager.h"

namespace {

// The hint's text: font 0, default alignments, sized to the text.
constexpr std::uint8_t HintFont = 0;
constexpr std::uint32_t HintHorizontalAlignment = 4;
constexpr std::uint32_t HintVerticalAlignment = 0;
constexpr float MeasuredSize = -1.0f;

struct MousePoint {
    float x;
    float y;
};

// The mouse in screen fractions.
MousePoint NormalisedMouse()
{
    const CCore& core = *CCore::GetInstance();
    const CFrameInput& input = CFrameInput::Get();
    return {input.GetFractionX(core.GetScreenWidth()), input.GetFractionY(core.GetScreenHeight())};
}

const char* ItemName(const CLayoutArea* area) { return area && area->item ? area->item->GetName().c_str() : ""; }

} // namespace

std::uint32_t CInterface::EventScript() const
{
    // The current scene's script hears the events first; without a scene, the interface's own.
    const CCore* core = CCore::GetInstance();
    const CScene* scene = core ? core->GetCurScenePtr() : nullptr;
    return scene ? scene->GetScriptHandle() : GetScriptHandle();
}

void CInterface::SendEvent(std::uint32_t eventScript, const char* area, const char* event, const char* item,
                           const char* parameter) const
{
    CScriptManager& scripts = CCore::GetInstance()->GetScriptManager();
    const std::uint32_t own = GetScriptHandle();
    scripts.WidgetNotifyScript(eventScript, area, event, item, parameter);
    // A reload from the first handler has ended the event: the new script never saw its cause.
    if (own != eventScript && own == GetScriptHandle())
        scripts.WidgetNotifyScript(own, area, event, item, parameter);
}

void CInterface::SendAreaEvent(std::uint32_t eventScript, CLayoutArea* area, const char* event,
                               const char* parameter) const
{
    SendEvent(eventScript, area->GetName().c_str(), event, ItemName(area), parameter);
}

void CInterface::OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter)
{
    // The area's own hook comes before the box's callback, which may rebuild or close the box
    // and so end the area. The hook takes the button of "Clic" and "Release"; a dragged item
    // is not a number.
    if (area)
        area->OnNotify(event, event == EventDrop ? 0u : static_cast<std::uint32_t>(parameter));
    if (m_messageBoxOpen)
        CMsgBox::OnItemNotify(area, event, parameter);
}

void CInterface::RestartHint()
{
    m_hintStart = 0;
    m_hintShown = false;
}

bool CInterface::TellArea(std::uint32_t eventScript, CLayoutArea* area, const char* event, const char* text,
                          std::uint32_t code, std::uintptr_t parameter)
{
    const std::uint32_t areas = m_areasGeneration;
    SendAreaEvent(eventScript, area, event, text);
    if (areas != m_areasGeneration)
        return false;
    OnItemNotify(area, code, parameter);
    return areas == m_areasGeneration;
}

bool CInterface::UpdateHover(std::uint32_t eventScript, CLayoutArea* hit)
{
    if (hit == m_hoveredArea)
        return true;
    if (CLayoutArea* old = m_hoveredArea) {
        // No area is hovered between the leave of one and the enter of the next, so that a
        // handler that changes the areas leaves no stale hover behind.
        m_hoveredArea = nullptr;
        RestartHint();
        if (!TellArea(eventScript, old, "Leave", "0", EventLeave, 0))
            return false;
    }
    if (hit) {
        RestartHint();
        if (!TellArea(eventScript, hit, "Enter", "0", EventEnter, 0))
            return false;
        CCore::GetInstance()->SetCurCursor(CCore::DefaultCursor);
    }
    m_hoveredArea = hit;
    return true;
}

// The previous frame's buttons are those the input read, which no consumed click clears.
void CInterface::UpdateHeldButtons()
{
    const CMouseButtons& before = CCore::GetInstance()->GetPreviousMouseButtons();
    if (m_takingOverButtons) {
        m_takingOverButtons = false;
        m_leftHeldOver = before.left;
        m_rightHeldOver = before.right;
        return;
    }
    m_leftHeldOver = m_leftHeldOver && before.left;
    m_rightHeldOver = m_rightHeldOver && before.right;
}

bool CInterface::UpdateLeftButton(std::uint32_t eventScript, CLayoutArea* hit)
{
    CCore& core = *CCore::GetInstance();
    const bool down = core.GetMouseButtons().left;
    if (down == core.GetPreviousMouseButtons().left || !hit)
        return true;
    if (!down)
        return m_leftHeldOver || TellArea(eventScript, hit, "Release", "1", EventRelease, LeftButton);
    if (m_dragArea) {
        // The drag goes on: the scripts end it.
        const std::uint32_t areas = m_areasGeneration;
        CItem* dragged = m_dragArea->item;
        SendEvent(eventScript, hit->GetName().c_str(), "Drop", dragged ? dragged->GetName().c_str() : "",
                  ItemName(hit));
        if (areas != m_areasGeneration)
            return false;
        OnItemNotify(hit, EventDrop, reinterpret_cast<std::uintptr_t>(dragged));
        return areas == m_areasGeneration;
    }
    if (!TellArea(eventScript, hit, "Clic", "1", EventClic, LeftButton))
        return false;
    if (!hit->dragSource || !hit->item)
        return true;
    StartDrag(hit->item);
    if (!hit->releaseItemOnDrag)
        return true;
    m_dragSource = hit;
    hit->SetItem(nullptr);
    return true;
}

void CInterface::UpdateRightButton(std::uint32_t eventScript, CLayoutArea* hit)
{
    CCore& core = *CCore::GetInstance();
    const bool down = core.GetMouseButtons().right;
    if (down == core.GetPreviousMouseButtons().right || !hit || (!down && m_rightHeldOver))
        return;
    TellArea(eventScript, hit, down ? "Clic" : "Release", "2", down ? EventClic : EventRelease, RightButton);
}

void CInterface::Update(std::uint32_t time)
{
    // The scripts and the box's callback may end this interface's areas, the box or a module
    // from their handlers: what they end is deleted once this update is over.
    const CRetiredObjects::CScope scope(CCore::GetInstance()->GetRetiredObjects());
    const std::uint32_t eventScript = EventScript();
    if (m_soundBank)
        m_soundBank->Update(time);
    UpdateHeldButtons();
    CLayoutArea* target = m_modalArea ? m_modalArea : m_root.get();
    if (!CCore::GetInstance()->GetCursorState().IsShown()) {
        if (m_root)
            m_root->Update(time);
    } else {
        const MousePoint mouse = NormalisedMouse();
        CLayoutArea* hit = target ? target->HitTest(mouse.x, mouse.y) : nullptr;
        // A handler that changed the areas (a reload, the box shown, rebuilt or closed) ends
        // the events of this update: hit may be gone, and the next update finds the new one.
        if (UpdateHover(eventScript, hit) && UpdateLeftButton(eventScript, hit))
            UpdateRightButton(eventScript, hit);
        if (m_hintStart == 0)
            m_hintStart = time;
        else if (m_hoveredArea && time - m_hintStart > m_hintDelay)
            m_hintShown = m_hoveredArea->HasCaption();
        // A script may have opened or closed the box in its handler.
        target = m_modalArea ? m_modalArea : m_root.get();
        if (target)
            target->Update(time);
    }
    if (m_documentShown)
        UpdateBaseDoc(time);
}

void CInterface::Draw()
{
    const MousePoint mouse = NormalisedMouse();
    if (m_root)
        m_root->Draw();
    if (m_dragArea && m_dragArea->visible) {
        m_dragArea->SetPos(mouse.x, mouse.y);
        m_dragArea->Draw();
    }
    if (m_documentShown)
        DrawBaseDoc();
}

bool CInterface::IsHintDrawn() const
{
    const CLayoutArea* area = m_hoveredArea;
    if (!m_hintShown || !area || !area->HasCaption() || !area->visible)
        return false;
    if (!CCore::GetInstance()->GetCursorState().IsShown())
        return false;
    return (area->item && area->item->IsVisible()) || m_hintForHiddenItems;
}

void CInterface::DrawHint()
{
    if (!IsHintDrawn())
        return;
    m_hintArea.reset();
    const auto newTxtItem = CCoreServices::Get().newTxtItem;
    std::unique_ptr<CTxtItemBase> text(newTxtItem ? newTxtItem() : nullptr);
    if (!text || !text->Create("Hint", m_hoveredArea->GetCaption().c_str(), HintFont, &m_hintTextColour, 0.0f, 0.0f,
                               HintHorizontalAlignment, HintVerticalAlignment, MeasuredSize, MeasuredSize))
        return;

    // A cursor table without a sprite places the hint at the mouse itself.
    CCore& core = *CCore::GetInstance();
    CSprItemBase* cursor = core.GetCurCursorItem();
    const float cursorWidth = cursor ? cursor->GetWidth() : 0.0f;
    const float cursorHeight = cursor ? cursor->GetHeight() : 0.0f;
    const MousePoint mouse = NormalisedMouse();
    float x = mouse.x + cursorWidth * 0.5f;
    float y = mouse.y + cursorHeight;
    if (m_hintAbove) {
        x = mouse.x - cursorWidth * 0.5f;
        y = mouse.y - text->GetHeight() * 3.0f;
    }

    m_hintArea = std::make_unique<CLayoutArea>("Hint", 0.0f, 0.0f, text->GetWidth(), text->GetHeight(), 0,
                                               CLayoutArea::NoText, false, false);
    text->SetFrame(true, m_hintBackgroundColour);
    m_hintArea->SetItem(text.release());

    // Kept on the screen; one that would leave the bottom goes above the cursor.
    const float width = m_hintArea->GetWidth();
    const float height = m_hintArea->GetHeight();
    if (y > 1.0f)
        y = 1.0f;
    if (x + width > 1.0f)
        x = 1.0f - width;
    if (x < 0.0f)
        x = 0.0f;
    if (y + height > 1.0f)
        y = y - height - cursorHeight;
    if (y < 0.0f)
        y = cursorHeight;
    m_hintArea->SetPos(x, y);
    m_hintArea->Draw();
}
