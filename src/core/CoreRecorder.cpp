// The developer keys of the core's input recorder, served once a frame.

#include "core/Core.h"

#include "display/input/Input.h"
#include "display/input/KeyTable.h"

namespace {

// The recording as the developer keys write it: inside the common data folder, where the
// file manager finds "scp/sequence.rec" again.
constexpr const char* SequenceFile = "cmn/cmn/scp/sequence.rec";
constexpr const char* SequenceName = "scp/sequence.rec";

bool IsKeyDown(const char* name)
{
    const DWORD device = g_keyboard.deviceCode[GetKeyCode(name)];
    return device < KeyboardBlock::CodeCount && g_keyboard.keyState[device] != 0;
}

} // namespace

void CCore::ServeRecorderKeys()
{
    if (!m_developerMode || !m_recorder || !IsKeyDown("alt"))
        return;
    if (IsKeyDown("f10"))
        m_recorder->BeginRecording(true);
    if (IsKeyDown("f12"))
        m_recorder->PlaySequence(SequenceName);
    if (IsKeyDown("f11"))
        m_recorder->SaveSequence((m_files.GetDataPath() + SequenceFile).c_str());
}
