/*
 * Checks that the list keeps rectangles and user values by index, refuses indices past the end and
 * null outputs, and starts again from index 0 after Clear.
 */
#include "display/text/RectList.h"

#include <gtest/gtest.h>

TEST(RectListTest, StoresRectanglesAndUserValuesInOrder)
{
    CRectList list;
    RECT r{};
    DWORD user = 0;
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_FALSE(list.GetRect(0, &r));
    EXPECT_FALSE(list.GetUser(0, &user));

    EXPECT_TRUE(list.Add(3, 5, 10, 4, 77));
    EXPECT_TRUE(list.Add(-2, 0, 0, 1, 78));
    ASSERT_EQ(list.GetCount(), 2u);
    ASSERT_TRUE(list.GetRect(0, &r));
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, 5);
    // Add takes a size, GetRect returns edges: 3 + 10 = 13 and 5 + 4 = 9.
    EXPECT_EQ(r.right, 13);
    EXPECT_EQ(r.bottom, 9);
    ASSERT_TRUE(list.GetUser(1, &user));
    EXPECT_EQ(user, 78u);
    EXPECT_FALSE(list.GetUser(2, &user));
    EXPECT_FALSE(list.GetRect(1, nullptr));
    EXPECT_FALSE(list.GetUser(1, nullptr));

    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    list.Add(1, 1, 1, 1, 5);
    ASSERT_TRUE(list.GetUser(0, &user));
    EXPECT_EQ(user, 5u);
}
