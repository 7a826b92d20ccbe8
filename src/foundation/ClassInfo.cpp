/*
 * Keeps the run-time records of classes and the process-wide maps that find them by the CRC-32 of
 * a name. A record registers at the end of its constructor and unregisters in its destructor, so a
 * pointer from FindById is good only while that record lives. Member and dispatch searches climb
 * the parent pointers, which are not owned here, so a parent must outlive its children.
 */
#include "foundation/ClassInfo.h"

#include "foundation/Crc32.h"
#include "foundation/Object.h"

namespace {

struct Registry {
    std::map<std::uint32_t, const CClassInfo*> byId;
    std::map<std::string, std::uint32_t> namedValues;
};

// Created with the first registration, freed at exit after every record's counter.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

// A null name gives id 0, since a string_view cannot be built from a null pointer.
CMemberInfo::CMemberInfo(Function accessor_, Function second_, const char* name_, std::uint32_t extra_)
    : accessor(accessor_), second(second_), name(name_), extra(extra_), id(name_ ? Crc32(std::string_view(name_)) : 0)
{
}

CClassInfo::CClassInfo(const CClassInfo* parent, const char* name, std::uint32_t size, Creator creator,
                       CreatorWithArgument creatorWithArgument)
    : m_id(Crc32(std::string_view(name))), m_size(size), m_name(name), m_creator(creator),
      m_creatorWithArgument(creatorWithArgument), m_parent(parent)
{
    ClassRegistry::Register(name, this);
}

CClassInfo::~CClassInfo() { ClassRegistry::Unregister(this); }

bool CClassInfo::IsDerivedFrom(const CClassInfo* record) const
{
    if (!record)
        return false;
    for (const CClassInfo* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        if (ancestor == record)
            return true;
    }
    return false;
}

void CClassInfo::AddMember(const char* name, const CMemberInfo& member)
{
    // The key comes from the name argument, not from member.id, so FindMember answers to that name
    // even if the descriptor carries another.
    m_members.try_emplace(Crc32(std::string_view(name)), member);
}

const CMemberInfo* CClassInfo::FindMember(std::uint32_t id) const
{
    for (const CClassInfo* record = this; record; record = record->m_parent) {
        // The nearest record wins, so a class's own member hides an ancestor's with the same id.
        const auto it = record->m_members.find(id);
        if (it != record->m_members.end())
            return &it->second;
    }
    return nullptr;
}

const CMemberInfo* CClassInfo::FindMember(const char* name) const { return FindMember(Crc32(std::string_view(name))); }

const CMemberInfo* CClassInfo::FindMemberByValue(const CObject* object, std::uint32_t value) const
{
    for (const CClassInfo* record = this; record; record = record->m_parent) {
        for (const auto& [id, member] : record->m_members) {
            if (member.accessor && member.accessor(object) == value)
                return &member;
        }
    }
    return nullptr;
}

std::uint32_t CClassInfo::SetDispatch(std::uint32_t key, const CClassInfo* record, std::uint32_t value)
{
    // Starting from value makes a new pair return it: setting 7 on an absent pair returns 7, and
    // then setting 9 returns 7.
    std::uint32_t previous = value;
    const auto [it, inserted] = m_dispatch.try_emplace({key, record}, value);
    if (!inserted) {
        previous = it->second;
        it->second = value;
    }
    // A direct hit in this record is what the lookup of the same pair finds first.
    m_cache = {true, key, record, value};
    return previous;
}

std::uint32_t CClassInfo::GetDispatch(std::uint32_t key, const CClassInfo* record) const
{
    if (m_cache.valid && m_cache.key == key && m_cache.record == record)
        return m_cache.result;
    std::uint32_t result = 0;
    bool found = false;
    // The outer loop climbs from the requested record and the inner one from this class, so
    // closeness to the requested record counts first: an entry for record itself held by a
    // grandparent of this class beats one for record's parent held here.
    for (const CClassInfo* wanted = record; wanted && !found; wanted = wanted->m_parent) {
        for (const CClassInfo* holder = this; holder && !found; holder = holder->m_parent) {
            const auto it = holder->m_dispatch.find({key, wanted});
            if (it != holder->m_dispatch.end()) {
                result = it->second;
                found = true;
            }
        }
    }
    m_cache = {true, key, record, result};
    return result;
}

void ClassRegistry::Register(const char* name, const CClassInfo* record)
{
    TheRegistry().byId.try_emplace(Crc32(std::string_view(name)), record);
}

void ClassRegistry::Unregister(const CClassInfo* record)
{
    auto& byId = TheRegistry().byId;
    const auto it = byId.find(record->GetId());
    // When two names share an id the second record is never entered; comparing pointers keeps its
    // destruction from removing the first.
    if (it != byId.end() && it->second == record)
        byId.erase(it);
}

const CClassInfo* ClassRegistry::FindById(std::uint32_t id)
{
    const auto& byId = TheRegistry().byId;
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

const CClassInfo* ClassRegistry::FindByName(const char* name) { return FindById(Crc32(std::string_view(name))); }

void ClassRegistry::SetNamedValue(const std::string& name, std::uint32_t value)
{
    TheRegistry().namedValues[name] = value;
}

std::uint32_t ClassRegistry::GetNamedValue(const std::string& name)
{
    const auto& values = TheRegistry().namedValues;
    const auto it = values.find(name);
    // A stored 0 and a missing name look the same to the caller; using find keeps a lookup from
    // adding an entry.
    return it == values.end() ? 0 : it->second;
}
