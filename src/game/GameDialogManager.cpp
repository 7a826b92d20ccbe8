/*
 * Keeps a record of the dialogue texts already met in the current game state's told map and passes
 * dialogue events to the scene's script. Marking and asking both build their key with ToldKey, so
 * a question or retort name is found again while sDialName has the same value. The engine's base
 * class does the dialogue work itself; the overrides add the marks and notices around it.
 * WriteTold and ReadTold carry the map through a saved game as bare keys.
 */
#include "game/GameDialogManager.h"

#include "core/Core.h"
#include "core/save/SaveStream.h"
#include "core/world/Scene.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"

namespace {

constexpr std::uint32_t HiddenSubject = 2;
// A told key's length field.
constexpr std::size_t KeyRecordSize = 4;

} // namespace

// The key for "Q_Hello" is "Bar_Q_Hello" while sDialName is "Bar", and plain "Q_Hello" while it is
// empty. Texts made of digits, such as the "12" EndRetort stores, are shared by all dialogues.
std::string CGameDialogManager::ToldKey(const std::string& text)
{
    const std::size_t start = text.find_first_not_of("0123456789");
    if (start == std::string::npos)
        return text;
    if (text.rfind("Q_", 0) != 0 && text.rfind("R_", 0) != 0)
        return text;
    std::string dialogue;
    ScriptGetGlobalString("sDialName", dialogue);
    return dialogue.empty() ? text : dialogue + "_" + text;
}

void CGameDialogManager::SetRetortTold(const std::string& key) { CGameState::Current().told[ToldKey(key)] = true; }

bool CGameDialogManager::HasRetortBeenTold(const std::string& key) const
{
    // Asks without inserting: an entry added by a lookup would be saved as a key and come back as
    // told.
    return CGameState::Current().told.contains(ToldKey(key));
}

void CGameDialogManager::NotifyScene(const char* action, std::uint32_t number)
{
    CCore& core = *CCore::GetInstance();
    const CScene* scene = core.GetCurScenePtr();
    if (!scene)
        return;
    // Without a current subject the script still hears the action, with an empty name.
    const CDialogSubjectEntry* subject = GetCurSubject();
    // The name is copied: the script may change the subjects while it hears of them.
    const std::string name = subject ? subject->name : "";
    core.GetScriptManager().ActionNotifyScript(scene->GetScriptHandle(), name.c_str(), action, nullptr, number);
}

bool CGameDialogManager::StartSubject(const std::string& name)
{
    // Marked first, so the script notified below already finds the subject told.
    SetRetortTold(name);
    CDialogManager::StartSubject(name);
    NotifyScene("StartSubject", 0);
    return true;
}

bool CGameDialogManager::ProposeSubjects(bool show)
{
    if (show)
        CDialogManager::ProposeSubjects(true);
    return true;
}

bool CGameDialogManager::EndRetort(std::int32_t number)
{
    // A retort the engine does not end stays unmarked, and the script hears nothing.
    if (!CDialogManager::EndRetort(number))
        return false;
    SetRetortTold(std::to_string(number));
    NotifyScene("EndRetort", static_cast<std::uint32_t>(number));
    return true;
}

bool CGameDialogManager::EndSubject() { return CDialogManager::EndSubject(); }

bool CGameDialogManager::StartRetort()
{
    CDialogManager::StartRetort();
    CCore::GetInstance()->ShowCursor(false);
    return true;
}

bool CGameDialogManager::PlaySubjectId2(std::int32_t number)
{
    PlaySubjectId(number, [](const CDialogSubject& subject) { return (subject.flags & HiddenSubject) == 0; });
    return true;
}

bool CGameDialogManager::WriteTold(std::FILE* file, const ToldMap& told)
{
    if (!SaveStream::WriteU32(file, static_cast<std::uint32_t>(told.size())))
        return false;
    for (const auto& entry : told)
        if (!SaveStream::WriteShortText(file, entry.first))
            return false;
    return true;
}

bool CGameDialogManager::ReadTold(std::FILE* file, ToldMap& told)
{
    told.clear();
    std::uint32_t count = 0;
    // The count is checked before the loop, so a damaged one is refused before any key is read.
    if (!SaveStream::ReadU32(file, count) || !SaveStream::CountFits(file, count, KeyRecordSize))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string key;
        if (!SaveStream::ReadShortText(file, key))
            return false;
        told[std::move(key)] = true;
    }
    return true;
}
