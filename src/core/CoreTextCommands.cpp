// The core's text commands: the screen clear and the words that drive the dialogue manager,
// which scripts send with their argument text and whose results go back to them as texts.

#include "core/Core.h"

#include "core/ArgumentScanner.h"
#include "core/CoreServices.h"
#include "core/dialogue/DialogManager.h"
#include "display/device/Display.h"
#include "foundation/DebugLog.h"

#include <string>
#include <string_view>

namespace {

// Unknown has no entry in the table below; it is what the search answers for any other text.
enum class Word {
    ClearScreen,
    ResetSubjects,
    AddSubject,
    AddSpeaker,
    AddSubjectRetort,
    ProposeSubjects,
    CloseSubjects,
    ContinueRetort,
    WhoHasToTalk,
    PlaySubject,
    PlaySubjectId,
    EndCurrentRetort,
    EndSubject,
    CurrentSubject,
    CurrentSpeaker,
    LastSpeaker,
    SetDialogFlag,
    GetDialogFlag,
    CurrentRetort,
    StartDial,
    StopDial,
    Unknown
};

// A new command needs an enumerator, an entry here and a case in CCore::OnCommand.
constexpr CCommandWord<Word> Words[] = {
    {"ClearScreen", Word::ClearScreen},
    {"ResetSubjects", Word::ResetSubjects},
    {"AddSubject", Word::AddSubject},
    {"AddSpeaker", Word::AddSpeaker},
    {"AddSubjectRetort", Word::AddSubjectRetort},
    {"ProposeSubjects", Word::ProposeSubjects},
    {"CloseSubjects", Word::CloseSubjects},
    {"ContinueRetort", Word::ContinueRetort},
    {"WhoHasToTalk", Word::WhoHasToTalk},
    {"PlaySubject", Word::PlaySubject},
    {"PlaySubjectId", Word::PlaySubjectId},
    {"EndCurrentRetort", Word::EndCurrentRetort},
    {"EndSubject", Word::EndSubject},
    {"CurrentSubject", Word::CurrentSubject},
    {"CurrentSpeaker", Word::CurrentSpeaker},
    {"LastSpeaker", Word::LastSpeaker},
    {"SetDialogFlag", Word::SetDialogFlag},
    {"GetDialogFlag", Word::GetDialogFlag},
    {"CurrentRetort", Word::CurrentRetort},
    {"StartDial", Word::StartDial},
    {"StopDial", Word::StopDial},
};

constexpr const char* Done = "1";
constexpr const char* Refused = "0";

} // namespace

// Finds the word, then reads its arguments from left to right and passes them to the dialogue
// manager. Null means that the word is unknown, that no dialogue manager exists, or that the
// command gives no result. The caller does not own the returned text, and one held in
// m_commandResult lasts only until the next command that writes there.
const char* CCore::OnCommand(const char* command, const char* arguments)
{
    // A string_view must not be built from a null pointer, so null is read as an empty text.
    const std::string_view word = command ? command : "";
    const Word found = FindCommandWord(Words, word, Word::Unknown);
    if (found == Word::Unknown)
        return nullptr;
    // Handled before the dialogue manager is asked for, so the screen can be cleared without one.
    if (found == Word::ClearScreen) {
        // Scripts run only once the display exists; a core without one has nothing to clear.
        if (CDisplay::GetDevice())
            CDisplay::Clear(3, CColor(0), 1.0f, 0);
        return Done;
    }
    if (!m_dialogManager)
        return nullptr;

    CDialogManager& dialog = *m_dialogManager;
    const std::string_view text = arguments ? arguments : "";
    // The scanner moves forward with each read: the order of the Word and Number calls below is
    // the order of the arguments.
    CArgumentScanner scan(text);
    // Gives the same "0" as a refused command; only the log tells the two apart.
    const auto invalid = [command]() {
        DebugLog("Erreur( CCore \\ OnCommand ) : Arguments invalides pour %s !", command);
        return Refused;
    };
    // Shared by the cases below, which fill them in argument order.
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
    switch (found) {
    case Word::ResetSubjects:
        dialog.ResetSubjects();
        return Done;
    case Word::AddSubject: {
        const std::string name = scan.Word();
        // Both numbers are read before the manager is called, so a bad argument adds nothing.
        if (!scan.Number(a) || !scan.Number(b))
            return invalid();
        // Only exactly 1 counts as true: Door, 12 and 1 pass ("Door", 12, true), while a last
        // number of 2 passes false.
        dialog.AddSubject(name, a, b == 1);
        return Done;
    }
    case Word::AddSpeaker: {
        const std::string name = scan.Word();
        if (!scan.Number(a) || !scan.Number(b) || !scan.Number(c))
            return invalid();
        // A component above 255 as an unsigned number, so also any negative one, is 255.
        dialog.AddSpeaker(name, CColor(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b),
                                       static_cast<std::uint32_t>(c), 255));
        return Done;
    }
    case Word::AddSubjectRetort: {
        const std::string subject = scan.Word();
        const std::string speaker = scan.Word();
        if (!scan.Number(a))
            return invalid();
        dialog.AddSubjectRetort(subject, speaker, a);
        return Done;
    }
    case Word::ProposeSubjects:
        dialog.ProposeSubjects(true);
        return Done;
    case Word::CloseSubjects:
        // The slot's function runs before the proposal is withdrawn; an empty slot is skipped.
        if (const auto stopDialog = CCoreServices::Get().stopDialog)
            stopDialog();
        dialog.ProposeSubjects(false);
        // Null although the command was carried out: this word sends no result text back.
        return nullptr;
    case Word::ContinueRetort:
        dialog.StartRetort();
        return Done;
    case Word::WhoHasToTalk:
        return dialog.WhoHasToTalk();
    case Word::PlaySubject:
        dialog.StartSubject(scan.Word());
        return Done;
    case Word::PlaySubjectId:
        if (!scan.Number(a))
            return invalid();
        dialog.PlaySubjectId(a, {});
        return Done;
    case Word::EndCurrentRetort:
        if (!scan.Number(a))
            return invalid();
        // "0" here means that EndRetort answered false for this number.
        return dialog.EndRetort(a) ? Done : Refused;
    case Word::EndSubject:
        return dialog.EndSubject() ? Done : Refused;
    case Word::CurrentSubject: {
        const CDialogSubjectEntry* subject = dialog.GetCurSubject();
        // The pointer leads into the entry's own name, so it holds only while that entry stays
        // unchanged.
        return subject ? subject->name.c_str() : CDialogManager::NoDial;
    }
    case Word::CurrentSpeaker: {
        const CDialogRetort* retort = dialog.GetCurRetort();
        // A retort counts as current only while the dialogue waits or runs; otherwise the answer
        // is NoDial, even if the manager still has a retort.
        const bool playing = dialog.IsWaiting() || dialog.IsRunning();
        return playing && retort ? retort->speaker.c_str() : CDialogManager::NoDial;
    }
    case Word::LastSpeaker:
        return dialog.GetLastSpeaker().c_str();
    case Word::SetDialogFlag: {
        const std::string name = scan.Word();
        if (!scan.Number(a) || !scan.Number(b))
            return invalid();
        dialog.SetDialogFlag(name, a, b);
        return Done;
    }
    case Word::GetDialogFlag: {
        const std::string name = scan.Word();
        if (!scan.Number(a))
            return invalid();
        // The text is kept in a member because a pointer into a local string would dangle after
        // the return.
        m_commandResult = std::to_string(dialog.GetDialogFlag(name, a));
        return m_commandResult.c_str();
    }
    case Word::CurrentRetort: {
        const CDialogRetort* retort = dialog.GetCurRetort();
        const bool playing = dialog.IsWaiting() || dialog.IsRunning();
        // Same rule as for CurrentSpeaker: retort 4 gives "4" while waiting or running, and "-1"
        // stands for none.
        m_commandResult = std::to_string(playing && retort ? retort->number : -1);
        return m_commandResult.c_str();
    }
    case Word::StartDial:
        // The whole argument text goes on unsplit; the scanner is not used here.
        return dialog.StartDial(std::string(text)) ? Done : Refused;
    case Word::StopDial:
        dialog.StopDial();
        return Done;
    // Both were dealt with before the switch and are listed only to make it cover the whole
    // enumeration.
    case Word::ClearScreen:
    case Word::Unknown:
        break;
    }
    return nullptr;
}
