// The sprite character's animations: playing and stopping them, their queries and settings,
// the frame step with its ends of sequence, and the notifications to the item's script.

#include "items/SpwItem.h"
#include "items/SpwItemFrames.h"

#include "items/TicManagerLink.h"

#include "core/Core.h"
#include "foundation/DebugLog.h"
#include "script/ScriptManager.h"

#include <string>

namespace {

// Frames are compared as unsigned numbers, so a negative frame is past every sequence.
bool IsPast(std::int32_t frame, std::int32_t last, std::int32_t frameCount)
{
    // A last frame of -1 becomes 4294967295, which no frame exceeds, so only the sprite's frame
    // count ends such a sequence. With 20 frames, frame 19 still plays and 20 is past.
    const auto f = static_cast<std::uint32_t>(frame);
    return f > static_cast<std::uint32_t>(last) || f >= static_cast<std::uint32_t>(frameCount);
}

} // namespace

//-- Playing and stopping

bool CSpwItem::PlayAnim(const std::string& name, std::int32_t frame, bool resetLoops)
{
    return Play(name, frame, resetLoops, true);
}

bool CSpwItem::PlayAnimNoTimeReset(const std::string& name, std::int32_t frame, bool resetLoops)
{
    return Play(name, frame, resetLoops, false);
}

// Makes the named record current and picks the sequence to run: start, else loop, else end. The
// countdown goes back to -1 only with resetTime, which is all that separates the two public
// variants.
bool CSpwItem::Play(const std::string& name, std::int32_t frame, bool resetLoops, bool resetTime)
{
    if (!m_anims)
        return false;
    const auto record = m_anims->find(name);
    // The sounds of the animation being left are stopped before the lookup is judged, so an
    // unknown name stops them too and then leaves the item with no animation. Replaying the same
    // record does not stop its sounds here.
    if (m_hasCurrent && record != m_current)
        m_current->second.sounds->StopAll(m_soundBank, 0);
    if (record == m_anims->end()) {
        m_hasCurrent = false;
        return false;
    }
    m_current = record;
    m_hasCurrent = true;
    SetPaused(false);
    // Keeps the automaton in step with animations the scripts play.
    if (m_automatonLoaded)
        m_automatonState.SetState(name);

    SpwAnimRecord& anim = record->second;
    std::int32_t first = 0;
    std::int32_t last = 0;
    if (anim.hasStart) {
        anim.mode = SpwAnimRecord::ModeStart;
        first = anim.startFirst;
        last = anim.startLast;
    } else if (anim.hasLoop) {
        anim.mode = SpwAnimRecord::ModeLoop;
        first = anim.loopFirst;
        last = anim.loopLast;
    } else if (anim.hasEnd) {
        anim.mode = SpwAnimRecord::ModeEnd;
        first = anim.endFirst;
        last = anim.endLast;
    } else {
        // The record stays current although the answer is false, and StepFrame answers false for
        // it as well.
        anim.mode = SpwAnimRecord::ModeNone;
        return false;
    }
    // The frame is an absolute number in the sprite. With a start sequence of 10 to 19, 12 is
    // kept, while 5, 25 or -1 gives 10.
    anim.frame = frame >= 0 && frame >= first && frame <= last ? frame : first;
    if (resetLoops)
        anim.loopCounter = 0;
    UpdatePlace();
    if (anim.sounds->IsRestartedOnPlay())
        anim.sounds->ClearCurrent();
    if (resetTime)
        m_countdown = -1;
    // Makes the next StepFrame stay on the chosen frame; without it the sequence would begin with
    // its second frame.
    m_firstStep = true;
    return true;
}

std::int32_t CSpwItem::StopAnim() { return Stop(true); }

std::int32_t CSpwItem::StopAnimQuiet() { return Stop(false); }

// Ends the current animation and returns its frame counted from the beginning of its sequence, or
// 0 when nothing is playing. With notify set, the script receives each notification the record
// asks for, whatever sequence was running.
std::int32_t CSpwItem::Stop(bool notify)
{
    if (!m_anims || !m_hasCurrent)
        return 0;
    // A copy of the iterator, because a handler called below may change m_current.
    const auto record = m_current;
    const SpwAnimRecord& anim = record->second;
    anim.sounds->StopAll(m_soundBank, 0);
    if (notify) {
        if (anim.notifyStart)
            Notify(record->first, true, false, false);
        if (anim.notifyLoop)
            Notify(record->first, false, true, false);
        if (anim.notifyEnd)
            Notify(record->first, false, false, true);
    }
    // Read while an animation is still current, since GetCurrentAnimFrame answers -1 without one.
    const std::int32_t frame = GetCurrentAnimFrame();
    m_hasCurrent = false;
    m_firstStep = true;
    return frame;
}

//-- Queries and settings

std::int32_t CSpwItem::GetCurrentAnimFrame() const
{
    // The answer is relative to the running sequence: frame 14 of a loop that begins at 10 gives
    // 4. PlayAnim takes absolute frames, so the two must not be mixed.
    if (!m_hasCurrent)
        return -1;
    const SpwAnimRecord& anim = m_current->second;
    switch (anim.mode) {
    case SpwAnimRecord::ModeStart:
        return Difference(anim.frame, anim.startFirst);
    case SpwAnimRecord::ModeLoop:
        return Difference(anim.frame, anim.loopFirst);
    case SpwAnimRecord::ModeEnd:
        return Difference(anim.frame, anim.endFirst);
    default:
        return -1;
    }
}

// Gives an absolute frame, and for a mode other than the three sequences the record's present
// frame, so Creater leaves the frame of an animation without sequences as it is.
std::int32_t CSpwItem::GetAnimFirstFrame(const std::string& name, std::int32_t mode) const
{
    if (!m_anims)
        return 0;
    const auto record = m_anims->find(name);
    if (record == m_anims->end())
        return 0;
    const SpwAnimRecord& anim = record->second;
    switch (mode) {
    case SpwAnimRecord::ModeStart:
        return anim.startFirst;
    case SpwAnimRecord::ModeLoop:
        return anim.loopFirst;
    case SpwAnimRecord::ModeEnd:
        return anim.endFirst;
    default:
        return anim.frame;
    }
}

// Narrows the record to a single sequence, so the next Play can choose only that one. The frame is
// not moved and nothing restarts here. ModeNone clears all three flags and makes the record a
// candidate for FallBack.
std::int32_t CSpwItem::SetAnimMode(const std::string& name, std::int32_t mode)
{
    if (!m_anims)
        return 0;
    const auto record = m_anims->find(name);
    if (record == m_anims->end())
        return 0;
    SpwAnimRecord& anim = record->second;
    const std::int32_t previous = anim.mode;
    anim.mode = mode;
    anim.hasStart = mode == SpwAnimRecord::ModeStart;
    anim.hasLoop = mode == SpwAnimRecord::ModeLoop;
    anim.hasEnd = mode == SpwAnimRecord::ModeEnd;
    if (mode == SpwAnimRecord::ModeNone)
        anim.isDefault = true;
    return previous;
}

bool CSpwItem::SetAnimFrame(const std::string& name, std::int32_t frame)
{
    // The limit is the whole sprite, not a sequence: a frame beyond the running sequence is
    // accepted, and the next step treats it as that sequence's end.
    if (!m_anims || frame < 0 || frame >= m_frameCount)
        return false;
    const auto record = m_anims->find(name);
    if (record == m_anims->end())
        return false;
    record->second.frame = frame;
    return true;
}

void CSpwItem::SetAnimEvent(const std::string& name)
{
    // The event waits here until OnAutomatonStateEnd hands it to the automaton. A breakable state
    // ends at once, with both flags false so that no notification goes out.
    m_animEvent = name;
    if (!m_automatonLoaded)
        return;
    const auto* state = m_automatonState.GetCurrentState();
    if (state && state->second.breakable)
        OnAutomatonStateEnd(false, false);
}

bool CSpwItem::HasDrawableFrame() const
{
    return m_hasCurrent && m_current->second.frame >= 0 && m_current->second.frame < m_frameCount;
}

//-- The frame step

bool CSpwItem::StepFrame(std::uint32_t time)
{
    if (!m_hasCurrent)
        return false;
    const auto record = m_current;
    SpwAnimRecord& anim = record->second;
    if (m_firstStep)
        m_firstStep = false;
    else
        anim.frame = static_cast<std::int32_t>(static_cast<std::uint32_t>(anim.frame) + 1);

    switch (anim.mode) {
    case SpwAnimRecord::ModeStart:
        if (IsPast(anim.frame, anim.startLast, m_frameCount))
            EndStart(record, time);
        break;
    case SpwAnimRecord::ModeLoop:
        if (IsPast(anim.frame, anim.loopLast, m_frameCount))
            EndLoop(record, time);
        break;
    case SpwAnimRecord::ModeEnd:
        if (IsPast(anim.frame, anim.endLast, m_frameCount))
            EndEnd(record, time);
        break;
    default:
        break;
    }
    // Asked of m_current again, because the end of a sequence may have switched the animation or
    // left none.
    return m_hasCurrent && m_current->second.mode != SpwAnimRecord::ModeNone;
}

// Leaves the start sequence for the record's loop, else its end, else whatever follows the whole
// animation: the next automaton state, the return from a tic, the script or the default animation.
// A handler may replace the animation during a notification, so IsStillCurrent is asked before
// going on with this record.
void CSpwItem::EndStart(SpwAnimTable::iterator record, std::uint32_t time)
{
    SpwAnimRecord& anim = record->second;
    NotifyCurrent(&SpwAnimRecord::notifyStart, true, false, false);
    if (!IsStillCurrent(record))
        return;
    // Under an automaton the start leads into the animation's own next sequence, and the
    // state ends only when there is none.
    if (!m_automatonLoaded) {
        // Without an automaton the end notification goes out as soon as the start sequence is
        // over, even if a loop or an end sequence follows.
        NotifyCurrent(&SpwAnimRecord::notifyEnd, false, false, true);
        if (!IsStillCurrent(record))
            return;
    }
    if (anim.hasLoop) {
        anim.loopCounter = 0;
        anim.frame = anim.loopFirst;
        anim.mode = SpwAnimRecord::ModeLoop;
        return;
    }
    if (anim.hasEnd) {
        anim.frame = anim.endFirst;
        anim.mode = SpwAnimRecord::ModeEnd;
        return;
    }
    if (m_automatonLoaded) {
        OnAutomatonStateEnd(false, true);
        return;
    }
    // After a tic has ended, the current animation is the one it returned to, so it is that
    // record's loop flag that NotifyCurrent tests. EndLoop sends no loop notification when a tic
    // starts; this one comes on the return.
    if (EndTic(time)) {
        NotifyCurrent(&SpwAnimRecord::notifyLoop, false, true, false);
        return;
    }
    // A record that notifies hands what follows to the script.
    if (anim.notifyStart || anim.notifyEnd)
        m_hasCurrent = false;
    else
        FallBack();
}

void CSpwItem::EndLoop(SpwAnimTable::iterator record, std::uint32_t time)
{
    SpwAnimRecord& anim = record->second;
    // Only an endless loop offers itself to the tic manager here. When a tic starts, both the
    // notification and the rewind are left out.
    if (anim.loopCount == SpwAnimRecord::EndlessLoop) {
        if (s_ticManager && s_ticManager->TryStartTic(this, time))
            return;
        NotifyCurrent(&SpwAnimRecord::notifyLoop, false, true, false);
        if (IsStillCurrent(record))
            anim.frame = anim.loopFirst;
        return;
    }
    anim.loopCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(anim.loopCounter) + 1);
    // The count is of passes: with loopCount 3 the counter reaches 1 and 2 and the loop rewinds,
    // then reaches 3 and the animation moves on. A count of 0 or 1 gives a single pass.
    if (anim.loopCounter < anim.loopCount) {
        // Rewound before the notification, so that a frame chosen by the handler is not
        // overwritten.
        anim.frame = anim.loopFirst;
        NotifyCurrent(&SpwAnimRecord::notifyLoop, false, true, false);
        return;
    }
    if (m_automatonLoaded) {
        OnAutomatonStateEnd(false, true);
        return;
    }
    if (anim.hasEnd) {
        anim.frame = anim.endFirst;
        anim.mode = SpwAnimRecord::ModeEnd;
        return;
    }
    if (anim.notifyLoop)
        m_hasCurrent = false;
    else
        FallBack();
}

void CSpwItem::EndEnd(SpwAnimTable::iterator record, std::uint32_t time)
{
    if (m_automatonLoaded) {
        OnAutomatonStateEnd(true, true);
        return;
    }
    // If the handler plays something else, neither the tic's end nor the fallback may touch the
    // new animation.
    NotifyCurrent(&SpwAnimRecord::notifyEnd, false, false, true);
    if (!IsStillCurrent(record))
        return;
    if (EndTic(time)) {
        NotifyCurrent(&SpwAnimRecord::notifyLoop, false, true, false);
        return;
    }
    if (record->second.notifyEnd)
        m_hasCurrent = false;
    else
        FallBack();
}

// Moves the automaton on with the pending event and plays the state it reaches. The flags say
// which notifications the caller allows: SetAnimEvent allows none, EndStart and EndLoop only the
// end, EndEnd both.
void CSpwItem::OnAutomatonStateEnd(bool loop, bool end)
{
    m_automatonState.SelectEvent(m_animEvent);
    // An event serves for one step; left in place it would be offered again when the next state
    // ends.
    m_animEvent.clear();
    const bool hadAnim = m_hasCurrent;
    // Dereferenced only when hadAnim is true, as m_current need not point at a record otherwise.
    const auto ending = m_current;
    if (!m_automatonState.Step()) {
        if (hadAnim && end && ending->second.notifyEnd)
            Notify(ending->first, false, false, true);
        m_hasCurrent = false;
        return;
    }
    // The name is copied: a handler of the notification below may move the automaton.
    const std::string next = m_automatonState.GetCurrentName();
    if (hadAnim) {
        const SpwAnimRecord& anim = ending->second;
        if (next == GetName() && loop && anim.notifyLoop)
            Notify(ending->first, false, true, false);
        else if (end && anim.notifyEnd)
            Notify(ending->first, false, false, true);
    }
    // Play also calls SetState with this name if the table has it, which brings the automaton back
    // should the handler have moved it.
    PlayAnim(next, -1, true);
}

void CSpwItem::FallBack()
{
    // The first default in the table's order wins, and it may be the very animation that has just
    // ended.
    for (const auto& [name, anim] : *m_anims) {
        if (anim.isDefault) {
            PlayAnim(name, -1, true);
            return;
        }
    }
    m_hasCurrent = false;
}

bool CSpwItem::EndTic(std::uint32_t time) { return s_ticManager && s_ticManager->EndTic(this, time); }

//-- Notifications

void CSpwItem::NotifyCurrent(bool SpwAnimRecord::*flag, bool start, bool loop, bool end)
{
    if (!m_hasCurrent || !(m_current->second.*flag))
        return;
    Notify(m_current->first, start, loop, end);
}

void CSpwItem::Notify(const std::string& anim, bool start, bool loop, bool end)
{
    // Copied: the handler may play another animation of this item while it runs.
    const std::string name = anim;
    CCore::GetInstance()->GetScriptManager().SpriteAnimNotifyScript(GetScriptItem(), GetName().c_str(), name.c_str(),
                                                                    start, loop, end);
}
