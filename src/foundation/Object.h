#pragma once

#include "foundation/ClassInfo.h"

#include <cstdint>

// The root of the engine's classes: every object can name its run-time class record.
class CObject {
public:
    static CClassRecordSlot ClassRecord;
    static CClassInfo* CreateClassRecord();

    // The record of the object's most derived class.
    virtual const CClassInfo* GetClassInfo() const;
    virtual ~CObject() = 0;

    // The accessor's result of the member for this object, or 0 without such a member.
    std::uint32_t CallMember(std::uint32_t id) const;
    std::uint32_t CallMember(const char* name) const;
    const CMemberInfo* FindMemberByValue(std::uint32_t value) const;

    // Visits the members of the object's class by ascending id, then those of its parent,
    // and so on. The end has no record.
    class MemberIterator {
    public:
        const CMemberInfo& operator*() const { return m_position->second; }
        const CMemberInfo* operator->() const { return &m_position->second; }
        MemberIterator& operator++();
        bool operator==(const MemberIterator& other) const;

    private:
        friend class CObject;
        MemberIterator() = default;
        explicit MemberIterator(const CClassInfo* record);
        // Moves on to the first record, from the current one upwards, with a member left.
        void SkipEmpty();

        const CClassInfo* m_record = nullptr;
        CClassInfo::Members::const_iterator m_position;
    };
    MemberIterator BeginMembers() const;
    MemberIterator EndMembers() const;
};

// An object shared by reference count: a holder increments the count when it takes the
// object and decrements it when it lets go; the one that brings it to 0 deletes it.
class CReferenceCountedObject : public CObject {
public:
    static CClassRecordSlot ClassRecord;
    static CClassInfo* CreateClassRecord();

    CReferenceCountedObject() = default;
    // A copy starts unshared.
    CReferenceCountedObject(const CReferenceCountedObject&) : CObject() {}
    CReferenceCountedObject& operator=(const CReferenceCountedObject&) { return *this; }

    const CClassInfo* GetClassInfo() const override;
    ~CReferenceCountedObject() override = 0;

    void IncrementReferenceCount() { ++m_referenceCount; }
    // Deletes the object when the count reaches 0.
    void DecrementReferenceCount();
    std::uint32_t GetReferenceCount() const { return m_referenceCount; }

private:
    std::uint32_t m_referenceCount = 0;
};

namespace {
const ClassRecordCounter<CObject> objectClassRecordCounter;
const ClassRecordCounter<CReferenceCountedObject> referenceCountedObjectClassRecordCounter;
} // namespace
