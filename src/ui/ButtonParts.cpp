/*
 * Passes each request of a button on to whichever of its sprite and text exists, so the button can
 * call these methods without testing for a missing part. Paint draws the text last, over the
 * sprite.
 */
#include "ui/ButtonParts.h"

bool CButtonParts::ShowImage(std::int32_t image)
{
    // With three images, 0 to 2 can be shown; 3 returns false and leaves the current image.
    if (!sprite || sprite->GetFrameCount() <= image)
        return false;
    sprite->SetCurFrame(image);
    return true;
}

void CButtonParts::SetTextColour(std::uint32_t colour)
{
    if (text)
        text->SetColour(colour);
}

bool CButtonParts::Hit(float x, float y)
{
    return (sprite && sprite->IsInside(x, y)) || (text && text->IsInside(x, y));
}

void CButtonParts::Paint()
{
    if (sprite)
        sprite->OnPaint();
    if (text)
        text->OnPaint();
}

void CButtonParts::Move(float dx, float dy, bool moveSprite)
{
    if (sprite && moveSprite)
        sprite->SetPosition(sprite->GetX() + dx, sprite->GetY() + dy);
    if (text)
        text->SetPosition(text->GetX() + dx, text->GetY() + dy);
}

void CButtonParts::Reset()
{
    if (sprite)
        sprite->Reset();
    if (text)
        text->Reset();
    sprite.reset();
    text.reset();
}

void CButtonParts::Release()
{
    if (sprite)
        sprite->Release();
    if (text)
        text->Release();
}

void CButtonParts::Refresh()
{
    if (sprite)
        sprite->Refresh();
    if (text)
        text->Refresh();
}
