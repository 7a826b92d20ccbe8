// Position notifications: a sorted list of positions per buffer, compared with the play cursor
// every notify period by a multimedia timer, a polling thread or the caller.

#include "platform/win32/Sync.h"
#include "platform/winmm/MultimediaTimers.h"
#include "sound/DirectSoundCalls.h"
#include "sound/SoundLibrary.h"

#include <algorithm>
#include <new>
#include <thread>

namespace {

// Leaves the notification lock on every road out of a check.
class NotifyHold {
public:
    // Entering again on the thread that already holds the lock succeeds, since a critical section
    // is recursive. A callback run inside a check can therefore stop notifications without
    // blocking itself.
    explicit NotifyHold(CRITICAL_SECTION* lock) : m_lock(lock) { EnterCriticalSection(m_lock); }
    ~NotifyHold() { LeaveCriticalSection(m_lock); }
    NotifyHold(const NotifyHold&) = delete;
    NotifyHold& operator=(const NotifyHold&) = delete;

private:
    CRITICAL_SECTION* m_lock;
};

} // namespace

// Replaces whatever notifications the buffer had. The caller's array is sorted in place, then
// copied, so the record keeps no pointer to it. Old notifications end before the copy is made, so
// a later failure leaves the buffer with none.
bool CSoundLibrary::SetNotifications(CSoundBufferRecord* record, int count, NotificationEntry* entries)
{
    ClearError();
    if (!record || record->tag != CSoundBufferRecord::Tag)
        return Fail(ErrorBadArgument, 1);
    if (!entries)
        return Fail(ErrorBadArgument, 3);
    if (count < 1)
        return Fail(ErrorBadArgument, 2);
    if (HasNotifications(*record))
        EndNotifications(*record);

    std::stable_sort(entries, entries + count,
                     [](const NotificationEntry& a, const NotificationEntry& b) { return a.position < b.position; });
    std::unique_ptr<NotificationEntry[]> copy(new (std::nothrow) NotificationEntry[static_cast<std::size_t>(count)]);
    if (!copy)
        return Fail(ErrorFatal, 0);
    for (int i = 0; i < count; ++i) {
        NotificationEntry& entry = copy[static_cast<std::size_t>(i)];
        entry = entries[i];
        // The position as the caller gave it, before any conversion; it is what the callback
        // receives.
        entry.savedPosition = entry.position;
        if (entry.position <= 0 || !(entry.flags & NotificationEntry::Percent))
            continue;
        if (!record->sound || !record->sound->format)
            return Fail(-1450, 0);
        // With 176400 buffer bytes, 4-byte frames and position 50, this gives 88200, and the next
        // line makes it 88196, one frame earlier. The product is 64-bit because a buffer above
        // about 21 MB times 100 would not fit a LONG.
        LONGLONG bytes = LONGLONG{record->sound->desc.dwBufferBytes} * entry.position / 100;
        entry.position = static_cast<LONG>(bytes - record->sound->format->nBlockAlign);
        entry.flags &= ~NotificationEntry::Bytes;
    }

    // Auto-reset: a wait that finds it signalled also clears it.
    HANDLE stopEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!stopEvent)
        return Fail(-1340, 0);
    {
        // Filled in under the lock, so that a check on another thread sees the whole list or none
        // of it.
        NotifyHold hold(m_notifyLock.get());
        record->entries = std::move(copy);
        record->count = static_cast<std::size_t>(count);
        record->nextIndex = 0;
        record->active = true;
        record->manager = this;
        record->stopEvent = stopEvent;
    }
    if (m_flags & NotifyWithoutThread) {
        if (m_flags & NotifyByTimer)
            record->timerId =
                timeSetEvent(m_notifyPeriod, 0, &TimerProcedure, reinterpret_cast<DWORD_PTR>(record), TIME_PERIODIC);
        return true;
    }
    // Manual-reset, so the signal stays for a waiter that comes after the thread has ended. The
    // handle from _beginthread cannot serve for that, because the runtime closes it when the
    // thread ends.
    record->threadEnded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::uintptr_t thread = record->threadEnded ? _beginthread(&PollingProcedure, 0, record) : ~std::uintptr_t{0};
    if (thread == ~std::uintptr_t{0}) {
        if (record->threadEnded)
            CloseHandle(record->threadEnded);
        record->threadEnded = nullptr;
        NotifyHold hold(m_notifyLock.get());
        StopInPlace(*record);
        return Fail(-1340, 0);
    }
    return true;
}

void CSoundLibrary::TimerProcedure(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    auto* record = reinterpret_cast<CSoundBufferRecord*>(user);
    record->manager->CheckNotifications(record);
}

void CSoundLibrary::PollingProcedure(void* user)
{
    auto* record = static_cast<CSoundBufferRecord*>(user);
    CSoundLibrary* manager = record->manager;
    // Copied before the loop, because EndNotifications clears the record's field and the record
    // itself may not outlive the last check.
    HANDLE ended = record->threadEnded;
    for (;;) {
        {
            // The index is compared first: after StopInPlace index and count are both 0, so the
            // loop ends without touching the closed stop event. The lock is left before the check
            // and the sleep.
            NotifyHold hold(manager->m_notifyLock.get());
            if (record->nextIndex == record->count || WaitForSingleObject(record->stopEvent, 0) == WAIT_OBJECT_0)
                break;
        }
        manager->CheckNotifications(record);
        Sleep(manager->m_notifyPeriod);
    }
    // The record may be gone once the event is set.
    SetEvent(ended);
}

// Meant for use within a callback: the index moves on only after the callback returns, so it still
// names the entry being fired.
void* CSoundLibrary::FiringEntryUser(const CSoundBufferRecord* record)
{
    if (!record || !record->entries || record->nextIndex >= record->count)
        return nullptr;
    return record->entries[record->nextIndex].user;
}

// Compares the play cursor with the one entry that is due and fires at most that entry; entries
// passed together fire over successive checks. A failed position read changes nothing, so the next
// check tries again.
void CSoundLibrary::CheckNotifications(CSoundBufferRecord* record)
{
    if (!record || !m_notifyLock)
        return;
    NotifyHold hold(m_notifyLock.get());
    // A stop may have ended the checks while this one waited for the lock.
    if (record->tag != CSoundBufferRecord::Tag || !record->active || !record->buffer || record->count == 0)
        return;
    DWORD play = 0;
    if (FAILED(DirectSoundCalls::GetCurrentPosition(record->buffer, &play, nullptr)))
        return;
    std::size_t next = record->nextIndex;
    LONG current = record->entries[next].position;
    LONG previous = record->entries[next == 0 ? record->count - 1 : next - 1].position;
    LONG span = current - previous;
    LONG distance = current - static_cast<LONG>(play);
    // Due once the cursor is strictly past the entry, or has wrapped. With entries at 1000 and
    // 5000 and the second due, the span is 4000: cursor 3000 leaves 2000 and waits, 5200 gives
    // -200 and fires, 200 leaves 4800, more than the span, so it wrapped and fires.
    if (!(distance < 0 || (distance > span && span > 0)))
        return;

    // Saved and restored because a callback may start another check on this thread.
    // EndNotifications compares its record with m_checking to learn that it was called from that
    // record's own callback.
    CSoundBufferRecord* outer = m_checking;
    bool outerReleased = m_checkedReleased;
    m_checking = record;
    m_checkedReleased = false;
    const NotificationEntry& entry = record->entries[next];
    entry.callback(this, record, entry.savedPosition);
    bool released = m_checkedReleased;
    m_checking = outer;
    m_checkedReleased = outerReleased;
    // The callback may have released its own buffer or ended its checks.
    if (released || !record->active)
        return;
    if (++record->nextIndex < record->count)
        return;
    bool looped = (record->flags & CSoundBufferRecord::Looped) != 0;
    // If this wait consumes the stop signal, the index stays at the count, which ends the polling
    // loop just as well.
    if (looped && WaitForSingleObject(record->stopEvent, 0) != WAIT_OBJECT_0) {
        record->nextIndex = 0;
        return;
    }
    // With a polling thread the record stays active and its events stay open here; the loop sees
    // the index at the count, and EndNotifications tidies up later.
    if (m_flags & NotifyWithoutThread)
        StopInPlace(*record);
}

// Call with the notification lock held. Exchanging the timer id for 0 lets a single caller kill
// the timer. It also stops the buffer.
void CSoundLibrary::StopInPlace(CSoundBufferRecord& record)
{
    if (UINT id = record.timerId.exchange(0))
        timeKillEvent(id);
    if (record.stopEvent) {
        CloseHandle(record.stopEvent);
        record.stopEvent = nullptr;
    }
    if (record.buffer)
        DirectSoundCalls::Stop(record.buffer);
    record.count = 0;
    record.nextIndex = 0;
    record.entries.reset();
    record.active = false;
    record.flags &= ~CSoundBufferRecord::Notifications;
}

void CSoundLibrary::EndNotifications(CSoundBufferRecord& record)
{
    if (!m_notifyLock)
        return;
    bool fromOwnCheck = false;
    {
        NotifyHold hold(m_notifyLock.get());
        // A check holds the lock throughout its callback, so past the lock this can match only
        // when the present thread is inside that callback.
        fromOwnCheck = m_checking == &record;
        if (fromOwnCheck)
            m_checkedReleased = true;
    }
    // Killed before the lock is taken: the kill waits for a callback that may be waiting
    // for the lock, except on the timer's own thread, where it returns at once.
    if (UINT id = record.timerId.exchange(0))
        timeKillEvent(id);
    if (record.threadEnded) {
        {
            NotifyHold hold(m_notifyLock.get());
            if (record.stopEvent)
                SetEvent(record.stopEvent);
        }
        // A polling thread never waits for its own end: it sees the stop event next and sets
        // its event, which then stays open.
        if (!fromOwnCheck) {
            // Waits without this function's hold on the lock: the polling thread needs the lock to
            // see the stop, and would otherwise never reach its end.
            WaitForSingleObject(record.threadEnded, INFINITE);
            CloseHandle(record.threadEnded);
        }
        record.threadEnded = nullptr;
    }
    NotifyHold hold(m_notifyLock.get());
    if (record.stopEvent)
        SetEvent(record.stopEvent);
    if (record.active || record.stopEvent)
        StopInPlace(record);
}

bool CSoundLibrary::HasNotifications(const CSoundBufferRecord& record) const
{
    // Only the main thread starts checks: what reads false here stays false.
    if (!m_notifyLock)
        return false;
    NotifyHold hold(m_notifyLock.get());
    return record.active || record.stopEvent || record.timerId || record.threadEnded;
}

bool CSoundLibrary::StopNotifications(CSoundBufferRecord* record)
{
    ClearError();
    if (!record || record->tag != CSoundBufferRecord::Tag)
        return Fail(ErrorBadArgument, 1);
    EndNotifications(*record);
    return true;
}

bool CSoundLibrary::PollNotifications()
{
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    DWORD now = m_clock();
    if (!m_polled) {
        m_polled = true;
        m_lastPoll = now;
        return true;
    }
    // Unsigned subtraction survives the clock's wrap: from 0xFFFFFFFB to 5 is 10. With a period of
    // 20, a difference of 20 still waits and 21 checks.
    if (now - m_lastPoll <= m_notifyPeriod)
        return true;
    m_lastPoll = now;
    // Walked by index with the size read again each turn, because the callbacks run inside this
    // loop.
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        CSoundBufferRecord* record = m_buffers[i].get();
        if (record && (record->flags & CSoundBufferRecord::Notifications))
            CheckNotifications(record);
    }
    // The checks just ran on this thread: what they ended goes now.
    FreeEndedOneShots();
    return true;
}
