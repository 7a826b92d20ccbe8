/*
 * Builds a button whose text stands on a chosen side of its sprite and derives the button's
 * rectangle from where the two end up. Create runs in a fixed order: MakeParts puts the text at
 * the sprite's top left, PlaceText moves it from there, BoundsOf reads the final positions and
 * Init receives the result. The sprite is positioned by its centre and the text by its top left
 * corner, hence the half sizes in the arithmetic. Each frame the look depends on the mouse and on
 * a latch, which keeps a toggle button's pressed image after the button is released.
 */
#include "ui/widgets/ButtonItem2.h"

#include "core/Core.h"
#include "foundation/DebugLog.h"

#include <algorithm>
#include <new>

namespace {

const CTooltip::Lines Tips = {"Erreur( CButtonItem2 \\ AddTips ) : Erreur creations tooltip.",
                              "Erreur( CButtonItem2 \\ AddTips ) : Erreur allocation tips !"};

// The text: left and top aligned, its height measured.
constexpr std::uint32_t LeftTop = 0;
constexpr float Measured = -1.0f;

// Where a text lines up along the sprite's side of length spriteSize: centred, at its end,
// or where it stands.
float LineUp(float at, float spriteSize, float textSize, std::uint32_t alignment)
{
    // For a start of 0.4, a sprite length of 0.2 and a text of 0.1, centring gives 0.45, the end
    // 0.5 and other values 0.4. A text longer than the sprite starts before it: 0.3 centred gives
    // 0.35.
    if (alignment == CButtonItem2::AlignCentre)
        return at + (spriteSize - textSize) * 0.5f;
    if (alignment == CButtonItem2::AlignEnd)
        return at + spriteSize - textSize;
    return at;
}

} // namespace

const CTooltip::Lines& CButtonItem2::TooltipLines() const { return Tips; }

bool CButtonItem2::Create(const char* name, float x, float y, const char* spriteFile, const char* text,
                          std::uint8_t font, float textWidth, std::uint32_t textSide, std::uint32_t textAlignment,
                          float gap, bool pixelPrecise, bool hideTextWhilePressed, bool spriteFollows)
{
    if (!spriteFile && !text) {
        DebugLog("Erreur( CButtonItem2 \\ Create ) : Erreur, vous ne pouvez pas créer de bouton sans texte et sans "
                 "sprite.");
        return false;
    }
    // Both settings are stored before the parts are made, because MakeParts reads m_spriteFollows
    // to place the sprite.
    m_hideTextWhilePressed = hideTextWhilePressed;
    m_spriteFollows = spriteFollows;
    if (!MakeParts(name, x, y, spriteFile, text, font, textWidth, pixelPrecise)) {
        DebugLog("Erreur( CButtonItem2 \\ Create ) : Erreur creation du bouton.");
        return false;
    }
    // With a single part there is nothing to line up, and it stays where MakeParts put it.
    if (m_sprite && m_text)
        PlaceText(textSide, textAlignment, gap);
    // Has to follow PlaceText, since the rectangle is taken from the text's moved position.
    const Bounds bounds = BoundsOf(textSide, x, y);
    if (!Init(name, bounds.left, bounds.top, bounds.width, bounds.height)) {
        DebugLog("Erreur( CButtonItem2 \\ Create ) : Erreur appel fonction de base.");
        return false;
    }
    return true;
}

bool CButtonItem2::MakeParts(const char* name, float x, float y, const char* spriteFile, const char* text,
                             std::uint8_t font, float textWidth, bool pixelPrecise)
{
    const CCore& core = *CCore::GetInstance();
    try {
        float textX = x;
        float textY = y;
        if (spriteFile) {
            // Sized against the screen, so that its size is in screen fractions.
            m_sprite = std::make_unique<CSprItem>();
            CSprItem& sprite = *m_sprite;
            sprite.Create(name, spriteFile, 0, m_spriteFollows ? x : 0.0f, m_spriteFollows ? y : 0.0f,
                          std::int32_t(core.GetScreenWidth()), std::int32_t(core.GetScreenHeight()), true, 1);
            sprite.SetPixelPrecise(pixelPrecise);
            // Takes (x, y) as the picture's centre and steps back half its size to the top left: x
            // = 0.5 with a sprite 0.2 wide gives 0.4. PlaceText counts on this starting point.
            // Without a sprite the text keeps (x, y) itself.
            textX = x - sprite.GetWidth() * 0.5f;
            textY = y - sprite.GetHeight() * 0.5f;
        }
        if (text) {
            m_text = std::make_unique<CTxtItem>();
            m_text->Create(name, text, font, &m_normalColour, textX, textY, LeftTop, LeftTop, textWidth, Measured);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CButtonItem2::PlaceText(std::uint32_t textSide, std::uint32_t textAlignment, float gap)
{
    CSprItem& sprite = *m_sprite;
    CTxtItem& label = *m_text;
    const float spriteWidth = sprite.GetWidth();
    const float spriteHeight = sprite.GetHeight();
    // The position and sizes are read before the move, as the text's present corner stands for the
    // sprite's top left in the sums below.
    const float x = label.GetX();
    const float y = label.GetY();
    const float width = label.GetWidth();
    const float height = label.GetHeight();
    switch (textSide) {
    case SideRight:
    case SideLeft:
        // From x = 0.4 with a sprite 0.2 wide, a text 0.1 wide and a gap of 0.01, the right side
        // gives 0.61 and the left side 0.29. The alignment then works on the vertical axis.
        label.SetPosition(textSide == SideRight ? x + spriteWidth + gap : x - width - gap,
                          LineUp(y, spriteHeight, height, textAlignment));
        break;
    case SideAbove:
    case SideBelow:
        // Here the alignment works on the horizontal axis, and the gap separates the two
        // vertically.
        label.SetPosition(LineUp(x, spriteWidth, width, textAlignment),
                          textSide == SideAbove ? y - height - gap : y + spriteHeight + gap);
        break;
    case SideCentred:
        label.SetPosition(x + (spriteWidth - width) * 0.5f, y + (spriteHeight - height) * 0.5f);
        break;
    // An unlisted side leaves the text at the sprite's top left.
    default:
        break;
    }
}

CButtonItem2::Bounds CButtonItem2::BoundsOf(std::uint32_t textSide, float x, float y)
{
    CSprItem* sprite = m_sprite.get();
    CTxtItem* label = m_text.get();
    // Create refused a button with neither part, so without a sprite the text exists.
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
    // The corner is the outermost of the two: a text at 0.29 left of a sprite starting at 0.4
    // gives 0.29. The sizes stay at -1 for a side the switch does not list.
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
        bounds.width = std::max(spriteWidth, width);
        // The gap is left out of the height, as it is from the width above.
        bounds.height = height + spriteHeight;
        break;
    case SideCentred:
        // The two share a centre, so the larger size on each axis spans both. A sprite from 0.4 to
        // 0.6 under a text 0.3 wide gives 0.35 to 0.65.
        bounds.width = std::max(spriteWidth, width);
        bounds.height = std::max(spriteHeight, height);
        break;
    default:
        break;
    }
    return bounds;
}

//-- Every frame

void CButtonItem2::ShowOver(bool held)
{
    // The latch is set only when the pressed image could be shown. A toggle already latched and
    // not held reaches neither image call, and so keeps the image it has.
    if (held && ShowImage(ImagePressed)) {
        if (m_toggle == Toggle)
            m_latched = true;
    } else if (!IsLatchedToggle()) {
        ShowImage(ImageOver);
    }
    if (CTxtItem* label = m_text.get()) {
        const bool hidden = held && m_hideTextWhilePressed;
        label->SetVisible(!hidden);
        // A hidden text gets no colour; the next call that shows it sets one.
        if (!hidden)
            label->SetColour(m_overColour);
    }
}

void CButtonItem2::ShowAway()
{
    if (IsLatchedToggle())
        ShowImage(ImagePressed);
    else
        ShowImage(ImageNormal);
    if (CTxtItem* label = m_text.get()) {
        // The mouse can leave while the button is still held, so the text ShowOver hid is brought
        // back here.
        if (m_hideTextWhilePressed)
            label->SetVisible(true);
        label->SetColour(m_normalColour);
    }
}

bool CButtonItem2::IsInside(float x, float y)
{
    // When the sprite does not follow, the rectangle is not consulted and the parts alone decide.
    if (m_spriteFollows && !CItem::IsInside(x, y))
        return false;
    return HitsParts(x, y);
}
