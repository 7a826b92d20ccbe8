/*
 * Runs timed tasks from one list sorted by due time, then by falling priority. Start and Shift set
 * a task's times and Insert finds its place; Update takes due tasks from the front and RunPass
 * calls their start, tick or end callback and queues them again. All times count from the start of
 * Run, and the clock is read once per pass, so the tasks of a pass share one time.
 */
#include "foundation/Task.h"

#include "foundation/Clock.h"

#include <iterator>

namespace {

// A plain pointer is null before any static constructor runs, so the first TaskListUser in
// whichever file can create the list.
std::list<CTask*>* g_taskList = nullptr;
int g_taskListUsers = 0;

double g_schedulerTime = 0;
CTimer g_runTimer;
bool g_running = false;

double ReadClock() { return g_Clock.GetTime(); }

TaskScheduler::TimeSource g_timeSource = ReadClock;

// Whether a goes before b: strictly earlier, or as early and of strictly higher priority.
bool GoesBefore(const CTask& a, const CTask& b)
{
    if (a.GetDueTime() != b.GetDueTime())
        return a.GetDueTime() < b.GetDueTime();
    return a.GetPriority() > b.GetPriority();
}

std::list<CTask*>::iterator FindPlace(const CTask& task, std::list<CTask*>::iterator from)
{
    // Stops at the first task the new one precedes, so tasks with equal due time and priority keep
    // their order of insertion.
    while (from != g_taskList->end() && !GoesBefore(task, **from))
        ++from;
    return from;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The task list
// ---------------------------------------------------------------------------------------

void TaskScheduler::AcquireTaskList()
{
    if (g_taskListUsers++ == 0)
        g_taskList = new std::list<CTask*>;
}

void TaskScheduler::ReleaseTaskList()
{
    if (--g_taskListUsers == 0) {
        delete g_taskList;
        g_taskList = nullptr;
    }
}

// ---------------------------------------------------------------------------------------
// CTask
// ---------------------------------------------------------------------------------------

CTask::CTask(const CTask& other) { CopyFrom(other); }

CTask& CTask::operator=(const CTask& other)
{
    // On self-assignment Stop would clear the m_queued flag that CopyFrom reads later, and the
    // task would drop out of the list.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CTask::~CTask() { Stop(); }

void CTask::CopyFrom(const CTask& other)
{
    Stop();
    m_endTime = other.m_endTime;
    m_dueTime = other.m_dueTime;
    m_lastRunTime = other.m_lastRunTime;
    m_duration = other.m_duration;
    m_period = other.m_period;
    m_priority = other.m_priority;
    CCallback::Assign(m_onStart, other.m_onStart);
    CCallback::Assign(m_onTick, other.m_onTick);
    CCallback::Assign(m_onEnd, other.m_onEnd);
    m_started = other.m_started;
    // Insert compares due time and priority, so both have to be copied first.
    if (other.m_queued)
        Insert();
}

void CTask::Start(double delay)
{
    m_dueTime = g_schedulerTime + delay;
    m_started = false;
    m_endTime = m_duration == Endless ? Endless : m_dueTime + m_duration;
    Insert();
}

void CTask::Stop()
{
    if (!m_queued)
        return;
    g_taskList->erase(m_position);
    m_queued = false;
    m_started = false;
}

void CTask::Shift(double seconds)
{
    m_dueTime += seconds;
    m_endTime = m_duration == Endless ? Endless : m_endTime + seconds;
    if (m_queued)
        Insert();
}

void CTask::Insert()
{
    auto from = g_taskList->begin();
    if (m_queued) {
        // A queued task only ever moves towards the back.
        auto next = std::next(m_position);
        if (next != g_taskList->end() && m_dueTime < (*next)->m_dueTime)
            return;
        g_taskList->erase(m_position);
        from = next;
    }
    m_position = g_taskList->insert(FindPlace(*this, from), this);
    m_queued = true;
}

void CTask::RunPass(double now)
{
    if (!m_started) {
        // Set before the call, so that a Stop or Start made by the callback can clear it again.
        m_started = true;
        CCallback::Call(m_onStart, this);
        m_lastRunTime = now;
    }
    // The start callback may have stopped the task: then it neither ends nor ticks.
    if (!m_queued)
        return;
    if (now >= m_endTime) {
        // The task leaves the list before the callback, which may therefore Start it again.
        Stop();
        CCallback::Call(m_onEnd, this);
        m_lastRunTime = now;
        return;
    }
    m_dueTime = now;
    CCallback::Call(m_onTick, this);
    if (!m_queued)
        return;
    m_lastRunTime = m_dueTime;
    // The next run counts from now, so missed periods are not made up, and it is capped by the end
    // time: now 10, period 4 and end 12 give 12.
    m_dueTime = now + m_period < m_endTime ? now + m_period : m_endTime;
    Insert();
}

// ---------------------------------------------------------------------------------------
// The scheduler
// ---------------------------------------------------------------------------------------

void TaskScheduler::Update()
{
    double now = g_timeSource() - g_runTimer.start;
    g_schedulerTime = now;
    while (!g_taskList->empty()) {
        // Fetched anew each time, since callbacks may start, stop or move tasks.
        CTask* task = g_taskList->front();
        // Equality has to wait: a task with period 0 is due again at now, and running it would
        // keep this loop going forever.
        if (now <= task->m_dueTime)
            return;
        task->RunPass(now);
    }
}

void TaskScheduler::Run()
{
    if (g_running)
        return;
    g_running = true;
    // Scheduler time starts at 0 here, so delays given before Run count from this moment.
    g_runTimer.start = g_timeSource();
    while (!g_taskList->empty())
        Update();
}

double TaskScheduler::GetTime() { return g_schedulerTime; }

TaskScheduler::TimeSource TaskScheduler::SetTimeSource(TimeSource source)
{
    TimeSource previous = g_timeSource;
    g_timeSource = source ? source : ReadClock;
    return previous;
}
