/*
 * Looks up class members at run time for the root of the class tree, and ends a shared object's
 * life when its count runs out. GetClassInfo is virtual, so calls made through the base start at
 * the most derived class's record. The member iterator starts there too and climbs the parent
 * links until no record is left.
 */
#include "foundation/Object.h"

CClassRecordSlot CObject::ClassRecord;
CClassRecordSlot CReferenceCountedObject::ClassRecord;

// Sizes are those of this build's instances (pointers are 64-bit here).
CClassInfo* CObject::CreateClassRecord()
{
    return new CClassInfo(nullptr, "CObject", sizeof(CObject), nullptr, nullptr);
}

CClassInfo* CReferenceCountedObject::CreateClassRecord()
{
    // CObject's record is read at this moment, so it must already exist; otherwise the chain of
    // parents would stop here.
    return new CClassInfo(CObject::ClassRecord.record, "CReferenceCountedObject", sizeof(CReferenceCountedObject),
                          nullptr, nullptr);
}

const CClassInfo* CObject::GetClassInfo() const { return ClassRecord.record; }

// Declared pure, yet derived destructors still call it, so it needs a body.
CObject::~CObject() = default;

std::uint32_t CObject::CallMember(std::uint32_t id) const
{
    const CMemberInfo* member = GetClassInfo()->FindMember(id);
    // A member without an accessor gives 0 too, so callers cannot tell this from an accessor that
    // returned 0.
    if (!member || !member->accessor)
        return 0;
    return member->accessor(this);
}

std::uint32_t CObject::CallMember(const char* name) const
{
    const CMemberInfo* member = GetClassInfo()->FindMember(name);
    if (!member || !member->accessor)
        return 0;
    return member->accessor(this);
}

const CMemberInfo* CObject::FindMemberByValue(std::uint32_t value) const
{
    return GetClassInfo()->FindMemberByValue(this, value);
}

CObject::MemberIterator CObject::BeginMembers() const { return MemberIterator(GetClassInfo()); }

CObject::MemberIterator CObject::EndMembers() const { return MemberIterator(); }

CObject::MemberIterator::MemberIterator(const CClassInfo* record) : m_record(record)
{
    if (m_record)
        m_position = m_record->GetMembers().begin();
    SkipEmpty();
}

void CObject::MemberIterator::SkipEmpty()
{
    // Loops because several classes in a row may have no members.
    while (m_record && m_position == m_record->GetMembers().end()) {
        m_record = m_record->GetParent();
        if (m_record)
            m_position = m_record->GetMembers().begin();
    }
}

CObject::MemberIterator& CObject::MemberIterator::operator++()
{
    ++m_position;
    SkipEmpty();
    return *this;
}

bool CObject::MemberIterator::operator==(const MemberIterator& other) const
{
    // The position means nothing without a record, so end iterators are compared by record alone.
    if (!m_record || !other.m_record)
        return m_record == other.m_record;
    return m_record == other.m_record && m_position == other.m_position;
}

const CClassInfo* CReferenceCountedObject::GetClassInfo() const { return ClassRecord.record; }

CReferenceCountedObject::~CReferenceCountedObject() = default;

void CReferenceCountedObject::DecrementReferenceCount()
{
    // The count must be above 0 on entry: it is unsigned and would wrap.
    if (--m_referenceCount == 0)
        delete this;
}
