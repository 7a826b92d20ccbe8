#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class CObject;
class CClassInfo;

// What a class record says of one member.
struct CMemberInfo {
    using Function = std::uint32_t (*)(const CObject* object);

    // Called with the object; its result is the member's value.
    Function accessor = nullptr;
    Function second = nullptr;
    const char* name = nullptr;
    std::uint32_t extra = 0;
    // CRC-32 of the name.
    std::uint32_t id = 0;

    CMemberInfo() = default;
    CMemberInfo(Function accessor, Function second, const char* name, std::uint32_t extra);
};

// The run-time record of a class: id (CRC-32 of the name), instance size, parent record,
// optional creators, members and a dispatch table. Records register themselves on
// construction; the registry does not own them.
class CClassInfo {
public:
    using Creator = CObject* (*)();
    using CreatorWithArgument = CObject* (*)(void* argument);
    using Members = std::map<std::uint32_t, CMemberInfo>;

    // name is static text and is not copied.
    CClassInfo(const CClassInfo* parent, const char* name, std::uint32_t size, Creator creator,
               CreatorWithArgument creatorWithArgument);
    // Leaves the registry when it is the record registered under its id.
    ~CClassInfo();
    CClassInfo(const CClassInfo&) = delete;
    CClassInfo& operator=(const CClassInfo&) = delete;

    std::uint32_t GetId() const { return m_id; }
    std::uint32_t GetSize() const { return m_size; }
    const char* GetName() const { return m_name; }
    const CClassInfo* GetParent() const { return m_parent; }
    Creator GetCreator() const { return m_creator; }
    CreatorWithArgument GetCreatorWithArgument() const { return m_creatorWithArgument; }
    const Members& GetMembers() const { return m_members; }

    // Whether record is a strict ancestor of this one.
    bool IsDerivedFrom(const CClassInfo* record) const;

    // Keeps the first descriptor given for a name.
    void AddMember(const char* name, const CMemberInfo& member);
    // Searches this record, then its ancestors.
    const CMemberInfo* FindMember(std::uint32_t id) const;
    const CMemberInfo* FindMember(const char* name) const;
    // The first member, from this record upwards and by ascending id, whose accessor
    // gives value for object.
    const CMemberInfo* FindMemberByValue(const CObject* object, std::uint32_t value) const;

    // Returns the value it replaced, or value when the pair was absent.
    std::uint32_t SetDispatch(std::uint32_t key, const CClassInfo* record, std::uint32_t value);
    // The value for (key, record or its nearest ancestor), searched in this record and then
    // its ancestors; 0 when none. The last lookup is cached.
    std::uint32_t GetDispatch(std::uint32_t key, const CClassInfo* record) const;

private:
    using DispatchKey = std::pair<std::uint32_t, const CClassInfo*>;
    struct DispatchCache {
        bool valid = false;
        std::uint32_t key = 0;
        const CClassInfo* record = nullptr;
        std::uint32_t result = 0;
    };

    std::uint32_t m_id;
    std::uint32_t m_size;
    const char* m_name;
    Creator m_creator;
    CreatorWithArgument m_creatorWithArgument;
    const CClassInfo* m_parent;
    std::map<DispatchKey, std::uint32_t> m_dispatch;
    mutable DispatchCache m_cache;
    Members m_members;
};

// The global registry of class records, searched by id and by name.
class ClassRegistry {
public:
    // Nothing happens when a record with the name's id is registered already.
    static void Register(const char* name, const CClassInfo* record);
    static void Unregister(const CClassInfo* record);
    static const CClassInfo* FindById(std::uint32_t id);
    static const CClassInfo* FindByName(const char* name);
    static void SetNamedValue(const std::string& name, std::uint32_t value);
    // 0 when the name has no value.
    static std::uint32_t GetNamedValue(const std::string& name);
};

// Where a class keeps its record: created by the first of the per-file counters below
// and deleted by the last. Zero-initialised before any constructor runs.
struct CClassRecordSlot {
    CClassInfo* record = nullptr;
    int count = 0;
};

// One per class in every file that uses it (at file scope in the class's header). T gives
// `static CClassRecordSlot ClassRecord` and `static CClassInfo* CreateClassRecord()`; the
// parent's counter comes first in the file, so the parent record exists already.
template <class T>
class ClassRecordCounter {
public:
    ClassRecordCounter()
    {
        if (T::ClassRecord.count++ == 0)
            T::ClassRecord.record = T::CreateClassRecord();
    }
    ~ClassRecordCounter()
    {
        if (--T::ClassRecord.count > 0)
            return;
        delete T::ClassRecord.record;
        T::ClassRecord.record = nullptr;
    }
    ClassRecordCounter(const ClassRecordCounter&) = delete;
    ClassRecordCounter& operator=(const ClassRecordCounter&) = delete;
};
