#include "core/ItemSoundSet.h"

#include "base/ByteReader.h"
#include "core/Core.h"
#include "foundation/FileManager.h"

bool CItemSoundSet::Load(std::uint32_t fileId)
{
    CFileManager& files = CCore::GetInstance()->GetFileManager();
    constexpr std::int32_t HeadBytes = 7 * 4;
    std::uint8_t head[HeadBytes];
    if (files.Read(fileId, head, HeadBytes) != HeadBytes)
        return false;
    ByteReader reader(head, HeadBytes);
    for (std::uint32_t& value : m_values)
        value = reader.U32();
    const std::uint32_t count = reader.U32();
    m_restartOnPlay = m_values[5] == 0xFFFFFFFFu ? 1 : 0;
    m_secondFlag = m_values[5] == 0xFFFFFFFEu ? 1 : 0;
    // Each name takes at least its length.
    const std::int64_t left = files.GetRemainingSize(fileId);
    if (count > 0 && (left < 0 || std::uint64_t(count) * 4 > std::uint64_t(left)))
        return false;
    m_names.assign(count, std::string());
    for (std::string& name : m_names)
        if (!files.ReadLengthPrefixedText(fileId, name))
            return false;
    return true;
}

// The set's sounds are made and played by a later part of the sound sets; until then a set
// holds its names and none of its sounds exists.
void CItemSoundSet::CreateSounds(CSoundManagerEx* bank) { (void)bank; }

void CItemSoundSet::Set3DParams(CSoundManagerEx* bank) { (void)bank; }

void CItemSoundSet::DestroySounds(CSoundManagerEx* bank) { (void)bank; }

void CItemSoundSet::Update(CSoundManagerEx* bank, const C3DVector& position, std::uint32_t now)
{
    (void)bank;
    (void)position;
    (void)now;
}

void CItemSoundSet::StopAll(CSoundManagerEx* bank, std::uint32_t time)
{
    // An empty set has nothing playing.
    (void)bank;
    (void)time;
}

void CItemSoundSet::ClearCurrent() {}
