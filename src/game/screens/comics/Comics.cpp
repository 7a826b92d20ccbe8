/*
 * Holds one comic's data and runs its module. Start fills the fields through the included script
 * and then builds the interface, which reads times and lines back by frame number while it plays.
 * The lookups report a missing frame instead of adding one, so a comic may leave out times or
 * lines.
 */
#include "game/screens/comics/Comics.h"

#include "core/Core.h"
#include "foundation/CaseFold.h"
#include "game/interface/DialogArea.h"
#include "game/interface/GameInterface.h"
#include "game/screens/comics/ComicsInterface.h"
#include "ui/widgets/TxtItem.h"

#include <memory>

CComics::~CComics() { CComics::Destroy(); }

bool CComics::Start()
{
    if (!CScriptObject::Create("Comics", Script, Depth))
        return false;
    // Must come before SetOwner, which hands the kept interface on as the one to draw and forward
    // to.
    KeepCurrentInterface();
    auto strip = std::make_unique<CComicsInterface>();
    strip->SetOwner(this, GetKeptInterface());
    // The comic's script fills this module's fields through the game's words before the
    // interface reads them; the game's "include" keeps the name within the data.
    CCore& core = *CCore::GetInstance();
    core.OnCommand("include", m_name.c_str());
    strip->Create(InterfaceScript);
    MakeCurrent(std::move(strip));
    return CheckInterfaceScript();
}

void CComics::Destroy()
{
    CCore* core = CCore::GetInstance();
    // Teardown may find no core, no in-game interface or no text area; a missing link just skips
    // the text clean-up.
    auto* band = core ? dynamic_cast<CGameInterface*>(core->GetMainInterface()) : nullptr;
    if (CDialogArea* area = band ? band->GetCurrentTextArea() : nullptr) {
        if (auto* text = dynamic_cast<CTxtItem*>(area->item))
            text->SetText("");
        area->SetVisible(false);
    }
    CScreenModule::Destroy();
}

void CComics::SetFrameTime(std::int32_t frame, std::int32_t duration)
{
    m_durations[frame] = duration;
    // Frames are described in order: a frame before any other starts at 0.
    const std::int32_t start = frame == 0 ? 0 : m_endTimes[frame - 1];
    // Durations 3000 and 2000 for frames 0 and 1 give end times 3000 and 5000. Changing frame 0
    // later does not move the end of frame 1.
    m_endTimes[frame] = start + duration;
}

void CComics::SetFrameDialog(std::int32_t frame, std::int32_t textId, int kind) { m_lines[frame] = Line{textId, kind}; }

int CComics::KindOfWord(const std::string& word)
{
    if (CaseFold::Equal(word, "off"))
        return VoiceOver;
    if (CaseFold::Equal(word, "dial"))
        return Dialogue;
    return Caption;
}

bool CComics::GetDuration(std::int32_t frame, std::int32_t& duration) const
{
    const auto found = m_durations.find(frame);
    if (found == m_durations.end())
        return false;
    duration = found->second;
    return true;
}

bool CComics::GetEndTime(std::int32_t frame, std::int32_t& endTime) const
{
    const auto found = m_endTimes.find(frame);
    if (found == m_endTimes.end())
        return false;
    endTime = found->second;
    return true;
}

CComics::Line CComics::GetLine(std::int32_t frame) const
{
    const auto found = m_lines.find(frame);
    return found == m_lines.end() ? Line{} : found->second;
}

// The cast relies on Start having made a CComicsInterface current.
CComicsInterface* CComics::GetInterface() const { return static_cast<CComicsInterface*>(OwnInterface()); }
