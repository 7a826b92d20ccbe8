#include "game/screens/notebook/AnimSprItem.h"

#include "foundation/DebugLog.h"

#include <algorithm>
#include <utility>

CAnimSprItem::CAnimSprItem()
{
    // An image stepped past the sprite's end would otherwise wrap to its other end and run the
    // animation again from there, when a long frame steps over the range's end.
    SetLooping(false);
    AddAnimation("default", 0, 0, false, "", false);
    PlayAnimSpr("default");
}

CAnimSprItem::~CAnimSprItem() = default;

void CAnimSprItem::AddAnimation(const std::string& name, std::int32_t from, std::int32_t to, bool loop,
                                const std::string& next, bool notify)
{
    m_animations.push_back(Animation{name, std::min(from, to), std::max(from, to), loop, notify, next, from > to});
    m_current = 0;
}

void CAnimSprItem::PlayAnimSpr(const std::string& name)
{
    const auto found = std::find_if(m_animations.begin(), m_animations.end(),
                                    [&](const Animation& animation) { return animation.name == name; });
    if (found == m_animations.end()) {
        DebugLog("Erreur PlayAnimSpr %s : animation inconnu: %s", GetName().c_str(), name.c_str());
        return;
    }
    m_notified = false;
    m_current = std::size_t(found - m_animations.begin());
    const Animation& animation = *found;
    ShowImage(animation.reverse ? animation.last : animation.first);
    SetReverse(animation.reverse);
    // A sprite without images has nothing to step: its animations end at their first draw.
    if (animation.first == animation.last || m_frameCount == 0) {
        m_animating = false;
        return;
    }
    if (GetFramePeriod() <= 0)
        SetFramePeriod(DefaultPeriod);
    if (!m_animating)
        m_frameTime = RestartPeriod;
    m_animating = true;
}

void CAnimSprItem::UpdateTime(std::int32_t now) { CSprItem::UpdateTime(now); }

void CAnimSprItem::OnPaint()
{
    if (IsAtEnd(m_animations[m_current])) {
        EndAnimation(m_animations[m_current]);
        const Animation& ended = m_animations[m_current];
        if (m_notifyTarget && ended.notify && !m_notified) {
            m_notified = true;
            // A copy: the target may add animations to this item, which moves the records.
            const std::string name = ended.name;
            m_notifyTarget->OnAnimationNotify(this, name, 0);
        }
        // The target may have played another animation: its hand-over is the one taken.
        const Animation& current = m_animations[m_current];
        if (!current.next.empty())
            PlayAnimSpr(current.next);
    }
    CSprItem::OnPaint();
}

bool CAnimSprItem::IsAtEnd(const Animation& animation) const
{
    if (animation.reverse)
        return m_curFrame <= animation.first;
    return m_curFrame >= animation.last || m_curFrame >= m_frameCount - 1;
}

void CAnimSprItem::EndAnimation(const Animation& animation)
{
    if (animation.loop) {
        ShowImage(animation.reverse ? animation.last : animation.first);
        return;
    }
    ShowImage(animation.reverse ? animation.first : animation.last);
    m_animating = false;
}

void CAnimSprItem::ShowImage(std::int32_t image)
{
    if (image >= 0 && image < m_frameCount)
        m_curFrame = image;
}
