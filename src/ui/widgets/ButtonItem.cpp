/*
 * Builds a button from a sprite, a text or both, in one of two layouts: side by side with a size
 * reckoned from the parts, or placed by position codes in a box the caller gives. Both Create
 * overloads make the parts through MakeParts, and the box form then hands them to PlaceInBox. The
 * side-by-side form has to call Init last, because the button's size is known only once the parts
 * have measured themselves. After that the hit test needs both the button's rectangle and its
 * parts, and the look switches between the mouse-over and away states. A failed step logs one line
 * and returns false.
 */
#include "ui/widgets/ButtonItem.h"

#include "core/Core.h"
#include "foundation/DebugLog.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

const char* const NoPartsLine =
    "Erreur( CButtonItem \\ Create ) : Erreur vous ne pouvez pas créer de bouton sans texte ni sprite !";
const char* const BaseLine = "Erreur( CButtonItem \\ Create ) : Erreur appel fonction de base !";
const char* const BuildLine = "Erreur( CButtonItem \\ Create ) : Erreur creation du bouton !";
// At namespace scope because TooltipLines hands out a reference to it, which has to stay valid
// after the call.
const CTooltip::Lines Tips = {"Erreur( CButtonItem \\ AddTips ) : Erreur creations tips !",
                              "Erreur( CButtonItem \\ AddTips ) : Erreur allocation tips !"};

// The text measures itself: the default horizontal alignment, top, open width and height.
constexpr std::uint32_t DefaultHorizontal = 4;
constexpr std::uint32_t TopVertical = 0;
constexpr float Measured = -1.0f;
// The boxed form sizes its sprite against this screen.
constexpr std::int32_t BoxReferenceWidth = 640;
constexpr std::int32_t BoxReferenceHeight = 480;

// A position code of the boxed form: the sprite's top-left corner at (x + xBox·W + xSprite·w,
// y + yBox·H + ySprite·h) in the box (x, y, W, H), and the text's two alignments.
struct BoxCode {
    // False marks a hole in the table. CodeOf turns it into a null pointer, so the zeros of such a
    // row are not used as a position.
    bool valid;
    // The sprite factors are zero or negative and pull the corner back by a share of the sprite's
    // own size. Code 1 in the box (0.2, 0.2, 0.4, 0.4) with a sprite of 0.1 by 0.1 gives x = 0.2 +
    // 0.2 - 0.05 = 0.35 and y = 0.2 + 0.4 - 0.1 = 0.5, centred on the bottom edge.
    float xBox, xSprite, yBox, ySprite;
    std::uint32_t horizontal, vertical;
};

// Alignment codes of the font manager.
constexpr std::uint32_t Left = 0, Right = 1, Centre = 2, Top = 0, Bottom = 1, Middle = 2;

// Codes 2 and 3 put the sprite's bottom on the box's middle line; 7 and 8 are not codes.
constexpr std::array<BoxCode, 11> BoxCodes = {{
    {true, 0.5f, -0.5f, 0.0f, 0.0f, Centre, Top},
    {true, 0.5f, -0.5f, 1.0f, -1.0f, Centre, Bottom},
    {true, 0.0f, 0.0f, 0.5f, -1.0f, Left, Middle},
    {true, 0.5f, -0.5f, 0.5f, -1.0f, Right, Middle},
    {true, 0.5f, -0.5f, 0.5f, -0.5f, Centre, Middle},
    {true, 1.0f, -1.0f, 0.0f, 0.0f, Right, Top},
    {true, 0.0f, 0.0f, 0.0f, 0.0f, Left, Top},
    {false, 0, 0, 0, 0, 0, 0},
    {false, 0, 0, 0, 0, 0, 0},
    {true, 0.0f, 0.0f, 1.0f, -1.0f, Left, Bottom},
    {true, 1.0f, -1.0f, 1.0f, -1.0f, Right, Bottom},
}};

const BoxCode* CodeOf(std::uint32_t code)
{
    // The range is tested before the table is read, so 11 and above give null just as 7 and 8 do.
    return code < BoxCodes.size() && BoxCodes[code].valid ? &BoxCodes[code] : nullptr;
}

bool Given(const char* text) { return text && *text; }

} // namespace

const CTooltip::Lines& CButtonItem::TooltipLines() const { return Tips; }

bool CButtonItem::MakeParts(const char* name, const char* spriteFile, std::int32_t referenceWidth,
                            std::int32_t referenceHeight, const char* text, std::uint8_t font, float x, float y)
{
    // The parts are tested by pointer alone: null skips a part, while an empty string still makes
    // one. Running out of memory becomes a false return, and a sprite made before the failure
    // stays in m_sprite. Other exceptions pass through to the caller.
    try {
        if (spriteFile) {
            m_sprite = std::make_unique<CSprItem>();
            m_sprite->Create(name, spriteFile, 0, x, y, referenceWidth, referenceHeight, true, 0);
        }
        if (text) {
            m_text = std::make_unique<CTxtItem>();
            m_text->Create(name, text, font, &m_normalColour, x, y, DefaultHorizontal, TopVertical, Measured, Measured);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CButtonItem::Create(const char* name, const char* spriteFile, const char* text, std::uint8_t font, float gap,
                         float x, float y, std::int32_t referenceWidth, std::int32_t referenceHeight, float textOffset,
                         std::int32_t placement)
{
    // An empty string counts as missing here, and the call to MakeParts turns it into null so that
    // no part is made for it.
    if (!Given(spriteFile) && !Given(text)) {
        DebugLog("%s", NoPartsLine);
        return false;
    }
    // These positions are provisional: the parts have to exist before their sizes can be read, and
    // both are moved below.
    if (!MakeParts(name, Given(spriteFile) ? spriteFile : nullptr, referenceWidth, referenceHeight,
                   Given(text) ? text : nullptr, font, x, y + textOffset)) {
        DebugLog("%s", BuildLine);
        return false;
    }
    CSprItem* sprite = m_sprite.get();
    CTxtItem* label = m_text.get();
    const float spriteWidth = sprite ? sprite->GetWidth() : 0.0f;
    const float spriteHeight = sprite ? sprite->GetHeight() : 0.0f;
    float width = spriteWidth;
    float height = spriteHeight;
    if (label) {
        // The gap is counted even without a sprite. A sprite 0.10 wide, a gap of 0.02 and a text
        // 0.20 wide make 0.32; the text alone makes 0.22.
        width = spriteWidth + gap + label->GetWidth();
        height = std::max(spriteHeight, label->GetHeight());
    }
    if (sprite) {
        // Centres the sprite on the button's height, which matters when the text is higher. With a
        // height of 0.08 and a sprite of 0.04 it stands 0.02 below y.
        sprite->SetPosition(x, y + height * 0.5f - spriteHeight * 0.5f);
        if (label && placement == PlacementRight)
            label->SetPosition(x + spriteWidth + gap, y + textOffset);
        else if (label && placement == PlacementCentred)
            label->SetPosition(x + gap + (spriteWidth - label->GetWidth()) * 0.5f,
                               y + textOffset - (spriteHeight - label->GetHeight()) * 0.5f);
        else if (label)
            label->SetPosition(x + gap, y + textOffset);
    } else {
        // Without a sprite there must be a text, since the first test refused a button with
        // neither. It stands at (x, y), without gap or textOffset.
        label->SetPosition(x, y);
    }
    if (!Init(name, x, y, width, height)) {
        DebugLog("%s", BaseLine);
        return false;
    }
    return true;
}

bool CButtonItem::Create(const char* name, const char* spriteFile, std::uint32_t spritePosition, const char* text,
                         std::uint8_t font, std::uint32_t textPosition, float x, float y, float width, float height,
                         bool pixelExact)
{
    // The box comes from the caller, so Init need not wait for the parts. A later failure returns
    // false with the base already initialised.
    if (!Init(name, x, y, width, height)) {
        DebugLog("%s", BaseLine);
        return false;
    }
    if (!spriteFile && !text) {
        DebugLog("%s", NoPartsLine);
        return false;
    }
    if (!MakeParts(name, spriteFile, BoxReferenceWidth, BoxReferenceHeight, text, font, x, y)) {
        DebugLog("%s", BuildLine);
        return false;
    }
    if (m_sprite)
        m_sprite->SetPixelPrecise(pixelExact);
    if (!PlaceInBox(spritePosition, textPosition, x, y, width, height)) {
        DebugLog("%s", BuildLine);
        return false;
    }
    return true;
}

bool CButtonItem::PlaceInBox(std::uint32_t spritePosition, std::uint32_t textPosition, float x, float y, float width,
                             float height)
{
    const BoxCode* spriteCode = CodeOf(spritePosition);
    const BoxCode* textCode = CodeOf(textPosition);
    // A code is checked only for a part that exists, so a button without text accepts any
    // textPosition. Past this test the code pointers used below are not null.
    if ((m_sprite && !spriteCode) || (m_text && !textCode))
        return false;
    if (CSprItem* sprite = m_sprite.get())
        sprite->SetPosition(x + spriteCode->xBox * width + spriteCode->xSprite * sprite->GetWidth(),
                            y + spriteCode->yBox * height + spriteCode->ySprite * sprite->GetHeight());
    // The text stays at the box's corner, aligned in the whole box.
    if (CTxtItem* label = m_text.get()) {
        // The position is still the (x, y) given by MakeParts. Giving the text the box's size lets
        // the alignment act across the whole box instead of the measured text.
        label->SetAlignment(textCode->horizontal, textCode->vertical);
        label->SetSize(width, height);
    }
    return true;
}

//-- Every frame

void CButtonItem::ShowOver(bool held)
{
    // The pressed image is tried only while held. When ShowImage returns false for it, the
    // mouse-over image is shown instead.
    if (!(held && ShowImage(ImagePressed)))
        ShowImage(ImageOver);
    SetTextColour(m_overColour);
}

void CButtonItem::ShowAway()
{
    ShowImage(ImageNormal);
    SetTextColour(m_normalColour);
}

// The rectangle is tested first, so the parts are not asked about a point outside it.
bool CButtonItem::IsInside(float x, float y) { return CItem::IsInside(x, y) && HitsParts(x, y); }
