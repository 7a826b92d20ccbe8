/*
 * Turns the mouse's place and left button into an integer value and keeps three sprites laid out
 * to match it. UpdateTime gathers the held time and then runs UpdateMouse, which handles the thumb
 * first and the arrows only when no drag is under way. A drag turns the mouse's height into a
 * value, while an arrow adds or takes one; both end in PlaceThumb, which puts the thumb where the
 * value says. Positions and lengths are screen fractions throughout.
 */
#include "ui/widgets/SliderItem.h"

#include "core/Core.h"
#include "core/FrameInput.h"
#include "ui/widgets/SprItem.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The looks of each part: at rest, under the mouse, pressed.
constexpr std::int32_t FrameRest = 0;
constexpr std::int32_t FrameHover = 1;
constexpr std::int32_t FramePressed = 2;

// Shows the frame only when the sprite has it.
void ShowFrame(CSprItem* sprite, std::int32_t frame)
{
    // A sprite with one image has only frame 0, so hovering and pressing leave its look as it is.
    if (sprite && sprite->GetFrameCount() > frame)
        sprite->SetCurFrame(frame);
}

float HeightOf(CSprItem* sprite) { return sprite ? sprite->GetHeight() : 0.0f; }

bool IsOver(CSprItem* sprite, float x, float y) { return sprite && sprite->IsInside(x, y); }

// A part loaded still, on its first image; null when the file cannot be loaded.
std::unique_ptr<CSprItem> LoadPart(const char* name, const char* file)
{
    std::unique_ptr<CSprItem> part(new (std::nothrow) CSprItem);
    // The period of 0 leaves the part without an animation, so only ShowFrame changes its image.
    if (!part || !part->Create(name, file, 1, 0, 0, CSliderItem::ReferenceWidth, CSliderItem::ReferenceHeight, true, 0))
        return nullptr;
    part->AnimSprite(false);
    part->SetCurFrame(0);
    return part;
}

} // namespace

// False until the first update, which has no earlier time to measure from and so counts 0 ms.
bool CSliderItem::s_updated = false;
std::int32_t CSliderItem::s_previousUpdate = 0;

CSliderItem::CSliderItem() : CItem(ItemSlider) {}

CSliderItem::~CSliderItem() { CSliderItem::Reset(); }

bool CSliderItem::Create(const char* name, float x, float y, float width, float height, const char* upFile,
                         const char* downFile, const char* thumbFile)
{
    if (!CItem::Init(name, x, y, width, height))
        return false;
    m_value = 0;
    // Each part is placed as soon as it is loaded, so that those loaded before a failing one
    // are drawn where they belong.
    m_up = LoadPart(name, upFile);
    if (!m_up)
        return false;
    m_up->SetPosition(x, y);
    m_down = LoadPart(name, downFile);
    if (!m_down)
        return false;
    // The arrow's own height is taken off so that it ends on the slider's lower edge: y 0.1,
    // height 0.5 and an arrow of 0.05 put its top at 0.55.
    m_down->SetPosition(x, y + height - m_down->GetHeight());
    m_thumb = LoadPart(name, thumbFile);
    if (!m_thumb)
        return false;
    // Set directly, because PlaceThumb does nothing while the range is empty, as it is before the
    // first SetRange.
    m_thumb->SetPosition(x, y + m_up->GetHeight());
    return true;
}

void CSliderItem::Reset()
{
    CItem::Reset();
    for (std::unique_ptr<CSprItem>* part : {&m_up, &m_down, &m_thumb}) {
        if (*part)
            (*part)->Reset();
        part->reset();
    }
}

float CSliderItem::GetRatio()
{
    // An empty range would divide by zero below. Otherwise a value of 15 in 10 to 30 gives 5 / 20
    // = 0.25.
    if (m_maximum == m_minimum)
        return 0.0f;
    return static_cast<float>(m_value - m_minimum) / static_cast<float>(m_maximum - m_minimum);
}

void CSliderItem::SetRange(std::int32_t minimum, std::int32_t maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    if (m_minimum != m_maximum)
        return;
    // UpdateThumb returns early for an empty range and could no longer end the drag, and
    // UpdateMouse would go on skipping the arrows.
    m_dragging = false;
    ShowFrame(m_thumb.get(), FrameRest);
}

void CSliderItem::SetValue(std::int32_t value)
{
    // std::clamp needs a minimum not above the maximum, which SetRange keeps true.
    m_value = std::clamp(value, m_minimum, m_maximum);
    PlaceThumb();
}

float CSliderItem::TrackLength()
{
    // A missing part counts as 0. A slider 0.5 high with arrows of 0.05 and a thumb of 0.1 leaves
    // 0.3 for the thumb's top to travel.
    return GetHeight() - HeightOf(m_up.get()) - HeightOf(m_down.get()) - HeightOf(m_thumb.get());
}

void CSliderItem::PlaceThumb()
{
    if (!m_thumb || m_minimum == m_maximum)
        return;
    m_thumb->SetPosition(GetX(), GetY() + HeightOf(m_up.get()) + GetRatio() * TrackLength());
}

void CSliderItem::SetPosition(float x, float y)
{
    // Measured before the base call changes the position; the parts then move by the same
    // distance, which keeps the thumb's place on the track.
    const float dx = x - GetX();
    const float dy = y - GetY();
    CItem::SetPosition(x, y);
    for (CSprItem* part : {m_up.get(), m_down.get(), m_thumb.get()})
        if (part)
            part->SetPosition(part->GetX() + dx, part->GetY() + dy);
}

void CSliderItem::SetSize(float width, float height)
{
    CItem::SetSize(width, height);
    if (m_down)
        m_down->SetPosition(m_down->GetX(), GetY() + height - m_down->GetHeight());
    // Comes after the base call because the track length is worked out from the new height.
    PlaceThumb();
}

void CSliderItem::OnPaint()
{
    if (!IsVisible())
        return;
    if (m_up)
        m_up->OnPaint();
    if (m_down)
        m_down->OnPaint();
    if (m_thumb && m_minimum != m_maximum)
        m_thumb->OnPaint();
}

void CSliderItem::UpdateTime(std::int32_t now)
{
    if (!IsEnabled())
        return;
    CItem::UpdateTime(now);
    // A clock that went back (a new core) gathers nothing.
    const std::int32_t elapsed = s_updated ? now - s_previousUpdate : 0;
    m_heldTime += static_cast<std::uint32_t>(std::max(elapsed, 0));
    s_updated = true;
    s_previousUpdate = now;
    UpdateMouse();
}

void CSliderItem::UpdateMouse()
{
    const CFrameInput& input = CFrameInput::Get();
    const bool down = (input.GetButtonByte() & MouseButtonLeft) != 0;
    // So that the next press on an arrow steps at once.
    if (!down)
        m_heldTime = StepDelay + 1;
    CCore* core = CCore::GetInstance();
    // This stands after the held time is set, so a release counts even with the cursor hidden. A
    // drag under way stays as it is until the cursor is shown again.
    if (!core || !core->GetCursorState().IsShown())
        return;
    const float x = input.GetFractionX(core->GetScreenWidth());
    const float y = input.GetFractionY(core->GetScreenHeight());
    UpdateThumb(x, y, down);
    if (m_dragging)
        return;
    UpdateArrow(m_up.get(), -1, x, y, down);
    UpdateArrow(m_down.get(), 1, x, y, down);
}

void CSliderItem::UpdateThumb(float x, float y, bool down)
{
    if (!m_thumb || m_minimum == m_maximum)
        return;
    const bool over = IsOver(m_thumb.get(), x, y);
    // The button's state is tested, not a fresh press, so moving onto the thumb with the button
    // already down grabs it too.
    if (!m_dragging) {
        if (!over) {
            ShowFrame(m_thumb.get(), FrameRest);
            return;
        }
        if (!down) {
            ShowFrame(m_thumb.get(), FrameHover);
            return;
        }
        ShowFrame(m_thumb.get(), FramePressed);
        m_dragging = true;
        // Remembers where on the thumb the mouse took hold, so that the thumb does not jump to put
        // its top under the mouse.
        m_grabOffset = y - m_thumb->GetY();
        return;
    }
    if (!down) {
        m_dragging = false;
        ShowFrame(m_thumb.get(), over ? FrameHover : FrameRest);
        return;
    }
    const float track = TrackLength();
    // How far the thumb's top would lie below the up arrow, before it is limited to the track.
    const float along = y - m_grabOffset - (GetY() + HeightOf(m_up.get()));
    const float ratio = track > 0.0f ? std::clamp(along / track, 0.0f, 1.0f) : 0.0f;
    const float span = static_cast<float>(m_maximum - m_minimum);
    // Adding 0.5 before truncating rounds to the nearest step. With a range of 0 to 10 and a ratio
    // of 0.33, 3.8 becomes 3, and PlaceThumb then snaps the thumb to 0.3 of the track.
    m_value = m_minimum + static_cast<std::int32_t>(std::trunc(span * ratio + 0.5f));
    PlaceThumb();
}

void CSliderItem::UpdateArrow(CSprItem* arrow, std::int32_t step, float x, float y, bool down)
{
    // A null arrow is never under the mouse and ShowFrame ignores it, so an arrow that did not
    // load needs no test of its own.
    if (!IsOver(arrow, x, y)) {
        ShowFrame(arrow, FrameRest);
        return;
    }
    if (!down) {
        ShowFrame(arrow, FrameHover);
        return;
    }
    ShowFrame(arrow, FramePressed);
    if (m_heldTime <= StepDelay)
        return;
    // The count starts again after a step: with updates 50 ms apart the next one comes on the
    // fifth, at 250 ms, since 200 is not yet enough.
    m_heldTime = 0;
    const bool room = step < 0 ? m_value > m_minimum : m_value < m_maximum;
    if (!room)
        return;
    m_value += step;
    PlaceThumb();
}
