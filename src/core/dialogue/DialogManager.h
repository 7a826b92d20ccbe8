#pragma once

// The multiple-choice dialogues: the speakers, the subjects the player can pick and their
// retorts, the subject and retort being played, and the dialogue's own script. Scripts drive
// it through the core's text commands; what is shown and heard is the main interface's
// business, which the manager calls when it proposes subjects and when a retort starts. The
// core owns the one manager, which the game makes (possibly of a derived class) after
// start-up; main thread only.

#include "core/dialogue/DialogSpeaker.h"
#include "core/dialogue/DialogSubject.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CDialogManager {
public:
    // The script handle while no dialogue script exists.
    static constexpr std::uint32_t NoScript = 0xFFFFFFFFu;
    // What WhoHasToTalk, the last speaker and the text commands answer outside a dialogue.
    static constexpr const char* NoDial = "NoDial";
    using SubjectFilter = std::function<bool(const CDialogSubject&)>;

    CDialogManager();
    virtual ~CDialogManager();
    CDialogManager(const CDialogManager&) = delete;
    CDialogManager& operator=(const CDialogManager&) = delete;

    // Forgets the speakers, then the subjects.
    virtual void Clear();
    // Forgets the subjects and where the dialogue stood; the last speaker becomes "NoDial".
    virtual void ResetSubjects();
    // Appends a subject without retorts, of flags 1 when flag is set; duplicates are allowed.
    virtual void AddSubject(const std::string& name, std::int32_t number, bool flag);
    // A known name gets only the new colour.
    virtual void AddSpeaker(const std::string& name, CColor colour);
    // Appends a retort to the first subject of that name, if any.
    virtual void AddSubjectRetort(const std::string& subject, const std::string& speaker, std::int32_t number);
    // Sets (on non-zero) or clears the mask's bits of the first subject of that name.
    virtual void SetDialogFlag(const std::string& subject, std::int32_t mask, std::int32_t on);
    // 1 when the first subject of that name has a bit of the mask set, else 0.
    virtual std::int32_t GetDialogFlag(const std::string& subject, std::int32_t mask) const;
    // Removes the first subject of that name; when it was current, none is current any more.
    virtual void RemoveSubject(const std::string& name);
    // Makes the first subject of that name current at its first retort and tells the script;
    // true when it has a retort to play. None is current when no subject bears the name.
    virtual bool StartSubject(const std::string& name);
    // StartSubject of the first subject of that number that the filter, when given, accepts;
    // false when none qualifies.
    virtual bool PlaySubjectId(std::int32_t number, const SubjectFilter& filter);
    // With show, no subject is current any more and the main interface shows the subjects;
    // without, nothing. Returns true.
    virtual bool ProposeSubjects(bool show);
    // Ends the running retort when it is the one of that number: the next one waits, or the
    // subject ends. False, changing nothing, otherwise.
    virtual bool EndRetort(std::int32_t number);
    // Leaves the subject and gives the world back to the player. Returns true.
    virtual bool EndSubject();
    // Plays the current retort: the script is told and the main interface shows it. Without
    // a retort left to play it changes nothing. Returns true.
    virtual bool StartRetort();
    // The speaker of the waiting retort, else "Running", "SubjectEnd" or "NoDial"; valid until
    // the manager's next change.
    virtual const char* WhoHasToTalk() const;
    // The speaker of that name while a retort of the current subject waits or runs, else null.
    virtual const CDialogSpeaker* FindSpeaker(const std::string& name) const;
    // Runs the dialogue script's Update with the game time in whole seconds.
    virtual void Update(std::uint32_t seconds);
    // Ends any dialogue (and one the scene started in answer), then makes and initialises the
    // script of file, owned by the current scene. False, with no dialogue script, without a
    // scene or when the script cannot be made.
    virtual bool StartDial(const std::string& file);
    // Leaves the manager without a dialogue, tells the current scene's script "EndOfDial",
    // which may start the next one, and destroys the old script; the subjects and speakers stay.
    virtual void StopDial();

    //-- State, for the game's interface and dialogue manager
    const std::string& GetScriptName() const { return m_scriptName; }
    std::uint32_t GetScriptHandle() const { return m_scriptHandle; }
    const std::vector<CDialogSubjectEntry>& GetSubjects() const { return m_subjects; }
    const std::map<std::string, CDialogSpeaker>& GetSpeakers() const { return m_speakers; }
    // Null when no subject is current.
    const CDialogSubjectEntry* GetCurSubject() const;
    // The current subject's retort to play or playing; null when it has none left.
    const CDialogRetort* GetCurRetort() const;
    bool IsRunning() const { return m_running; }
    bool IsWaiting() const { return m_waiting; }
    bool IsSubjectEnd() const { return m_subjectEnd; }
    const std::string& GetLastSpeaker() const { return m_lastSpeaker; }

private:
    static constexpr std::size_t NoSubject = static_cast<std::size_t>(-1);

    // The position of the first subject of that name, or NoSubject.
    std::size_t FindSubject(const std::string& name) const;
    // Tells the dialogue script, when there is one.
    void Notify(const std::string& name, const char* action, std::int32_t number);

    std::string m_scriptName;
    std::vector<CDialogSubjectEntry> m_subjects;
    std::map<std::string, CDialogSpeaker> m_speakers;
    // Positions, not iterators: subjects and retorts are added while one is current.
    std::size_t m_curSubject = NoSubject;
    std::size_t m_curRetort = 0;
    bool m_running = false;
    bool m_waiting = false;
    bool m_subjectEnd = false;
    std::string m_lastSpeaker = NoDial;
    std::uint32_t m_scriptHandle = NoScript;
};
