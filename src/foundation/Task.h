#pragma once

#include "foundation/Callback.h"

#include <cfloat>
#include <list>

class CTask;

// The main loop: one list of tasks ordered by the time each is next due.
namespace TaskScheduler {

// Runs passes back to back, without sleeping, until the list is empty. Runs once per
// process: a second call, or one made from inside a pass, returns at once.
void Run();
// One pass: reads the clock once and runs every task that has become due.
void Update();
// The time of the current or last pass, in seconds since Run began; 0 before the first.
double GetTime();

// Where passes read the time; by default the global clock. Returns the previous source.
using TimeSource = double (*)();
TimeSource SetTimeSource(TimeSource source);

// The list lives from the first acquisition to the last release (see TaskListUser).
void AcquireTaskList();
void ReleaseTaskList();
// Every file that includes this header holds the list from its static initialisation to
// its exit, so that global tasks can stop themselves when they are destroyed.
struct TaskListUser {
    TaskListUser() { AcquireTaskList(); }
    ~TaskListUser() { ReleaseTaskList(); }
    TaskListUser(const TaskListUser&) = delete;
    TaskListUser& operator=(const TaskListUser&) = delete;
};
static TaskListUser s_taskListUser;

} // namespace TaskScheduler

// One scheduled piece of work. Its callbacks receive the task itself; their results are
// ignored. The list does not own tasks: destroying a task takes it out of the list.
class CTask {
public:
    // The duration of a task that never ends.
    static constexpr double Endless = DBL_MAX;

    CTask() = default;
    // A copy gets clones of the callbacks and the started flag, and is queued when the
    // source is.
    CTask(const CTask& other);
    CTask& operator=(const CTask& other);
    ~CTask();

    // Queues the task to become due delay seconds after the scheduler time.
    void Start(double delay = 0);
    // Takes the task out of the list; a task that is not queued is left alone.
    void Stop();
    // Moves the due and end times by seconds (an endless task stays endless).
    void Shift(double seconds);
    // Puts the task at its place in the list, or moves it back to it when queued already.
    void Insert();

    void SetStartCallback(const CCallback& callback) { m_onStart = callback.Clone(); }
    void SetTickCallback(const CCallback& callback) { m_onTick = callback.Clone(); }
    void SetEndCallback(const CCallback& callback) { m_onEnd = callback.Clone(); }

    void SetDuration(double seconds) { m_duration = seconds; }
    void SetPeriod(double seconds) { m_period = seconds; }
    void SetPriority(int priority) { m_priority = priority; }
    double GetDuration() const { return m_duration; }
    double GetPeriod() const { return m_period; }
    int GetPriority() const { return m_priority; }

    double GetEndTime() const { return m_endTime; }
    double GetDueTime() const { return m_dueTime; }
    double GetLastRunTime() const { return m_lastRunTime; }
    bool IsQueued() const { return m_queued; }
    bool IsStarted() const { return m_started; }

private:
    friend void TaskScheduler::Update();

    void CopyFrom(const CTask& other);
    void RunPass(double now);

    double m_endTime = DBL_MAX;
    double m_dueTime = 0;
    double m_lastRunTime = 0;
    double m_duration = Endless;
    double m_period = 0;
    std::list<CTask*>::iterator m_position{};
    CCallback::Slot m_onStart;
    CCallback::Slot m_onTick;
    CCallback::Slot m_onEnd;
    bool m_queued = false;
    bool m_started = false;
    int m_priority = 0;
};
