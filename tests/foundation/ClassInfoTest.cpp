/*
 * Checks CRC-32 values, the class records with their registry, member and dispatch lookup,
 * reference counting and colour packing. Three small classes each supply a record slot, a function
 * that builds the record and a namespace-scope counter, so their records are ready before any test
 * body runs. The tests then reach those records through the slots, through the registry or through
 * an object's GetClassInfo. Records, named values and the count of destroyed squares are shared by
 * the whole process, so what one test adds is still there for the next.
 */
#include "foundation/ClassInfo.h"

#include "foundation/Color.h"
#include "foundation/Crc32.h"
#include "foundation/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A small hierarchy with records, as the display resources build theirs.
class CShape : public CReferenceCountedObject {
public:
    static CClassRecordSlot ClassRecord;
    static CClassInfo* CreateClassRecord()
    {
        return new CClassInfo(CReferenceCountedObject::ClassRecord.record, "CShape", sizeof(CShape), nullptr, nullptr);
    }
    const CClassInfo* GetClassInfo() const override { return ClassRecord.record; }
    std::uint32_t sides = 0;
};
CClassRecordSlot CShape::ClassRecord;
const ClassRecordCounter<CShape> shapeCounter;

class CSquare : public CShape {
public:
    static CClassRecordSlot ClassRecord;
    static CObject* Create() { return new CSquare; }
    static CClassInfo* CreateClassRecord()
    {
        // The parent argument is what links the chain: square to shape to CReferenceCountedObject.
        // Of the three classes here, this is the one that passes a creator, so it is the one a
        // test can build by name.
        return new CClassInfo(CShape::ClassRecord.record, "CSquare", sizeof(CSquare), &Create, nullptr);
    }
    const CClassInfo* GetClassInfo() const override { return ClassRecord.record; }
    CSquare() { sides = 4; }
    // The count is static so that a test can still read it after the object has deleted itself.
    ~CSquare() override { ++destroyed; }
    static inline int destroyed = 0;
};
CClassRecordSlot CSquare::ClassRecord;
const ClassRecordCounter<CSquare> squareCounter;

class CLine : public CReferenceCountedObject {
public:
    static CClassRecordSlot ClassRecord;
    static CClassInfo* CreateClassRecord()
    {
        return new CClassInfo(CReferenceCountedObject::ClassRecord.record, "CLine", sizeof(CLine), nullptr, nullptr);
    }
    const CClassInfo* GetClassInfo() const override { return ClassRecord.record; }
};
CClassRecordSlot CLine::ClassRecord;
const ClassRecordCounter<CLine> lineCounter;

// The cast is unchecked, so this accessor may only be run on a CShape or a class derived from it.
std::uint32_t Sides(const CObject* object) { return static_cast<const CShape*>(object)->sides; }
std::uint32_t Seven(const CObject*) { return 7; }
std::uint32_t Four(const CObject*) { return 4; }

} // namespace

TEST(Crc32, IsTheStandardCheck)
{
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32(""), 0u);
    // A null pointer gives 0 even with a length of 4, so the data must not be read in that case.
    EXPECT_EQ(Crc32(nullptr, 4), 0u);
    EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST(ClassInfo, RecordsExistBeforeMainAndAreFound)
{
    const CClassInfo* object = CObject::ClassRecord.record;
    ASSERT_NE(object, nullptr);
    // The length 7 leaves out the terminating zero, which shows that a record's id is the CRC-32
    // of the bare name.
    EXPECT_EQ(object->GetId(), Crc32("CObject", 7));
    EXPECT_EQ(ClassRegistry::FindByName("CObject"), object);
    EXPECT_EQ(ClassRegistry::FindById(Crc32("CReferenceCountedObject")), CReferenceCountedObject::ClassRecord.record);
    EXPECT_EQ(ClassRegistry::FindByName("CNoSuchClass"), nullptr);
    EXPECT_EQ(CReferenceCountedObject::ClassRecord.record->GetParent(), object);

    const CSquare square;
    EXPECT_EQ(square.GetClassInfo(), CSquare::ClassRecord.record);
    EXPECT_STREQ(square.GetClassInfo()->GetName(), "CSquare");
    // GetCreator returns a function pointer and the second pair of parentheses calls it. The new
    // square has a count of 0 and nobody else holds it, so unique_ptr may delete it directly; this
    // also raises CSquare::destroyed.
    std::unique_ptr<CObject> built(ClassRegistry::FindByName("CSquare")->GetCreator()());
    EXPECT_EQ(built->GetClassInfo(), CSquare::ClassRecord.record);
}

TEST(ClassInfo, DerivesFromStrictAncestorsOnly)
{
    const CClassInfo* square = CSquare::ClassRecord.record;
    struct Case {
        const CClassInfo* ancestor;
        bool derived;
    };
    // A class does not count as derived from itself, a sibling branch such as CLine does not
    // match, and null gives false.
    const Case cases[] = {
        {CShape::ClassRecord.record, true},  {CReferenceCountedObject::ClassRecord.record, true},
        {CObject::ClassRecord.record, true}, {square, false},
        {CLine::ClassRecord.record, false},  {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(square->IsDerivedFrom(c.ancestor), c.derived) << (c.ancestor ? c.ancestor->GetName() : "null");
    EXPECT_FALSE(CShape::ClassRecord.record->IsDerivedFrom(square));
}

TEST(ClassInfo, DuplicateIdsKeepTheFirstRecord)
{
    const CClassInfo* first = ClassRegistry::FindByName("CShape");
    {
        // The same name gives the same id, so this record collides with the registered CShape
        // while the block lasts.
        const CClassInfo second(nullptr, "CShape", 1, nullptr, nullptr);
        EXPECT_EQ(ClassRegistry::FindByName("CShape"), first);
    }
    // The second record leaving does not take the first with it.
    EXPECT_EQ(ClassRegistry::FindByName("CShape"), first);

    ClassRegistry::SetNamedValue("answer", 42);
    // Named values follow the opposite rule to records: the last write wins. An unset name reads
    // as 0, so a stored 0 cannot be told from a missing one.
    ClassRegistry::SetNamedValue("answer", 43);
    EXPECT_EQ(ClassRegistry::GetNamedValue("answer"), 43u);
    EXPECT_EQ(ClassRegistry::GetNamedValue("question"), 0u);
}

TEST(ClassInfo, MembersAreFoundUpTheChain)
{
    CClassInfo base(nullptr, "CMemberBase", 8, nullptr, nullptr);
    // The derived record points at base, so base is declared first and destroyed last.
    CClassInfo derived(&base, "CMemberDerived", 8, nullptr, nullptr);
    base.AddMember("Sides", CMemberInfo(&Sides, nullptr, "Sides", 0));
    base.AddMember("Seven", CMemberInfo(&Seven, nullptr, "Seven", 0));
    derived.AddMember("Four", CMemberInfo(&Four, nullptr, "Four", 1));
    // A second member with the same name is ignored: extra stays 1 below, not 2.
    derived.AddMember("Four", CMemberInfo(&Seven, nullptr, "Four", 2));

    EXPECT_EQ(derived.FindMember("Four")->extra, 1u);
    EXPECT_EQ(derived.FindMember(Crc32("Seven"))->accessor, &Seven);
    EXPECT_EQ(derived.FindMember("Missing"), nullptr);
    EXPECT_EQ(base.FindMember("Four"), nullptr);
    EXPECT_EQ(derived.FindMember("Sides")->id, Crc32("Sides"));

    CSquare square;
    // The square has four sides, and Four gives 4 too: the derived record is searched first.
    EXPECT_EQ(derived.FindMemberByValue(&square, 4)->accessor, &Four);
    // Starting at base leaves Four out, so Sides matches by reading 4 from the square itself.
    EXPECT_EQ(base.FindMemberByValue(&square, 4)->accessor, &Sides);
    EXPECT_EQ(derived.FindMemberByValue(&square, 99), nullptr);
}

TEST(ClassInfo, DispatchSearchesClassesThenHolders)
{
    CClassInfo base(nullptr, "CDispatchBase", 8, nullptr, nullptr);
    CClassInfo derived(&base, "CDispatchDerived", 8, nullptr, nullptr);
    const CClassInfo* shape = CShape::ClassRecord.record;
    const CClassInfo* square = CSquare::ClassRecord.record;

    EXPECT_EQ(base.SetDispatch(1, shape, 10), 10u);
    // SetDispatch returns the value it replaces, or the new value when there was none: the first
    // call gives 10, and this one stores 11 but still returns 10.
    EXPECT_EQ(base.SetDispatch(1, shape, 11), 10u);
    EXPECT_EQ(derived.GetDispatch(1, shape), 11u);
    // The square has no entry of its own: its parent class's entry answers.
    EXPECT_EQ(derived.GetDispatch(1, square), 11u);
    derived.SetDispatch(1, shape, 20);
    // For the same class entry the nearer holder wins, so 20 hides the 11 in base.
    EXPECT_EQ(derived.GetDispatch(1, square), 20u);
    EXPECT_EQ(derived.GetDispatch(2, square), 0u);
    // A class entry in an ancestor holder beats a parent-class entry in this holder.
    base.SetDispatch(1, square, 30);
    // This query gave 20 a moment ago, so an earlier answer must not outlive a new entry. Asking
    // again must not change the result either.
    EXPECT_EQ(derived.GetDispatch(1, square), 30u);
    EXPECT_EQ(derived.GetDispatch(1, square), 30u);
}

TEST(Object, CallsAndIteratesMembers)
{
    // These members go into the shared records and stay there after the test.
    CShape::ClassRecord.record->AddMember("Sides", CMemberInfo(&Sides, nullptr, "Sides", 0));
    CSquare::ClassRecord.record->AddMember("Four", CMemberInfo(&Four, nullptr, "Four", 0));
    CSquare::ClassRecord.record->AddMember("Seven", CMemberInfo(&Seven, nullptr, "Seven", 0));
    const CSquare square;
    EXPECT_EQ(square.CallMember("Sides"), 4u);
    EXPECT_EQ(square.CallMember(Crc32("Seven")), 7u);
    EXPECT_EQ(square.CallMember("Nothing"), 0u);
    EXPECT_EQ(square.FindMemberByValue(7)->accessor, &Seven);

    std::vector<std::uint32_t> ids;
    for (auto it = square.BeginMembers(); !(it == square.EndMembers()); ++it)
        ids.push_back(it->id);
    const std::uint32_t four = Crc32("Four"), seven = Crc32("Seven");
    // An object's own members come first, ordered by id and not by the order they were added, then
    // those of its parent. The min and max avoid writing the CRC order by hand.
    const std::vector<std::uint32_t> expected = {std::min(four, seven), std::max(four, seven), Crc32("Sides")};
    EXPECT_EQ(ids, expected);
    const CLine line;
    EXPECT_TRUE(line.BeginMembers() == line.EndMembers());
}

TEST(Object, ReferenceCountDeletesAtZero)
{
    auto* square = new CSquare;
    EXPECT_EQ(square->GetReferenceCount(), 0u);
    square->IncrementReferenceCount();
    square->IncrementReferenceCount();
    // A copy starts with its own count of 0 although the source stands at 2.
    const CSquare copy(*square);
    EXPECT_EQ(copy.GetReferenceCount(), 0u);
    // Other tests destroy squares too, so only the difference from this value counts.
    const int before = CSquare::destroyed;
    square->DecrementReferenceCount();
    EXPECT_EQ(CSquare::destroyed, before);
    square->DecrementReferenceCount();
    EXPECT_EQ(CSquare::destroyed, before + 1);
}

TEST(Color, ClampsEachComponent)
{
    // The arguments are red, green, blue, alpha, but alpha is packed in the top byte: 300 is
    // clamped to 255, giving FF FF 00 80.
    const CColor c(300, 0, 128, 255);
    EXPECT_EQ(c.value, 0xFFFF0080u);
    EXPECT_EQ(c.Alpha(), 255u);
    EXPECT_EQ(c.Red(), 255u);
    EXPECT_EQ(c.Green(), 0u);
    EXPECT_EQ(c.Blue(), 128u);
    EXPECT_EQ(CColor(1, 2, 3, 4).value, 0x04010203u);
}
