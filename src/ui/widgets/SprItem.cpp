/*
 * Loads a sprite file, steps through its images by time, and draws and hit-tests the current one.
 * Create measures image 0 and sets up the animation; from then on UpdateTime advances the frame,
 * takes the drawn image's rectangle and only then reports the mouse, so the script hears about the
 * picture as it now lies. Drawing, rectangle and pixel test all ask DrawnScaled which pixel space
 * to use, which keeps them in agreement. Clones share the sprite object, so a change made to it
 * through one widget reaches the others.
 */
#include "ui/widgets/SprItem.h"

#include "core/Core.h"
#include "display/sprite/Spr.h"
#include "foundation/DebugLog.h"
#include "script/ScriptManager.h"
#include "ui/ScreenFraction.h"
#include "ui/widgets/WidgetMouse.h"

#include <algorithm>
#include <new>

namespace {

// A new sprite, null when it cannot be allocated.
std::shared_ptr<CSpr> NewSpr()
{
    // make_shared reports a lack of memory by throwing; it is turned into null here so that
    // callers need only test the pointer.
    try {
        return std::make_shared<CSpr>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

CSprItem::CSprItem()
{
    // RestartPeriod is a marker, not a time: the next update that animates starts a full period
    // instead of counting down.
    m_frameTime = RestartPeriod;
    m_animating = true;
}

CSprItem::~CSprItem() { CSprItem::Reset(); }

void CSprItem::Reset()
{
    m_sprite.reset();
    CItem::Reset();
}

void CSprItem::Release()
{
    m_sprite.reset();
    CItem::Release();
}

void CSprItem::Refresh()
{
    if (m_sprite)
        return;
    std::shared_ptr<CSpr> sprite = NewSpr();
    if (!sprite) {
        DebugLog("Erreur( CSprItem \\ Refresh ) : Erreur allocation sprite !");
        return;
    }
    // Loaded into a local first, so a failure leaves the widget without a sprite and a later
    // Refresh tries again.
    if (!sprite->Load(m_fileName.c_str())) {
        DebugLog("Erreur( CSprItem \\ Refresh ) : Erreur creation sprite !");
        return;
    }
    m_sprite = std::move(sprite);
    // A fresh load brings the file's offsets back, so an earlier choice to drop them has to be
    // applied again.
    if (!m_exportCoordinates)
        DropExportOffsets();
}

bool CSprItem::Create(const char* name, const char* file, std::int32_t period, float x, float y,
                      std::int32_t referenceWidth, std::int32_t referenceHeight, bool flag,
                      std::int32_t frameRectHitArea)
{
    (void)flag;
    Reset();
    m_sprite = NewSpr();
    // A sprite that did not load stays: the library draws and measures nothing of it.
    if (!m_sprite || !m_sprite->Load(file)) {
        DebugLog("Erreur( CSprItem \\ Create ) : Erreur creation sprite !");
        return false;
    }
    m_fileName = file;
    m_exportCoordinates = true;
    m_referenceWidth = referenceWidth;
    m_referenceHeight = referenceHeight;
    LONG pixelWidth = 0;
    LONG pixelHeight = 0;
    // Both sizes stay 0 if image 0 cannot be measured. Otherwise an image of 200 by 150 pixels
    // against 800 by 600 gives 0.25 by 0.25; the reference sizes must not be 0, as they are
    // divisors here and in the size getters.
    ImageSize(0, pixelWidth, pixelHeight);
    const float width = float(pixelWidth) / float(referenceWidth);
    const float height = float(pixelHeight) / float(referenceHeight);

    m_curFrame = 0;
    m_frameCount = std::int32_t(m_sprite->GetCount());
    m_frameRectHitArea = frameRectHitArea != 0;
    if (period > 0 && m_frameCount > 1) {
        m_framePeriod = period;
        m_frameTime = RestartPeriod;
        m_animating = true;
    } else {
        m_framePeriod = 0;
        m_frameTime = 0;
        m_animating = false;
    }
    if (!Init(name, x, y, width, height)) {
        DebugLog("Erreur( CSprItem \\ Create ) : Erreur appel createur de base !");
        return false;
    }
    // Done after Init, so that the drawn image's rectangle is the one that stays.
    if (m_frameRectHitArea)
        TakeFrameRect();
    return true;
}

std::unique_ptr<CSprItem> CSprItem::Clone(const char* name, float x, float y)
{
    std::unique_ptr<CSprItem> clone(new (std::nothrow) CSprItem);
    if (!clone) {
        DebugLog("Erreur( CSprItem \\ Create ) : Erreur allocation sprite !");
        return nullptr;
    }
    // The base getters give the item's stored size; this class's own would measure the current
    // image instead.
    clone->Init(name, x, y, CItem::GetWidth(), CItem::GetHeight());
    // An owner may draw this widget elsewhere than on the core's screen.
    clone->SetTargetSurface(GetTargetSurface());
    // The update clock is copied along with the frame time and current image below, so the clone
    // carries on from the same point of the animation.
    clone->SetUpdateClock(GetLastUpdateTime(), GetDelta());
    clone->SetVisible(IsVisible());
    clone->SetNotifyItem(IsNotifying(), GetNotifyTarget());
    clone->SetScriptItem(GetScriptItem());
    clone->m_frameTime = m_frameTime;
    clone->m_animating = m_animating;
    clone->m_curFrame = m_curFrame;
    clone->m_frameCount = m_frameCount;
    clone->m_framePeriod = m_framePeriod;
    clone->m_referenceWidth = m_referenceWidth;
    clone->m_referenceHeight = m_referenceHeight;
    clone->m_fileName = m_fileName;
    clone->m_exportCoordinates = m_exportCoordinates;
    clone->m_hovered = m_hovered;
    clone->m_frameRectHitArea = m_frameRectHitArea;
    clone->m_reverse = m_reverse;
    clone->m_sprite = m_sprite;
    // Repeated now that the sprite, the reference size and the hit-area setting are in place:
    // during Init the clone had no image to take its rectangle from.
    clone->SetPosition(x, y);
    return clone;
}

//-- Animation and the mouse

void CSprItem::UpdateTime(std::int32_t now)
{
    // Runs first because GetDelta, read below, belongs to this update.
    CItem::UpdateTime(now);
    if (m_animating && m_framePeriod > 0) {
        if (m_frameTime == RestartPeriod) {
            m_frameTime = m_framePeriod;
        } else {
            // Wide, so that a long pause can neither overflow nor step image by image.
            const std::int64_t left = std::int64_t(m_frameTime) - GetDelta();
            if (left <= 0) {
                // Counts the periods that have run out and carries the rest over. With a period of
                // 100, 30 left and 250 ms passed, left is -220, so 3 images are stepped and 80 ms
                // remain.
                const std::int64_t steps = -left / m_framePeriod + 1;
                m_frameTime = std::int32_t(left + steps * m_framePeriod);
                StepImages(steps);
            } else {
                m_frameTime = std::int32_t(left);
            }
        }
    }
    // Taken after the step, since images may differ in size and offset, and before NotifyMouse,
    // whose IsInside relies on the rectangle.
    if (m_sprite)
        TakeFrameRect();
    if (GetScriptItem() != NoScript && IsNotifying())
        NotifyMouse();
}

void CSprItem::StepImages(std::int64_t steps)
{
    // The first step is taken singly, then the rest is shortened. Ten steps from image 0 of a
    // looping series of 4 leave 9, cut to 9 % 4 = 1, which ends on image 2. An image number
    // outside the series is stepped one at a time until it is back inside.
    while (steps > 0) {
        StepImage();
        --steps;
        // From an image of the series, a looping series comes back every frame count steps and
        // a resting one is at its end after frame count steps.
        if (m_curFrame >= 0 && m_curFrame < m_frameCount && steps > m_frameCount)
            steps = IsLooping() ? steps % m_frameCount : m_frameCount;
    }
}

void CSprItem::StepImage()
{
    // A resting series stays on its last image going forward and on image 0 in reverse; further
    // steps change nothing.
    if (!m_reverse) {
        ++m_curFrame;
        if (m_curFrame >= m_frameCount)
            m_curFrame = IsLooping() ? 0 : m_frameCount - 1;
        return;
    }
    --m_curFrame;
    if (m_curFrame < 0)
        m_curFrame = IsLooping() ? m_frameCount - 1 : 0;
}

void CSprItem::NotifyMouse()
{
    CCore& core = *CCore::GetInstance();
    const CWidgetMouse mouse = CWidgetMouse::Read(core);
    CScriptManager& scripts = core.GetScriptManager();
    // While the mouse is inside, the script is told at each update, not just on entry; leaving is
    // told once, through m_hovered.
    if (IsInside(mouse.x, mouse.y)) {
        m_hovered = true;
        scripts.SpriteNotifyScript(GetScriptItem(), GetName().c_str(), true, mouse.newPress);
        // Held or new, the click is this widget's.
        if (CFrameInput& input = CFrameInput::Get(); input.GetButtons().left)
            input.TakeClick();
        return;
    }
    if (!m_hovered)
        return;
    m_hovered = false;
    scripts.SpriteNotifyScript(GetScriptItem(), GetName().c_str(), false, false);
}

void CSprItem::AnimSprite(bool on)
{
    if (m_framePeriod != 0)
        m_animating = on;
}

//-- Place, size and drawing

bool CSprItem::DrawnScaled(SprScale& scale) const
{
    // Only a widget sized against exactly the design size can be scaled. At 1280 by 960 it is; at
    // 1024 by 768 this returns false and the plain drawing path serves.
    if (m_referenceWidth != DesignWidth || m_referenceHeight != DesignHeight)
        return false;
    const CCore& core = *CCore::GetInstance();
    scale = {LONG(core.GetScreenWidth()), LONG(core.GetScreenHeight()), DesignWidth, DesignHeight};
    return scale.screenWidth != scale.designWidth || scale.screenHeight != scale.designHeight;
}

void CSprItem::UseDesignSize()
{
    m_referenceWidth = DesignWidth;
    m_referenceHeight = DesignHeight;
}

LONG CSprItem::PixelX()
{
    SprScale scale;
    // For x = 0.5 on a screen 1280 wide this is 640, or 512 when drawn scaled, since the sprite
    // calls that take the scale expect design pixels.
    return RoundedPixels(GetX(), DrawnScaled(scale) ? DWORD(DesignWidth) : CCore::GetInstance()->GetScreenWidth());
}

LONG CSprItem::PixelY()
{
    SprScale scale;
    return RoundedPixels(GetY(), DrawnScaled(scale) ? DWORD(DesignHeight) : CCore::GetInstance()->GetScreenHeight());
}

bool CSprItem::HasImage(std::int32_t image) const
{
    return m_sprite && m_sprite->GetHandle() && image >= 0 && DWORD(image) < m_sprite->GetCount();
}

bool CSprItem::ImageSize(std::int32_t image, LONG& width, LONG& height) const
{
    if (!HasImage(image))
        return false;
    LONG info[4] = {};
    // The outputs are written only on success, so callers set them to 0 first and can read them
    // after a failure.
    if (Spr_Gett(m_sprite->GetHandle(), image, info) != 0)
        return false;
    width = info[0];
    height = info[1];
    return true;
}

void CSprItem::GetFrameRect(std::int32_t& left, std::int32_t& top, std::int32_t& width, std::int32_t& height)
{
    if (!HasImage(m_curFrame))
        return;
    SprRect rect{};
    SprScale scale;
    if (DrawnScaled(scale))
        m_sprite->GetScaledFrameRect(PixelX(), PixelY(), DWORD(m_curFrame), scale, rect);
    else
        m_sprite->GetFrameRect(GetTargetSurface(), PixelX(), PixelY(), DWORD(m_curFrame), rect);
    left = rect.x;
    top = rect.y;
    width = rect.width;
    height = rect.height;
}

void CSprItem::TakeFrameRect()
{
    if (!HasImage(m_curFrame))
        return;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    GetFrameRect(left, top, width, height);
    const CCore& core = *CCore::GetInstance();
    const float screenWidth = float(core.GetScreenWidth());
    const float screenHeight = float(core.GetScreenHeight());
    const float l = float(left) / screenWidth;
    const float t = float(top) / screenHeight;
    // The arguments go left, right, top, bottom. A frame at pixel 128 and 256 wide on a 1024-pixel
    // screen spans 0.125 to 0.375.
    SetRectangle(l, l + float(width) / screenWidth, t, t + float(height) / screenHeight);
}

void CSprItem::SetPosition(float x, float y)
{
    // The base call comes first because the frame rectangle is worked out from the new position.
    CItem::SetPosition(x, y);
    if (m_frameRectHitArea)
        TakeFrameRect();
}

bool CSprItem::IsInside(float x, float y)
{
    if (!CItem::IsInside(x, y) || !m_sprite)
        return false;
    if (!m_pixelPrecise)
        return true;
    const CCore& core = *CCore::GetInstance();
    SprScale scale;
    // The mouse point has to be in the same pixels as the sprite's position, so it is converted
    // with the width and height that PixelX and PixelY use.
    const bool scaled = DrawnScaled(scale);
    const DWORD width = scaled ? DWORD(DesignWidth) : core.GetScreenWidth();
    const DWORD height = scaled ? DWORD(DesignHeight) : core.GetScreenHeight();
    return m_sprite->Collision(0, RoundedPixels(x, width), RoundedPixels(y, height), PixelX(), PixelY(),
                               DWORD(m_curFrame));
}

float CSprItem::GetWidth()
{
    LONG width = 0;
    LONG height = 0;
    // Follows the current image, so the width can change while the animation runs. After Release
    // it is 0, though the item's stored size is kept.
    return ImageSize(m_curFrame, width, height) ? float(width) / float(m_referenceWidth) : 0.0f;
}

float CSprItem::GetHeight()
{
    LONG width = 0;
    LONG height = 0;
    return ImageSize(m_curFrame, width, height) ? float(height) / float(m_referenceHeight) : 0.0f;
}

void CSprItem::LargestImage(LONG& width, LONG& height) const
{
    for (std::int32_t image = 0; image < m_frameCount; ++image) {
        LONG w = 0;
        LONG h = 0;
        if (!ImageSize(image, w, h))
            continue;
        // Width and height are taken separately and may come from different images: 100 by 20 and
        // 40 by 60 give 100 by 60.
        width = std::max(width, w);
        height = std::max(height, h);
    }
}

float CSprItem::GetMaxWidth()
{
    LONG width = 0;
    LONG height = 0;
    LargestImage(width, height);
    // Without images the division is skipped, as the reference size may still be 0.
    return m_frameCount > 0 ? float(width) / float(m_referenceWidth) : 0.0f;
}

float CSprItem::GetMaxHeight()
{
    LONG width = 0;
    LONG height = 0;
    LargestImage(width, height);
    return m_frameCount > 0 ? float(height) / float(m_referenceHeight) : 0.0f;
}

void CSprItem::OnPaint()
{
    if (!IsVisible() || !m_sprite)
        return;
    SprScale scale;
    if (DrawnScaled(scale))
        m_sprite->DrawScaled(GetTargetSurface(), PixelX(), PixelY(), DWORD(m_curFrame), scale);
    else
        m_sprite->Draw(GetTargetSurface(), PixelX(), PixelY(), DWORD(m_curFrame), false, 0.0f);
}

void CSprItem::SetTransparence(LONG level)
{
    // The level is set on the shared sprite, so clones showing it change as well.
    if (m_sprite)
        m_sprite->SetTransparency(level);
}

void CSprItem::UseExportCoordinate(bool use)
{
    if (!m_sprite || !m_sprite->GetHandle()) {
        DebugLog("Erreur( CSprItem \\ UseExportCoordinate ) : Erreur pointeur sprite invalide !");
        return;
    }
    // Passing true only records the choice: offsets already set to 0 return when the file is next
    // loaded.
    m_exportCoordinates = use;
    if (!use)
        DropExportOffsets();
}

void CSprItem::DropExportOffsets()
{
    // Needs a loaded sprite, which both callers make sure of. The offsets belong to the sprite, so
    // clones sharing it shift too.
    for (std::int32_t image = 0; image < m_frameCount; ++image)
        Spr_Modoff(m_sprite->GetHandle(), 0, 0, image);
}
