// The game's answers to a data-volume request: the texts shown while the player is asked, and
// the drive whose label names the volume.

#include "game/Game.h"

#include "foundation/CaseFold.h"
#include "foundation/DebugLog.h"
#include "game/VolumeLabel.h"
#include "platform/win32/Volumes.h"

namespace {

constexpr std::uint32_t VolumeRequestText = 70;
constexpr std::uint32_t GameTitleText = 57;
// The label of volume n: text 68 with the number.
constexpr std::uint32_t VolumeLabelText = 68;
constexpr DWORD LabelSize = 260;
// Drives are numbered from A: as 0; the game looks from C: on.
constexpr char FirstDrive = 'c';
constexpr char LastDrive = 'z';

} // namespace

std::string CGame::GetVolumeRequestText(std::uint32_t volume)
{
    (void)volume;
    return GetStringManager().GetString(VolumeRequestText);
}

std::string CGame::GetVolumeRequestTitle() { return GetStringManager().GetString(GameTitleText); }

std::uint8_t CGame::FindVolumeDrive(std::uint32_t volume)
{
    const char* pattern = GetStringManager().GetString(VolumeLabelText);
    std::string wanted;
    if (!FormatVolumeLabel(pattern, volume & 0xFF, wanted)) {
        if (!m_volumeFormatReported)
            DebugLog("Erreur( CGame \\ FindVolumeDrive ) : le texte %u n'est pas un format de volume, il est "
                     "utilisé tel quel !\n",
                     VolumeLabelText);
        m_volumeFormatReported = true;
        wanted = pattern;
    }
    for (char letter = FirstDrive; letter <= LastDrive; ++letter) {
        const char root[] = {letter, ':', '\\', '\0'};
        char label[LabelSize] = "";
        if (!GetVolumeInformationA(root, label, LabelSize, nullptr, nullptr, nullptr, nullptr, 0))
            continue;
        if (CaseFold::Equal(label, wanted))
            return static_cast<std::uint8_t>(letter - 'a');
    }
    return 0;
}
