/*
 * Runs a button made of a sprite, a text or both, with an optional tooltip. Create builds the
 * parts, lines the text up with the sprite and gives the base class a rectangle around them. On
 * each update UpdateTime reads the mouse and goes to Over or Away, which set the image, the text
 * colour and the focus flag and notify the target of changes. OnPaint then draws the parts and, if
 * the last update asked for it, the tooltip.
 */
#include "ui/ButtonItem2.h"

#include "core/Core.h"
#include "foundation/DebugLog.h"
#include "ui/WidgetMouse.h"

#include <algorithm>
#include <new>

namespace {

const CTooltip::Lines TooltipLines = {"Erreur( CButtonItem2 \\ AddTips ) : Erreur creations tooltip.",
                                      "Erreur( CButtonItem2 \\ AddTips ) : Erreur allocation tips !"};

// The text: left and top aligned, its height measured.
constexpr std::uint32_t LeftTop = 0;
constexpr float Measured = -1.0f;

// Where a text lines up along the sprite's side of length spriteSize: centred, at its end,
// or where it stands.
float LineUp(float at, float spriteSize, float textSize, std::uint32_t alignment)
{
    // For a sprite side of 80 starting at 100 and a text of 20, centred gives 130, the end gives
    // 160 and any other alignment leaves 100.
    if (alignment == CButtonItem2::AlignCentre)
        return at + (spriteSize - textSize) * 0.5f;
    if (alignment == CButtonItem2::AlignEnd)
        return at + spriteSize - textSize;
    return at;
}

} // namespace

CButtonItem2::~CButtonItem2() { CButtonItem2::Reset(); }

void CButtonItem2::Reset()
{
    m_parts.Reset();
    m_tooltip.Reset();
    CItem::Reset();
}

void CButtonItem2::Release()
{
    m_parts.Release();
    CItem::Release();
}

void CButtonItem2::Refresh()
{
    m_parts.Refresh();
    CItem::Refresh();
}

// x and y are the centre of the sprite, or the top left corner of a text without one. The order
// matters: the text is placed before the bounds are taken from it. A failure leaves the parts
// already made in place until Reset.
bool CButtonItem2::Create(const char* name, float x, float y, const char* spriteFile, const char* text,
                          std::uint8_t font, float textWidth, std::uint32_t textSide, std::uint32_t textAlignment,
                          float gap, bool pixelPrecise, bool hideTextWhilePressed, bool spriteFollows)
{
    if (!spriteFile && !text) {
        DebugLog("Erreur( CButtonItem2 \\ Create ) : Erreur, vous ne pouvez pas créer de bouton sans texte et sans "
                 "sprite.");
        return false;
    }
    // Set before MakeParts, which reads m_spriteFollows to position the sprite.
    m_hideTextWhilePressed = hideTextWhilePressed;
    m_spriteFollows = spriteFollows;
    if (!MakeParts(name, x, y, spriteFile, text, font, textWidth, pixelPrecise)) {
        DebugLog("Erreur( CButtonItem2 \\ Create ) : Erreur creation du bouton.");
        return false;
    }
    if (m_parts.sprite && m_parts.text)
        PlaceText(textSide, textAlignment, gap);
    const Bounds bounds = BoundsOf(textSide, x, y);
    if (!Init(name, bounds.left, bounds.top, bounds.width, bounds.height)) {
        DebugLog("Erreur( CButtonItem2 \\ Create ) : Erreur appel fonction de base.");
        return false;
    }
    return true;
}

// Creates the parts asked for. Without m_spriteFollows the sprite stands at (0, 0), while the text
// still starts from x and y.
bool CButtonItem2::MakeParts(const char* name, float x, float y, const char* spriteFile, const char* text,
                             std::uint8_t font, float textWidth, bool pixelPrecise)
{
    const CCore& core = *CCore::GetInstance();
    try {
        float textX = x;
        float textY = y;
        if (spriteFile) {
            // Sized against the screen, so that its size is in screen fractions.
            m_parts.sprite = std::make_unique<CSprItem>();
            CSprItem& sprite = *m_parts.sprite;
            sprite.Create(name, spriteFile, 0, m_spriteFollows ? x : 0.0f, m_spriteFollows ? y : 0.0f,
                          std::int32_t(core.GetScreenWidth()), std::int32_t(core.GetScreenHeight()), true, 1);
            sprite.SetPixelPrecise(pixelPrecise);
            // Moves the text's start from the sprite's centre to its top left corner, the origin
            // PlaceText counts from: x 0.5 and a width of 0.2 give 0.4.
            textX = x - sprite.GetWidth() * 0.5f;
            textY = y - sprite.GetHeight() * 0.5f;
        }
        if (text) {
            m_parts.text = std::make_unique<CTxtItem>();
            m_parts.text->Create(name, text, font, &m_normalColour, textX, textY, LeftTop, LeftTop, textWidth,
                                 Measured);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Needs both parts, with the text still on the sprite's top left corner where MakeParts put it.
// For x 0.4, a sprite 0.2 wide, a text 0.1 wide and a gap of 0.01, the right side gives 0.61 and
// the left side 0.29.
void CButtonItem2::PlaceText(std::uint32_t textSide, std::uint32_t textAlignment, float gap)
{
    CSprItem& sprite = *m_parts.sprite;
    CTxtItem& label = *m_parts.text;
    const float spriteWidth = sprite.GetWidth();
    const float spriteHeight = sprite.GetHeight();
    const float x = label.GetX();
    const float y = label.GetY();
    const float width = label.GetWidth();
    const float height = label.GetHeight();
    switch (textSide) {
    case SideRight:
    case SideLeft:
        label.SetPosition(textSide == SideRight ? x + spriteWidth + gap : x - width - gap,
                          LineUp(y, spriteHeight, height, textAlignment));
        break;
    case SideAbove:
    case SideBelow:
        label.SetPosition(LineUp(x, spriteWidth, width, textAlignment),
                          textSide == SideAbove ? y - height - gap : y + spriteHeight + gap);
        break;
    // Centred on both axes; the alignment and the gap play no part.
    case SideCentred:
        label.SetPosition(x + (spriteWidth - width) * 0.5f, y + (spriteHeight - height) * 0.5f);
        break;
    default:
        break;
    }
}

// Works out the rectangle for Init from where the parts stand now. At least one part must exist,
// which Create has checked.
CButtonItem2::Bounds CButtonItem2::BoundsOf(std::uint32_t textSide, float x, float y)
{
    CSprItem* sprite = m_parts.sprite.get();
    CTxtItem* label = m_parts.text.get();
    if (!sprite)
        return {x, y, label->GetWidth(), label->GetHeight()};
    const float spriteWidth = sprite->GetWidth();
    const float spriteHeight = sprite->GetHeight();
    // The sprite's position is the centre of its picture.
    const float spriteLeft = sprite->GetX() - spriteWidth * 0.5f;
    const float spriteTop = sprite->GetY() - spriteHeight * 0.5f;
    if (!label)
        return {spriteLeft, spriteTop, spriteWidth, spriteHeight};
    const float width = label->GetWidth();
    const float height = label->GetHeight();
    // The corner is the leftmost and topmost of both parts, since a text on the left or above
    // starts before the sprite. The sizes stay -1 for a side the switch does not list.
    Bounds bounds{std::min(spriteLeft, label->GetX()), std::min(spriteTop, label->GetY()), -1.0f, -1.0f};
    switch (textSide) {
    case SideRight:
    case SideLeft:
        // The gap is not counted.
        bounds.width = width + spriteWidth;
        bounds.height = std::max(spriteHeight, height);
        break;
    case SideAbove:
    case SideBelow:
        // Stacked parts share a column, so the wider one counts: a sprite of 0.2 and a text of 0.3
        // give 0.3, while their heights add up.
        bounds.width = std::max(spriteWidth, width);
        bounds.height = height + spriteHeight;
        break;
    case SideCentred:
        bounds.width = std::max(spriteWidth, width);
        bounds.height = std::max(spriteHeight, height);
        break;
    default:
        break;
    }
    return bounds;
}

// Copies the three colours, so no pointer may be null. The text takes them on when a later update
// sets its colour.
void CButtonItem2::SetColor(const std::uint32_t* normal, const std::uint32_t* focus, const std::uint32_t* disabled)
{
    m_normalColour = *normal;
    m_focusColour = *focus;
    m_disabledColour = *disabled;
}

bool CButtonItem2::AddTips(const char* text)
{
    if (!m_tooltip.Set(text, TooltipLines))
        return false;
    m_tooltip.Place(GetX(), GetY(), GetWidth());
    return true;
}

//-- Every frame

void CButtonItem2::UpdateTime(std::int32_t now)
{
    (void)now;
    // A hidden button skips the update whole, so its focus flag stays and no "Focus" is sent.
    if (!IsVisible())
        return;
    CCore& core = *CCore::GetInstance();
    const CWidgetMouse mouse = CWidgetMouse::Read(core);
    if (!IsEnabled()) {
        // The focus stays as it was.
        m_tooltipShown = false;
        m_parts.ShowImage(2);
        m_parts.SetTextColour(m_disabledColour);
        return;
    }
    // Without a shown cursor only the tooltip goes; image, colour and focus keep their last state.
    if (!core.GetCursorState().IsShown()) {
        m_tooltipShown = false;
        return;
    }
    if (IsInside(mouse.x, mouse.y))
        Over(core, mouse.held, mouse.newPress);
    else
        Away();
}

// Handles the mouse being on the button. The flags, image and text are settled first and the
// notifications come last, so their receiver finds the new state; when both are due, "Clic" goes
// before "Focus".
void CButtonItem2::Over(CCore& core, bool held, bool newPress)
{
    // Taken before the flag is set, so "Focus" is sent on the first update over the button and not
    // on the following ones.
    const bool focusDue = !m_focused;
    m_focused = true;
    // Hidden on the press's own update, shown while the button is held and after.
    m_tooltipShown = !newPress;
    if (newPress)
        CWidgetMouse::TakeClick(core);
    // When image 3 cannot be shown, a held button falls through to the mouse-over image and a
    // toggle does not latch.
    if (held && m_parts.ShowImage(3)) {
        if (m_toggle == Toggle)
            m_latched = true;
    } else if (!IsLatchedToggle()) {
        m_parts.ShowImage(1);
    }
    if (CTxtItem* label = m_parts.text.get()) {
        // Follows the button being held, not the new press, so the text stays away until release.
        const bool hidden = held && m_hideTextWhilePressed;
        label->SetVisible(!hidden);
        if (!hidden)
            label->SetColour(m_focusColour);
    }
    if (newPress)
        Notify("Clic", GetNotifyTarget(), 0);
    if (focusDue)
        Notify("Focus", GetNotifyTarget(), 1);
}

// Undoes what Over did. It runs on each update with the mouse elsewhere, but sends "Focus" with 0
// only on the first one after the mouse left.
void CButtonItem2::Away()
{
    m_tooltipShown = false;
    const bool focusDue = m_focused;
    m_focused = false;
    // A latched toggle keeps its pressed image without the mouse.
    if (IsLatchedToggle())
        m_parts.ShowImage(3);
    else
        m_parts.ShowImage(0);
    if (CTxtItem* label = m_parts.text.get()) {
        // The mouse may leave while the button is held, with the text still hidden by Over.
        if (m_hideTextWhilePressed)
            label->SetVisible(true);
        label->SetColour(m_normalColour);
    }
    if (focusDue)
        Notify("Focus", GetNotifyTarget(), 0);
}

// Without m_spriteFollows the button's rectangle is not asked and the parts alone decide.
bool CButtonItem2::IsInside(float x, float y)
{
    if (m_spriteFollows && !CItem::IsInside(x, y))
        return false;
    return m_parts.Hit(x, y);
}

void CButtonItem2::OnPaint()
{
    if (!IsVisible())
        return;
    m_parts.Paint();
    // Painted after the parts, so that it lies over them.
    if (m_tooltipShown)
        m_tooltip.PaintRaised();
}

void CButtonItem2::SetPosition(float x, float y)
{
    // The distance must be taken before the base class stores the new position; afterwards it
    // would be zero and the parts would stay behind. The position is the rectangle's corner, not
    // the centre given to Create: a lone sprite 0.2 wide made at x 0.5 has its corner at 0.4, so
    // moving to 0.5 shifts it by 0.1.
    const float dx = x - GetX();
    const float dy = y - GetY();
    CItem::SetPosition(x, y);
    m_parts.Move(dx, dy, m_spriteFollows);
    if (m_tooltipShown)
        m_tooltip.Place(GetX(), GetY(), GetWidth());
}
