// The developer keys of the core's input recorder, served once a frame.

#include "core/Core.h"

namespace {

// The recording as the developer keys write it: inside the common data folder, where the
// file manager finds "scp/sequence.rec" again.
constexpr const char* SequenceFile = "cmn/cmn/scp/sequence.rec";
constexpr const char* SequenceName = "scp/sequence.rec";

} // namespace

void CCore::ServeRecorderKeys()
{
    const CFrameInput& input = CFrameInput::Get();
    if (!m_developerMode || !m_recorder || !input.IsKeyDown("alt"))
        return;
    if (input.IsKeyDown("f10"))
        m_recorder->BeginRecording(true);
    if (input.IsKeyDown("f12"))
        m_recorder->PlaySequence(SequenceName);
    if (input.IsKeyDown("f11"))
        m_recorder->SaveSequence((m_files.GetDataPath() + SequenceFile).c_str());
}
