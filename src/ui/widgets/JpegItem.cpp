/*
 * Decodes a JPEG file into a texture and draws it as a quad on the screen. Create goes through
 * LoadPicture and FillTexture, which converts the decoded pixels to the core's sprite texture
 * format, and then initialises the base with the picture's size in screen fractions. OnPaint asks
 * GetPaintRect where to draw, and that refuses until a Create has succeeded and a texture is held.
 * Around a display reset, Release must come before Refresh: it saves the position and drops the
 * texture, and Refresh loads the same file again. The texture is reference counted, and
 * HoldTexture is the one place that changes the held pointer.
 */
#include "ui/widgets/JpegItem.h"

#include "core/Core.h"
#include "display/device/Direct3DTexture.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "display/image/ImageBuffer.h"
#include "display/image/JpegDecoder.h"
#include "core/FrameInput.h"
#include "display/surface/BlitRows.h"
#include "display/surface/PixelConvert.h"
#include "display/surface/PixelFormat.h"
#include "foundation/DebugLog.h"
#include "ui/JpegFile.h"
#include "ui/ScreenQuad.h"

#include <algorithm>
#include <exception>

using namespace RenderStateValues;

namespace {

// The picture's texture: managed and lockable, so the upload reaches it.
constexpr DWORD TextureFlags = 0;

const char* const ReadFailure = "Erreur( CJpegItem \\ Create ) : Erreur lecture image de fond !\n";

// The generic converter turns 24-bit pixels into any RGB format of whole bytes; nothing else.
bool GenericConversionExists(const PixelFormatInfo& to)
{
    const DWORD bits = to.bitsPerPixel;
    return to.Has(PffRgb) && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

// The row converter of the texture format's green width, where its pixel size fits one.
using RowConverter = void (*)(const void*, void*, DWORD, DWORD, LONG);
// Both the green width and the pixel size have to match. A 16-bit format with 6 green bits takes
// the 565 converter, while a 24-bit format with 8 green bits gets null and is left to the generic
// conversion.
RowConverter ConverterFor(const PixelFormatInfo& to)
{
    const unsigned green = CountMaskBits(to.c1);
    if (green == 5 && to.bitsPerPixel == 16)
        return BlitRows24To555Dither;
    if (green == 6 && to.bitsPerPixel == 16)
        return BlitRows24To565Dither;
    if (green == 8 && to.bitsPerPixel == 32)
        return BlitRows24To32;
    return nullptr;
}

// The size of the main interface, to which pictures are drawn at their design size.
void DesignSize(const CCore& core, LONG& width, LONG& height)
{
    const CCamera& design = core.GetCamera(1);
    // The clip edges are inclusive, hence the added 1: 0 to 639 is 640 wide.
    width = design.GetClipRight() - design.GetClipLeft() + 1;
    height = design.GetClipBottom() - design.GetClipTop() + 1;
}

} // namespace

CJpegItem::CJpegItem() = default;

CJpegItem::~CJpegItem()
{
    // The texture reference is a plain pointer, so it has to be given back here. Virtual dispatch
    // in a destructor stops at this class, and the qualified call says so.
    CJpegItem::Reset();
    m_fileName.clear();
}

void CJpegItem::HoldTexture(C2DTexture* texture)
{
    // The new reference is taken before the old one is dropped. In the other order, passing the
    // texture already held could release its last reference and leave a dead pointer. Null just
    // lets go of the current one.
    if (texture != nullptr)
        texture->IncrementReferenceCount();
    if (m_texture != nullptr)
        m_texture->DecrementReferenceCount();
    m_texture = texture;
}

void CJpegItem::Reset()
{
    HoldTexture(nullptr);
    CItem::Reset();
}

//-- Creation

bool CJpegItem::Create(const char* name, const char* file, Tarnwel::CSurface* target, float x, float y, float width,
                       float height)
{
    (void)width;
    (void)height;
    return Create(name, file, target, x, y);
}

bool CJpegItem::Create(const char* name, const char* file, Tarnwel::CSurface* target, float x, float y)
{
    // Kept even when loading fails, because Refresh reads the file again by this name. Null
    // becomes an empty name, which LoadPicture refuses.
    m_fileName = file != nullptr ? file : "";
    // Cleared first and set again only at the end. A Create that fails halfway may still hold a
    // texture, and this flag keeps GetPaintRect from drawing it.
    m_created = false;
    m_targetFormat = target != nullptr ? target->format : 0;
    if (!LoadPicture(m_fileName.c_str())) {
        DebugLog("%s", ReadFailure);
        return false;
    }
    const CCore& core = *CCore::GetInstance();
    const auto screenWidth = static_cast<float>(core.GetScreenWidth());
    const auto screenHeight = static_cast<float>(core.GetScreenHeight());
    // The item's own rectangle, in fractions of the screen: 400 pixels on a screen 800 wide is
    // 0.5. The drawn size is worked out separately in GetPaintRect.
    const float width = static_cast<float>(m_pictureWidth) / screenWidth;
    const float height = static_cast<float>(m_pictureHeight) / screenHeight;
    // True only for a picture at the origin with exactly the screen's pixel size, such as 800 by
    // 600 on an 800 by 600 screen. GetPaintRect then covers the display mode without the design
    // scaling.
    m_fullScreen =
        x == 0.0f && y == 0.0f && m_pictureWidth == core.GetScreenWidth() && m_pictureHeight == core.GetScreenHeight();
    if (!Init(name, x, y, width, height)) {
        DebugLog("Erreur( CJpegItem \\ Create ) : Erreur appel createur class de base !\n");
        return false;
    }
    m_created = true;
    return true;
}

bool CJpegItem::LoadPicture(const char* file)
{
    if (file == nullptr || *file == '\0')
        return false;
    CImageBuffer decoded;
    // Declared after the buffer, so it is destroyed before it. It stays in scope through
    // FillTexture, which reads the decoded pixels.
    Tarnwel::CSurfaceLocks locks;
    bool whole = false;
    if (!DecodeJpegFile(file, decoded, locks, whole))
        return false;
    m_pictureWidth = decoded.width;
    m_pictureHeight = decoded.height;
    return FillTexture(decoded);
}

bool CJpegItem::FillTexture(Tarnwel::CSurface& decoded)
{
    const DWORD format = CCore::GetInstance()->GetSpriteTextureFormat();
    const PixelFormatInfo& info = GetPixelFormat(format);
    const RowConverter converter = ConverterFor(info);
    // Tested before the texture is created, so a format that cannot be converted to leaves the
    // held texture untouched.
    if (converter == nullptr && !GenericConversionExists(info))
        return false;
    CDirect3D2DTexture* texture = nullptr;
    // A failed creation is logged and becomes a null texture, so that Create returns false instead
    // of throwing a standard exception.
    try {
        texture = CDisplay::Create2DTexture(m_pictureWidth, m_pictureHeight, format, 1, TextureFlags, nullptr);
    } catch (const std::exception& error) {
        DebugLog("%s", error.what());
        texture = nullptr;
    }
    // Called before the null test on purpose: when creation failed, this drops the previous
    // picture's texture.
    HoldTexture(texture);
    if (texture == nullptr)
        return false;

    // An intermediate copy in the texture's own format and the picture's size, so that the upload
    // below needs no further conversion.
    CImageBuffer converted(m_pictureWidth, m_pictureHeight, static_cast<EPixelFormat>(format), 0, 1);
    if (converted.IsEmpty())
        return false;
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&converted, Tarnwel::SurfaceLockWrite);
    // The row converters get the destination's pitch because its rows may be longer than their
    // pixels. The generic path takes both surfaces whole.
    if (converter != nullptr)
        converter(decoded.bits, converted.bits, m_pictureWidth, m_pictureHeight, converted.pitch);
    else
        ConvertSurface(&converted, &decoded);
    texture->UpdateLevel(0, converted);
    return true;
}

//-- Life around a display reset

void CJpegItem::Release()
{
    // The position is read before Reset clears the base. Reset leaves m_fileName alone, which
    // Refresh depends on.
    m_savedX = GetX();
    m_savedY = GetY();
    Reset();
}

void CJpegItem::Refresh()
{
    // Copies, because Create assigns m_fileName and initialises the item again while it still uses
    // the strings passed in.
    const std::string name = GetName();
    const std::string file = m_fileName;
    Create(name.c_str(), file.c_str(), CCore::GetInstance()->GetScreenSurface(), m_savedX, m_savedY);
}

//-- The mouse

void CJpegItem::UpdateTime(std::int32_t now)
{
    (void)now;
    CCore& core = *CCore::GetInstance();
    if (GetNotifyTarget() == 0 || GetScriptItem() == NoScript || !IsEnabled() || !core.GetCursorState().IsShown())
        return;
    const CFrameInput& input = CFrameInput::Get();
    // The mouse is turned into screen fractions, the unit of the item's position and size.
    const float x = input.GetFractionX(core.GetScreenWidth());
    const float y = input.GetFractionY(core.GetScreenHeight());
    if (!IsInside(x, y))
        return;
    // Focus once in the item's life; the click is left to whoever else reads it.
    if (!m_focusSent) {
        // Reset does not clear this flag, so a picture reloaded by Refresh sends no second
        // "Focus".
        m_focusSent = true;
        Notify("Focus", GetNotifyTarget(), 1);
    }
    // The button's state is read, not its change. Ten updates with the button held send "Clic" ten
    // times, and a press begun elsewhere counts once the mouse is over the picture.
    if (core.GetMouseButtons().left)
        Notify("Clic", GetNotifyTarget(), 0);
}

//-- Drawing

bool CJpegItem::GetPaintRect(CClipRect& rect)
{
    Tarnwel::CSurface* target = GetTargetSurface();
    // After Release m_created can still be true, so the texture is tested as well.
    if (!IsVisible() || !m_created || m_texture == nullptr || target == nullptr)
        return false;
    const CCore& core = *CCore::GetInstance();
    if (m_fullScreen) {
        const CDisplayMode& mode = CDisplay::GetMode();
        // The rectangle's edges are inclusive: a mode 800 wide runs from 0 to 799.
        rect = CClipRect(0, 0, LONG(mode.width) - 1, LONG(mode.height) - 1);
    } else {
        LONG designWidth = 0;
        LONG designHeight = 0;
        DesignSize(core, designWidth, designHeight);
        // Both sizes divide below. Zero would be a division by zero, and a negative one would turn
        // into a huge unsigned number.
        if (designWidth <= 0 || designHeight <= 0)
            return false;
        const unsigned screenWidth = core.GetScreenWidth();
        const unsigned screenHeight = core.GetScreenHeight();
        const float left = float(screenWidth) * GetX();
        const float top = float(screenHeight) * GetY();
        // Multiplied before dividing, since integer division drops the fraction. On a screen 800
        // wide with a design width of 640, a texture of 320 becomes 800 * 320 / 640 = 400. With
        // GetX at 0.25 the rectangle runs from 200 to 599.
        const unsigned scaledWidth = screenWidth * m_texture->GetWidth() / unsigned(designWidth);
        const unsigned scaledHeight = screenHeight * m_texture->GetHeight() / unsigned(designHeight);
        rect = CClipRect(LONG(left), LONG(top), LONG(left + float(scaledWidth) - 1.0f),
                         LONG(top + float(scaledHeight) - 1.0f));
    }
    const LONG lastColumn = LONG(target->width) - 1;
    const LONG lastRow = LONG(target->height) - 1;
    // Rejects a picture wholly off the surface first, since limiting its edges afterwards would
    // give an inverted rectangle. One from 700 to 899 on a surface 800 wide passes and becomes 700
    // to 799.
    if (rect.left > lastColumn || rect.right < 0 || rect.top > lastRow || rect.bottom < 0)
        return false;
    // Squeezed into what lies on the surface, never cut.
    rect = CClipRect(std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min(rect.right, lastColumn),
                     std::min(rect.bottom, lastRow));
    return true;
}

void CJpegItem::OnPaint()
{
    CClipRect rect;
    if (!GetPaintRect(rect))
        return;
    // Paired with the Pop at the end, so these settings do not leak into later drawing. The early
    // return stands before it and leaves the stack balanced.
    CRenderState::Push(false);
    CRenderState::SetCullMode(CullNone);
    SetScreenTransforms();
    CRenderState::SetFillMode(FillSolid);
    CRenderState::SetTextureWrap(0, WrapClamp, WrapClamp, WrapClamp);
    CRenderState::SetTextureFilter(0, FilterPoint, FilterPoint, FilterPoint);
    // Selecting the first argument for colour and alpha takes the texture as it is, without mixing
    // in the current colour.
    CRenderState::SetTextureCombine(0, ArgTexture, OpSelectArg1, ArgCurrent, ArgTexture, OpSelectArg1, ArgCurrent);
    CRenderState::SetTexture(0, m_texture);
    DrawScreenQuad(rect, float(rect.Width()), float(rect.Height()));
    CRenderState::Pop();
}
