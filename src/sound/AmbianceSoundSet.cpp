#include "sound/AmbianceSoundSet.h"

#include "base/ByteReader.h"
#include "foundation/CaseFold.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"
#include "platform/win32/Random.h"
#include "sound/SoundManagerEx.h"

#include <algorithm>
#include <vector>

namespace {

// Count, then the name's length and five values: the least an entry takes in the file.
constexpr std::size_t SmallestEntry = 4 + 5 * 4;

// Each name's sets in the order of their activation, the one activated last at the back.
using OwnerStacks = std::map<std::string, std::vector<const CAmbianceSoundSet*>>;

OwnerStacks& AmbianceOwners()
{
    static OwnerStacks owners;
    return owners;
}

void Apply(CSoundManagerEx* bank, const AmbianceEntry& entry)
{
    bank->SetSoundVolume(entry.name.c_str(), entry.volume);
    bank->SetSoundPanning(entry.name.c_str(), entry.pan);
    bank->SetSoundPitch(entry.name.c_str(), int(entry.pitch));
}

bool LoadFailed(const char* what)
{
    DebugLog("Erreur( CAmbianceSoundSet \\ Load ) : Erreur lecture %s !\n", what);
    return false;
}

bool ReadEntry(ByteReader& file, AmbianceEntry& entry)
{
    if (!CFileManager::ReadLengthPrefixedText(file, entry.name))
        return false;
    for (char& c : entry.name)
        c = CaseFold::ToLower(c);
    ByteReader values(file.Bytes(5 * 4));
    if (file.Failed())
        return false;
    entry.volume = values.U32();
    entry.pan = values.I32();
    entry.pitch = values.I32();
    entry.probability = values.U32();
    entry.period = values.U32();
    return true;
}

} // namespace

bool CAmbianceSoundSet::Load(ByteReader& file)
{
    m_entries.clear();
    const std::uint32_t count = file.U32();
    if (file.Failed())
        return LoadFailed("nombre de sons");
    // A count the bytes left cannot hold fails before any entry is read.
    if (count > file.Left() / SmallestEntry)
        return LoadFailed("nombre de sons");
    for (std::uint32_t index = 0; index < count; ++index) {
        AmbianceEntry entry;
        if (!ReadEntry(file, entry))
            return LoadFailed("son");
        m_entries.emplace(index, std::move(entry));
    }
    return true;
}

CAmbianceSoundSet::~CAmbianceSoundSet()
{
    OwnerStacks& owners = AmbianceOwners();
    for (auto stack = owners.begin(); stack != owners.end();) {
        std::erase(stack->second, this);
        stack = stack->second.empty() ? owners.erase(stack) : std::next(stack);
    }
}

bool CAmbianceSoundSet::Owns(const std::string& name) const
{
    const OwnerStacks& owners = AmbianceOwners();
    const auto stack = owners.find(name);
    return stack != owners.end() && !stack->second.empty() && stack->second.back() == this;
}

void CAmbianceSoundSet::Activate(CSoundManagerEx* bank)
{
    if (!bank)
        return;
    for (auto& [index, entry] : m_entries) {
        AmbianceOwners()[entry.name].push_back(this);
        const char* name = entry.name.c_str();
        entry.created = 0;
        if (!bank->HasSound(name) && bank->CreateSound(name, name, Ambient, false, true))
            entry.created = 1;
        Apply(bank, entry);
        entry.timer = -1;
    }
}

void CAmbianceSoundSet::Update(CSoundManagerEx* bank, std::uint32_t time)
{
    if (!bank)
        return;
    for (auto& [index, entry] : m_entries) {
        const char* name = entry.name.c_str();
        if (!Owns(entry.name) || bank->IsSndPlaying(name))
            continue;
        if (entry.timer == -1)
            entry.timer = static_cast<std::int32_t>(time);
        // 64 bits: a record may give any 32-bit period.
        if (time - static_cast<std::uint32_t>(entry.timer) < std::uint64_t(entry.period) * 1000u)
            continue;
        entry.timer = -1;
        if (std::uint32_t(Crt::rand() % 101) > entry.probability)
            continue;
        const bool endless = entry.probability == 100 && entry.period == 0;
        bank->PlaySound(name, endless ? -1 : 1, endless);
    }
}

void CAmbianceSoundSet::Stop(CSoundManagerEx* bank)
{
    if (!bank)
        return;
    OwnerStacks& owners = AmbianceOwners();
    for (auto& [index, entry] : m_entries) {
        // This set's own latest entry goes, wherever it stands: sets may stop out of order.
        if (const auto stack = owners.find(entry.name); stack != owners.end()) {
            std::vector<const CAmbianceSoundSet*>& sets = stack->second;
            if (const auto mine = std::find(sets.rbegin(), sets.rend(), this); mine != sets.rend())
                sets.erase(std::next(mine).base());
            if (sets.empty())
                owners.erase(stack);
        }
        // A sound this set did not create is left as it is: the set under it drives it again,
        // at the volume, pan and pitch it has.
        if (entry.created)
            bank->DestroySound(entry.name.c_str());
        entry.created = 0;
    }
}
