/*
 * Plays a dialogue as subjects made of retorts and keeps a script and the main interface informed.
 * StartSubject selects a subject and marks its first retort as waiting, StartRetort makes it run,
 * and EndRetort moves to the next one or marks the end of the subject, which EndSubject then
 * clears. WhoHasToTalk turns these flags into a text that tells the caller which step is due. The
 * current subject and retort are positions in vectors, so code that changes the vectors must keep
 * them in step. StartDial and StopDial create and destroy the script behind it all.
 */
#include "core/dialogue/DialogManager.h"

#include "core/Core.h"
#include "core/ui/Interface.h"
#include "core/world/Scene.h"

#include <utility>

namespace {

// WhoHasToTalk returns these in the same way as speaker names, so a caller can tell them from a
// speaker only by the text.
constexpr const char* Running = "Running";
constexpr const char* SubjectEnd = "SubjectEnd";

} // namespace

// The qualified call names this class's own Clear; during construction and destruction an override
// in a derived class would not run in any case.
CDialogManager::CDialogManager() { CDialogManager::Clear(); }

CDialogManager::~CDialogManager() { CDialogManager::Clear(); }

// ---------------------------------------------------------------------------------------
// Declarations
// ---------------------------------------------------------------------------------------

void CDialogManager::Clear()
{
    m_speakers.clear();
    ResetSubjects();
}

// Drops the subjects and all progress through them, but keeps the speakers and the script. The
// positions are reset with the vector, since GetCurSubject indexes it without a range check.
void CDialogManager::ResetSubjects()
{
    m_subjects.clear();
    m_curSubject = NoSubject;
    m_curRetort = 0;
    m_running = false;
    m_waiting = false;
    m_subjectEnd = false;
    m_lastSpeaker = NoDial;
}

void CDialogManager::AddSubject(const std::string& name, std::int32_t number, bool flag)
{
    // The flag becomes bit 0 of the subject's flags; SetDialogFlag can change that bit and the
    // others later.
    m_subjects.push_back({name, CDialogSubject(flag ? 1u : 0u, number)});
}

void CDialogManager::AddSpeaker(const std::string& name, CColor colour)
{
    // The first name is the key, the second goes to the speaker's constructor. A known speaker
    // only takes the new colour.
    const auto [speaker, inserted] = m_speakers.try_emplace(name, name, colour);
    if (!inserted)
        speaker->second.colour = colour;
}

void CDialogManager::AddSubjectRetort(const std::string& subject, const std::string& speaker, std::int32_t number)
{
    const std::size_t found = FindSubject(subject);
    // Retorts are played in the order they are added, and an unknown subject is ignored. Growing
    // the vector may move its elements, so a pointer from GetCurRetort must not be kept across
    // this call.
    if (found != NoSubject)
        m_subjects[found].subject.retorts.emplace_back(speaker, number);
}

void CDialogManager::SetDialogFlag(const std::string& subject, std::int32_t mask, std::int32_t on)
{
    const std::size_t found = FindSubject(subject);
    if (found == NoSubject)
        return;
    std::uint32_t& flags = m_subjects[found].subject.flags;
    const auto bits = static_cast<std::uint32_t>(mask);
    // Only the bits of mask change. With flags 5 and mask 2, switching on gives 7; with mask 4,
    // switching off gives 1.
    flags = on != 0 ? flags | bits : flags & ~bits;
}

std::int32_t CDialogManager::GetDialogFlag(const std::string& subject, std::int32_t mask) const
{
    const std::size_t found = FindSubject(subject);
    if (found == NoSubject)
        return 0;
    // One common bit is enough: flags 1 with mask 3 gives 1. An unknown subject answers 0, like a
    // cleared flag.
    return (m_subjects[found].subject.flags & static_cast<std::uint32_t>(mask)) != 0 ? 1 : 0;
}

void CDialogManager::RemoveSubject(const std::string& name)
{
    const std::size_t found = FindSubject(name);
    if (found == NoSubject)
        return;
    m_subjects.erase(m_subjects.begin() + static_cast<std::ptrdiff_t>(found));
    if (m_curSubject == NoSubject || m_curSubject < found)
        return;
    // Erasing moves later subjects down by one. With position 3 current, removing position 1 makes
    // it 2, so the same subject stays current; removing position 3 itself leaves none.
    m_curSubject = m_curSubject == found ? NoSubject : m_curSubject - 1;
}

// ---------------------------------------------------------------------------------------
// Playing
// ---------------------------------------------------------------------------------------

bool CDialogManager::StartSubject(const std::string& name)
{
    // Cleared before the search, so an unknown name also ends the previous selection.
    m_curSubject = NoSubject;
    const std::size_t found = FindSubject(name);
    if (found == NoSubject)
        return false;
    m_curSubject = found;
    m_curRetort = 0;
    // A subject without retorts has nothing to wait for and goes straight to its end; the call
    // then returns false although the subject is current.
    m_waiting = !m_subjects[found].subject.retorts.empty();
    m_subjectEnd = !m_waiting;
    // The script may change the subjects while it is told.
    const bool waiting = m_waiting;
    Notify(m_subjects[found].name, "StartSubject", 0);
    return waiting;
}

bool CDialogManager::PlaySubjectId(std::int32_t number, const SubjectFilter& filter)
{
    // The first entry with this number that passes the filter is started; an empty filter accepts
    // any. The loop returns right after StartSubject, so it does not continue over a vector the
    // script may have changed.
    for (const CDialogSubjectEntry& entry : m_subjects) {
        if (entry.subject.number != number || (filter && !filter(entry.subject)))
            continue;
        // StartSubject may drop the entry while it runs.
        const std::string name = entry.name;
        return StartSubject(name);
    }
    return false;
}

bool CDialogManager::ProposeSubjects(bool show)
{
    if (!show)
        return true;
    m_curSubject = NoSubject;
    if (CInterface* main = CCore::GetInstance()->GetMainInterface())
        main->ShowSubjects();
    return true;
}

bool CDialogManager::StartRetort()
{
    const CDialogRetort* retort = GetCurRetort();
    // Nothing is left to play: no subject is current, or its retorts have all been played.
    if (!retort)
        return true;
    // The state is changed before the script is told, so calls it makes back into the manager see
    // the retort as running. The retort pointer is not used after Notify, because the script may
    // change the subjects.
    m_waiting = false;
    m_running = true;
    Notify(m_subjects[m_curSubject].name, "StartRetort", retort->number);
    if (CInterface* main = CCore::GetInstance()->GetMainInterface())
        main->ShowRetort();
    return true;
}

bool CDialogManager::EndRetort(std::int32_t number)
{
    const CDialogRetort* retort = GetCurRetort();
    // Only the running retort can be ended, and only by its own number, so a repeated or late end
    // changes nothing and returns false.
    if (!m_running || !retort || retort->number != number)
        return false;
    m_lastSpeaker = retort->speaker;
    m_running = false;
    ++m_curRetort;
    // With two retorts, ending the first gives position 1, below 2, so the second waits. Ending
    // the second gives position 2: GetCurRetort then finds nothing and the subject is at its end.
    if (m_curRetort < m_subjects[m_curSubject].subject.retorts.size())
        m_waiting = true;
    else
        m_subjectEnd = true;
    Notify(m_subjects[m_curSubject].name, "EndRetort", number);
    return true;
}

bool CDialogManager::EndSubject()
{
    m_curSubject = NoSubject;
    // After the last EndRetort nothing is waiting or running, so clearing this flag makes
    // WhoHasToTalk answer NoDial.
    m_subjectEnd = false;
    m_lastSpeaker = NoDial;
    if (CInterface* main = CCore::GetInstance()->GetMainInterface())
        main->EnableWorldItems();
    return true;
}

const char* CDialogManager::WhoHasToTalk() const
{
    // The flags are tested in a fixed order: waiting, running, end. The returned name belongs to
    // the retort and lasts only as long as that retort is unchanged.
    if (m_waiting) {
        // A waiting flag that outlived its subject (removed, or left by ProposeSubjects) names
        // nobody.
        const CDialogRetort* retort = GetCurRetort();
        return retort ? retort->speaker.c_str() : "";
    }
    if (m_running)
        return Running;
    if (m_subjectEnd)
        return SubjectEnd;
    return NoDial;
}

const CDialogSpeaker* CDialogManager::FindSpeaker(const std::string& name) const
{
    // Speakers are given out only while a retort of a current subject waits or runs; otherwise
    // even a declared name gives null.
    if ((!m_waiting && !m_running) || m_curSubject == NoSubject)
        return nullptr;
    const auto found = m_speakers.find(name);
    return found == m_speakers.end() ? nullptr : &found->second;
}

const CDialogSubjectEntry* CDialogManager::GetCurSubject() const
{
    return m_curSubject == NoSubject ? nullptr : &m_subjects[m_curSubject];
}

const CDialogRetort* CDialogManager::GetCurRetort() const
{
    if (m_curSubject == NoSubject)
        return nullptr;
    const std::vector<CDialogRetort>& retorts = m_subjects[m_curSubject].subject.retorts;
    // The position equals the number of retorts once all are played, so null also means that the
    // subject has nothing left.
    return m_curRetort < retorts.size() ? &retorts[m_curRetort] : nullptr;
}

std::size_t CDialogManager::FindSubject(const std::string& name) const
{
    // If several subjects share a name, the first one added is found, and the calls that take a
    // name act on that one.
    for (std::size_t i = 0; i < m_subjects.size(); ++i)
        if (m_subjects[i].name == name)
            return i;
    return NoSubject;
}

// ---------------------------------------------------------------------------------------
// The dialogue script
// ---------------------------------------------------------------------------------------

void CDialogManager::Notify(const std::string& name, const char* action, std::int32_t number)
{
    // Without a dialogue script the subjects can still be played; nobody is told of the steps.
    if (m_scriptHandle == NoScript)
        return;
    // The host hands the texts to Lua before the script runs, so a change of the subjects
    // from inside the script cannot pull the name away.
    CCore::GetInstance()->GetScriptManager().ActionNotifyScript(m_scriptHandle, name.c_str(), action, nullptr,
                                                                static_cast<std::uint32_t>(number));
}

void CDialogManager::Update(std::uint32_t seconds)
{
    if (m_scriptHandle != NoScript)
        CCore::GetInstance()->GetScriptManager().ScriptUpdate(m_scriptHandle, seconds);
}

bool CDialogManager::StartDial(const std::string& file)
{
    // Ends the running dialogue first, which also tells the scene. It happens before the new
    // script is created, so a later failure leaves the manager without a dialogue.
    StopDial();
    CCore& core = *CCore::GetInstance();
    CScriptManager& scripts = core.GetScriptManager();
    // A scene that answered the end by starting a dialogue of its own gives way to this one.
    if (m_scriptHandle != NoScript) {
        scripts.DestroyScript(std::exchange(m_scriptHandle, NoScript));
        m_scriptName.clear();
    }
    const std::uint32_t handle = CScriptManager::NewHandle();
    CScene* scene = core.GetCurScenePtr();
    if (!scene)
        return false;
    // The current scene is passed as the script's owner. The name and handle are stored only after
    // this succeeds.
    if (!scripts.CreateScript(static_cast<CScriptObject*>(scene), handle, file.c_str()))
        return false;
    m_scriptName = file;
    // Stored before InitializeScript, because Notify does nothing without a handle: a subject
    // started from Initialize would otherwise not be reported to the script.
    m_scriptHandle = handle;
    scripts.InitializeScript(handle);
    return true;
}

// Ends the script and informs the scene, but keeps the subjects and speakers; Clear removes those.
void CDialogManager::StopDial()
{
    if (m_scriptHandle == NoScript)
        return;
    // The manager is without a dialogue before the scene hears of the end: a scene that starts
    // the next dialogue in answer starts it afresh, and that one is not destroyed here.
    const std::uint32_t handle = std::exchange(m_scriptHandle, NoScript);
    const std::string name = std::exchange(m_scriptName, std::string());
    CCore& core = *CCore::GetInstance();
    CScriptManager& scripts = core.GetScriptManager();
    // Without a current scene there is nobody to tell, and the script is still destroyed.
    if (const CScene* scene = core.GetCurScenePtr())
        scripts.ActionNotifyScript(scene->GetScriptHandle(), name.c_str(), "EndOfDial", nullptr, 0);
    // Uses the local copy, as m_scriptHandle may by now belong to a dialogue the scene has just
    // started.
    scripts.DestroyScript(handle);
}
