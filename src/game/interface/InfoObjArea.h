#pragma once

// The frame that shows an object taken (for a while, fading in and out, with its name above
// the screen) or held in hand (opaque, without a name or a limit). Objects given while one
// shows wait their turn.

#include "core/ui/LayoutArea.h"

#include <cstdint>
#include <deque>

class CItem;
class CSprItem;
class CTxtItem;

class CInfoObjArea : public CLayoutArea {
public:
    static constexpr std::int32_t ShowTime = 2500;
    static constexpr std::int32_t FadeTime = 500;
    static constexpr float FadeStep = 0.062f;
    static constexpr int Opaque = 31;
    static constexpr std::uint32_t CaptionColour = 0x00C0C0C0u;

    // Also makes the two frames and the caption, registered with the core.
    CInfoObjArea(const char* name, float x, float y, float width, float height, std::uint32_t anchor,
                 std::int32_t textId, bool resizable, bool outline);
    // Lets go of the object shown, destroys the frames and the caption through the core.
    ~CInfoObjArea() override;

    // The frame, the caption's band and the object at its fade level.
    void Draw() override;
    // The caption, the fade and the time left; the next object when the time is up.
    void Update(std::uint32_t time) override;

    // Shows the object now, or queues it while another shows; null ends the show and empties
    // the queue.
    void ShowObject(CItem* object, bool held);
    // Ends the object shown and shows the next one queued.
    void ShowNext();

    bool IsIdle() const { return m_idle; }
    bool IsHeld() const { return m_held; }
    bool IsTimed() const { return m_timed; }
    int GetFadeLevel() const { return m_fadeLevel; }
    std::int32_t GetRemaining() const { return m_remaining; }
    std::size_t GetQueueSize() const { return m_queue.size(); }
    CTxtItem* GetCaption() const { return m_caption; }
    CSprItem* GetHoldFrame() const { return m_holdFrame; }
    CSprItem* GetTakeFrame() const { return m_takeFrame; }

private:
    CSprItem* MakeFrame(const char* format, const char* file);
    void UpdateCaption();
    void UpdateFade();
    void DrawCaption();

    std::uint32_t m_lastUpdate = 0;
    std::int32_t m_remaining = 0;
    CTxtItem* m_caption = nullptr;
    int m_fadeLevel = 0;
    bool m_timed = false;
    bool m_idle = true;
    CSprItem* m_holdFrame = nullptr;
    CSprItem* m_takeFrame = nullptr;
    bool m_held = false;
    std::deque<CItem*> m_queue;
};
