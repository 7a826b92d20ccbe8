#pragma once

// Declares the run-time class record of a display resource class, and its counter in every
// file that includes the class's header.

#include "foundation/Object.h"
#include "platform/win32/Types.h"

#define FENDRAL_CLASS_RECORD()                                                                                         \
public:                                                                                                                \
    static CClassRecordSlot ClassRecord;                                                                               \
    static CClassInfo* CreateClassRecord();                                                                            \
    const CClassInfo* GetClassInfo() const override { return ClassRecord.record; }

// Defines the record: name, parent class, no creators.
#define FENDRAL_DEFINE_CLASS_RECORD(Class, Parent)                                                                     \
    CClassRecordSlot Class::ClassRecord;                                                                               \
    CClassInfo* Class::CreateClassRecord()                                                                             \
    {                                                                                                                  \
        return new CClassInfo(Parent::ClassRecord.record, #Class, sizeof(Class), nullptr, nullptr);                    \
    }

// True when object's class is record's class or derives from it.
inline bool IsKindOf(const CObject& object, const CClassInfo* record)
{
    const CClassInfo* own = object.GetClassInfo();
    return own == record || (own != nullptr && own->IsDerivedFrom(record));
}
