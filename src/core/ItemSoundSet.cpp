/*
 * Plays one of a set of named sounds at a moving position, driven by a timer that holds either a
 * marker or the time at which a wait began. A level record fills the set first, since the 3D
 * record is prepared from the loaded distances. Each update follows a sound that is still playing,
 * or else lets the timer, the period and a random draw decide on a new one. Stopping or restarting
 * rearms the timer, so that the next play skips the wait.
 */
#include "core/ItemSoundSet.h"

#include "base/ByteReader.h"
#include "core/Core.h"
#include "core/world/Scene.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"
#include "platform/win32/Random.h"
#include "sound/SoundLibrary.h"
#include "sound/SoundManagerEx.h"

#include <iterator>

namespace {

// The record's period values that are no period.
constexpr std::int32_t PeriodOneShot = -1;
constexpr std::int32_t PeriodBackToBack = -2;

bool LoadFailed(const char* what)
{
    DebugLog("Erreur( CItemSoundSet \\ Load ) : Erreur lecture %s !\n", what);
    return false;
}

// A period of seconds in milliseconds; 64 bits, since a record may give any 32-bit period.
std::uint64_t PeriodMilliseconds(std::uint32_t period) { return std::uint64_t(period) * 1000u; }

} // namespace

bool CItemSoundSet::Load(ByteReader& file)
{
    constexpr std::size_t HeadBytes = 7 * 4;
    // Taking the 28 bytes at once means a short file fails before a single field changes.
    ByteReader head(file.Bytes(HeadBytes));
    if (file.Failed())
        return LoadFailed("parametres");
    m_volume = head.U32();
    m_pitch = head.I32();
    m_probability = head.U32();
    m_minDistance = head.F32();
    m_maxDistance = head.F32();
    const std::int32_t period = head.I32();
    const std::uint32_t count = head.U32();
    // A record period of -1 gives a one-shot set and -2 a back-to-back one, both with m_period 0;
    // 30 gives a continuous set that waits 30 seconds.
    m_oneShot = period == PeriodOneShot ? 1 : 0;
    m_continuous = period == PeriodOneShot || period == PeriodBackToBack ? 0 : 1;
    m_period = m_continuous ? std::uint32_t(period) : 0;
    // Each name takes at least its length.
    if (std::uint64_t(count) * 4 > file.Left())
        return LoadFailed("nombre de sons");
    m_names.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        if (!CFileManager::ReadLengthPrefixedText(file, name))
            return LoadFailed("nom de son");
        // A name given twice makes one entry, so it is no likelier to be drawn.
        m_names[name] = 0;
    }
    return true;
}

void CItemSoundSet::CreateSounds(CSoundManagerEx* bank)
{
    CCore* core = CCore::GetInstalled();
    CScene* scene = core ? core->GetCurScenePtr() : nullptr;
    for (auto& [name, owned] : m_names) {
        if (scene)
            scene->GetSoundsInUse().try_emplace(name, name);
        if (bank && !bank->HasSound(name.c_str()))
            bank->CreateSound(name.c_str(), name.c_str(), Sfx3d, false, true);
        // Cleared even for a sound just made, so DestroySounds leaves it in the bank.
        owned = 0;
    }
}

void CItemSoundSet::Set3DParams(CSoundManagerEx* bank)
{
    (void)bank;
    Set3DParams(g_soundLibrary);
}

void CItemSoundSet::Set3DParams(CSoundLibrary& library)
{
    Sound3DParams* record = &m_currentRecord;
    library.Init3DParams(record);
    library.Set3DConeAngles(record, 0, 0);
    library.Set3DConeOrientation(record, 0.0f, 0.0f, -m_maxDistance);
    library.Set3DConeOutsideVolumePercent(record, 100);
    library.Set3DMaxDistance(record, m_maxDistance);
    library.Set3DMinDistance(record, m_minDistance);
    library.Set3DPosition(record, 0.0f, 0.0f, 0.0f);
}

void CItemSoundSet::DestroySounds(CSoundManagerEx* bank)
{
    if (!bank)
        return;
    for (const auto& [name, owned] : m_names)
        if (owned)
            bank->DestroySound(name.c_str());
}

void CItemSoundSet::PlaceRecord(const C3DVector& position)
{
    g_soundLibrary.Set3DPosition(&m_currentRecord, position.x, position.y, position.z);
    g_soundLibrary.Set3DMaxDistance(&m_currentRecord, m_maxDistance);
    g_soundLibrary.Set3DMinDistance(&m_currentRecord, m_minDistance);
}

const std::string* CItemSoundSet::DuePlay(std::uint32_t now)
{
    if (m_timer != PlayAsked) {
        if (m_timer == Idle)
            m_timer = static_cast<std::int32_t>(now);
        if (m_oneShot)
            return nullptr;
        // Unsigned subtraction survives the clock's wrap: a start at 0xFFFFFF00 and now at 0x100
        // give 512 ms. A period of 0 passes at once.
        if (now - static_cast<std::uint32_t>(m_timer) < PeriodMilliseconds(m_period))
            return nullptr;
    }
    // An asked play counts as one whose period has passed.
    if (std::uint32_t(Crt::rand() % 101) > m_probability || m_names.empty()) {
        // A refused draw starts a new wait at the next update; a one-shot set then stays silent
        // until a play is asked for again.
        m_timer = Idle;
        return nullptr;
    }
    auto chosen = m_names.begin();
    std::advance(chosen, std::size_t(Crt::rand()) % m_names.size());
    return &chosen->first;
}

void CItemSoundSet::Update(CSoundManagerEx* bank, const C3DVector& position, std::uint32_t now)
{
    if (!bank)
        return;
    const std::string* playing = nullptr;
    for (const auto& [name, owned] : m_names)
        if (bank->IsSndPlaying(name.c_str())) {
            playing = &name;
            break;
        }
    if (!playing) {
        playing = DuePlay(now);
        if (!playing)
            return;
        const char* name = playing->c_str();
        PlaceRecord(position);
        bank->SetSoundVolume(name, m_volume);
        bank->SetSoundPitch(name, int(m_pitch));
        // A record period of 0 with probability 100 loops one sound. A back-to-back set also has
        // m_period 0 but is not continuous, so it draws afresh after each sound.
        const bool endless = m_period == 0 && m_probability == 100 && !m_oneShot && m_continuous;
        bank->PlaySound(name, &m_currentRecord, endless ? -1 : 1, endless);
        // The next wait is timed from the first update that finds the sound ended, not from its
        // start.
        m_timer = Idle;
    }
    PlaceRecord(position);
    bank->Update3DInfo(playing->c_str(), &m_currentRecord);
}

void CItemSoundSet::StopAll(CSoundManagerEx* bank, std::uint32_t time)
{
    (void)time;
    if (bank)
        for (const auto& [name, owned] : m_names)
            if (bank->IsSndPlaying(name.c_str()))
                bank->StopSound(name.c_str());
    ClearCurrent();
}

void CItemSoundSet::ClearCurrent() { m_timer = PlayAsked; }

void CItemSoundSet::Restart(CSoundManagerEx* bank, const C3DVector& position, std::uint32_t now)
{
    // If a sound of the set still plays, the update just moves it and the asked play waits for its
    // end.
    ClearCurrent();
    Update(bank, position, now);
}
