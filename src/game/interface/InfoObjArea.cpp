/*
 * Shows one object at a time in a framed area, either as taken, with a fade and a caption, or as
 * held, fully opaque. ShowObject sets the object and starts a countdown, Update runs it down, and
 * ShowNext then clears the area and feeds the next queued object back through ShowObject. Draw
 * relies on the fade level and the caption that Update left behind. The frames and the caption are
 * handed to the core and destroyed through it, while the objects shown stay their giver's.
 */
#include "game/interface/InfoObjArea.h"

#include "core/Core.h"
#include "display/sprite/Spr.h"
#include "display/surface/ClipRect.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <cmath>
#include <string>

namespace {

constexpr const char* HoldFrameFile = "spr\\A_Cadre_objet_tenu.SPR";
constexpr const char* TakeFrameFile = "spr\\A_prise_objet.SPR";
constexpr std::int32_t ReferenceWidth = 1024;
constexpr std::int32_t ReferenceHeight = 768;
// Where the frames sit from the area's corner, in reference pixels.
constexpr float FrameOffsetX = 74.5f;
constexpr float FrameOffsetY = 72.5f;
// The caption runs along the top of the screen in a darkened band of 30 reference pixels.
constexpr float CaptionX = 149.0f / ReferenceWidth;
constexpr float CaptionWidth = 726.0f / ReferenceWidth;
constexpr float CaptionHeight = 30.0f / ReferenceHeight;
constexpr float CaptionBand = 0.0390625f;
constexpr std::uint32_t CaptionBandColour = 0x80000000u;
constexpr std::uint8_t CaptionFont = 1;
constexpr std::uint32_t RightAligned = 1;
constexpr std::uint32_t Centred = 2;

CSprItem* AsSprite(CItem* item)
{
    return item && item->GetKind() == ItemSprite ? static_cast<CSprItem*>(item) : nullptr;
}

} // namespace

CInfoObjArea::CInfoObjArea(const char* name, float x, float y, float width, float height, std::uint32_t anchor,
                           std::int32_t textId, bool resizable, bool outline)
    : CLayoutArea(name, x, y, width, height, anchor, textId, resizable, outline)
{
    m_holdFrame = MakeFrame("%sFondHold", HoldFrameFile);
    m_takeFrame = MakeFrame("%sFondTake", TakeFrameFile);
    auto caption = std::make_unique<CTxtItem>();
    const std::uint32_t colour = CaptionColour;
    caption->Create("InfoObjArea", "", CaptionFont, &colour, CaptionX, 0.0f, RightAligned, Centred, CaptionWidth,
                    CaptionHeight);
    caption->SetVisible(false);
    m_caption = caption.get();
    if (!CCore::GetInstance()->CreateItem(caption.release()))
        m_caption = nullptr;
}

CSprItem* CInfoObjArea::MakeFrame(const char* format, const char* file)
{
    // The frame's name is the area's with the frame's word after it.
    std::string name = format;
    // The format must contain %s, since find would otherwise give npos and replace would throw.
    // For an area named Info, "%sFondHold" becomes InfoFondHold.
    name.replace(name.find("%s"), 2, GetName());
    auto frame = std::make_unique<CSprItem>();
    frame->Create(name.c_str(), file, -1, 0.0f, 0.0f, ReferenceWidth, ReferenceHeight, false, 0);
    CCore& core = *CCore::GetInstance();
    // Dividing by the real screen size keeps the offset constant in real pixels: 74.5 is 0.0728 of
    // a width of 1024 and 0.0364 of 2048.
    frame->SetPosition(m_x + FrameOffsetX / static_cast<float>(core.GetScreenWidth()),
                       m_y + FrameOffsetY / static_cast<float>(core.GetScreenHeight()));
    // The pointer is noted before release gives the frame away. If the core refuses it the member
    // becomes null, which Draw and the destructor test for.
    CSprItem* kept = frame.get();
    return core.CreateItem(frame.release()) ? kept : nullptr;
}

CInfoObjArea::~CInfoObjArea()
{
    // The object belongs to whoever gave it.
    item = nullptr;
    CCore& core = *CCore::GetInstance();
    for (CItem* owned :
         {static_cast<CItem*>(m_caption), static_cast<CItem*>(m_holdFrame), static_cast<CItem*>(m_takeFrame)})
        if (owned)
            core.DestroyItem(owned);
    m_queue.clear();
}

void CInfoObjArea::ShowObject(CItem* object, bool held)
{
    // Only the pointer is queued, not held: ShowNext shows it later as a taken object.
    if (item && object) {
        m_queue.push_back(object);
        return;
    }
    SetItem(object);
    m_timed = true;
    m_remaining = ShowTime;
    m_idle = false;
    m_held = held;
    if (!object)
        m_queue.clear();
}

void CInfoObjArea::ShowNext()
{
    // The item has to be null before ShowObject is called below, or the object just taken off the
    // queue would be put back at its end.
    m_idle = true;
    item = nullptr;
    m_timed = false;
    m_remaining = 0;
    m_lastUpdate = 0;
    m_fadeLevel = 0;
    if (m_queue.empty())
        return;
    CItem* next = m_queue.front();
    m_queue.pop_front();
    ShowObject(next, false);
}

void CInfoObjArea::Update(std::uint32_t time)
{
    // Zero means that no update came before, so the first one counts no elapsed time instead of
    // the whole clock value.
    if (m_lastUpdate == 0)
        m_lastUpdate = time;
    UpdateCaption();
    // The unsigned difference survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 it is 32.
    const auto elapsed = static_cast<std::int32_t>(time - m_lastUpdate);
    if (m_remaining > 0) {
        // A held object's time is never counted down, so it stays until ShowObject gets null or
        // ShowNext is called.
        if (m_held)
            m_fadeLevel = Opaque;
        else {
            if (m_timed)
                UpdateFade();
            m_remaining -= elapsed;
        }
    }
    // Without the idle test an empty area would run ShowNext again at each update.
    if (m_remaining <= 0 && !m_idle)
        ShowNext();
    if (item)
        item->UpdateTime(static_cast<std::int32_t>(time));
    m_lastUpdate = time;
}

void CInfoObjArea::UpdateCaption()
{
    if (!m_caption)
        return;
    // Hidden first, so that each early return leaves no caption for DrawCaption to paint.
    m_caption->SetVisible(false);
    if (!item || m_held)
        return;
    const std::int32_t name = item->GetShortTextId();
    const char* text = name == -1 ? "" : CCore::GetInstance()->GetStringManager().GetString(name);
    const std::string caption = std::string(text ? text : "") + " ";
    // Laid out again only when the object changes.
    if (!m_caption->GetText() || caption != m_caption->GetText())
        m_caption->SetText(caption.c_str());
    m_caption->SetVisible(true);
}

void CInfoObjArea::UpdateFade()
{
    // With 2300 left, 200 have been shown and the level is 200 * 0.062 = 12.4, cut to 12; with 250
    // left it is 15. Both ramps end at 30 at most, and the time between them uses Opaque, 31.
    const std::int32_t shown = ShowTime - m_remaining;
    if (shown < FadeTime)
        m_fadeLevel = static_cast<int>(static_cast<float>(shown) * FadeStep);
    else if (m_remaining < FadeTime)
        m_fadeLevel = static_cast<int>(static_cast<float>(m_remaining) * FadeStep);
    else
        m_fadeLevel = Opaque;
}

void CInfoObjArea::Draw()
{
    if (!visible || !item)
        return;
    CSprItem* sprite = AsSprite(item);
    CSpr* data = sprite ? sprite->GetSprite() : nullptr;
    // The sprite is not the area's own, so its image and transparency are noted here and put back
    // after drawing; otherwise this fade would show wherever else the sprite is used.
    const std::int32_t image = sprite ? sprite->GetCurFrame() : 0;
    const LONG level = data ? data->GetTransparency() : Opaque;
    if (sprite) {
        if (sprite->GetFrameCount() > 0)
            sprite->SetCurFrame(0);
        sprite->SetTransparence(m_held ? Opaque : m_fadeLevel);
    }
    DrawCaption();
    // Painted before the base class draws, so the frame lies under whatever that puts in the area.
    if (CSprItem* frame = m_held ? m_holdFrame : m_takeFrame)
        frame->OnPaint();
    CLayoutArea::Draw();
    if (!sprite)
        return;
    if (image < sprite->GetFrameCount())
        sprite->SetCurFrame(image);
    sprite->SetTransparence(level);
}

void CInfoObjArea::DrawCaption()
{
    if (!m_caption || !m_caption->IsVisible())
        return;
    CCore& core = *CCore::GetInstance();
    // The band follows the screen's height: 30 pixels at 768, 23 at 600.
    const auto bottom = static_cast<LONG>(std::lround(CaptionBand * static_cast<float>(core.GetScreenHeight())));
    core.DrawRect(core.GetScreenSurface(), CClipRect(0, 0, static_cast<LONG>(core.GetScreenWidth()), bottom),
                  CaptionBandColour);
    m_caption->OnPaint();
}
