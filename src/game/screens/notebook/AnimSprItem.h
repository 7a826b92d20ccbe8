#pragma once

// A sprite widget whose one file holds several animations, each a named range of its images
// played forwards or backwards, once or in a loop. At its end an animation can tell its target
// once and hand over to another animation of the same item, so a chain of stills and ranges
// runs without code. The end is tested when the item is drawn, after the frame's time step.
// The notebook's fountain builds its machine of these.

#include "ui/widgets/SprItem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CAnimSprItem : public CSprItem {
public:
    // One named animation: the images first to last, both included.
    struct Animation {
        std::string name;
        std::int32_t first = 0;
        std::int32_t last = 0;
        bool loop = false;
        bool notify = false;
        // Played at the end; "" for none.
        std::string next;
        // Played from last down to first.
        bool reverse = false;
    };

    // Who hears the ends of the animations: the notebook's interface.
    class NotifyTarget {
    public:
        virtual ~NotifyTarget() = default;
        // The animation name of item has reached its end; value is always 0.
        virtual void OnAnimationNotify(CItem* item, const std::string& name, std::int32_t value) = 0;
    };

    // Plays the still "default" on image 0. The sprite is attached afterwards by Create; its
    // period is given by the first animation that moves.
    CAnimSprItem();
    ~CAnimSprItem() override;

    // The end of the current animation (its notification and its hand-over), then the image.
    void OnPaint() override;
    // The widget's own time step: the image moves by the backward flag.
    void UpdateTime(std::int32_t now) override;

    // Adds an animation from image from to image to, played backwards when from is above to.
    // Names need not be unique. The first animation becomes current again, whatever was
    // playing; the image and the timing stay, so callers add every animation before playing.
    void AddAnimation(const std::string& name, std::int32_t from, std::int32_t to, bool loop, const std::string& next,
                      bool notify);
    // Starts the first animation of that name (compared exactly) on its start image; an
    // unknown name is logged and the running animation goes on. An animation of several
    // images without a period gets 100 ms an image.
    void PlayAnimSpr(const std::string& name);
    // Null for none; not owned.
    void SetNotifyTarget(NotifyTarget* target) { m_notifyTarget = target; }

    const std::vector<Animation>& GetAnimations() const { return m_animations; }
    // The animation playing or played last.
    const Animation& GetCurrentAnimation() const { return m_animations[m_current]; }

private:
    static constexpr std::int32_t DefaultPeriod = 100;

    // The image shown, when the sprite holds it.
    void ShowImage(std::int32_t image);
    // True when the current animation stands on its end image, or past it; an animation that
    // runs past the sprite's images ends on the sprite's last.
    bool IsAtEnd(const Animation& animation) const;
    // The end image, or the start again for a loop.
    void EndAnimation(const Animation& animation);

    std::vector<Animation> m_animations;
    // An index, so that it stays valid while animations are added.
    std::size_t m_current = 0;
    NotifyTarget* m_notifyTarget = nullptr;
    bool m_notified = false;
};
