#include "items/NewItem.h"

#include "items/SpwItem.h"

#include "core/ItemFolder.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

struct Unallocatable {
    Unallocatable() { throw std::bad_alloc(); }
};

struct Unbuildable {
    Unbuildable() { throw std::length_error("table"); }
};

class NewItemTest : public testing::Test, public ItemFolder {};

// An item that cannot be allocated or whose constructor throws is null after its class's line,
// for every class that names itself.
TEST_F(NewItemTest, AnItemThatCannotBeMadeGivesItsClassLine)
{
    EXPECT_EQ(NewItem<Unallocatable>("CSpwItem"), nullptr);
    EXPECT_EQ(TakeLog(), "Erreur( CSpwItem \\ Creater ) : Erreur allocation objet  !\n");
    EXPECT_EQ(NewItem<Unbuildable>("CZoneItem"), nullptr);
    EXPECT_EQ(TakeLog(), "Erreur( CZoneItem \\ Creater ) : Erreur allocation objet  !\n");
}

TEST_F(NewItemTest, AnItemThatCanBeMadeSaysNothing)
{
    EXPECT_NE(NewItem<CSpwItem>("CSpwItem"), nullptr);
    EXPECT_EQ(TakeLog(), "");
}

} // namespace
