/*
 * Checks CVector's growth rule, deep copies, buffer reuse in assign and buffer sharing, and the
 * CText strings built on it. ShareBuffer makes a vector one of a counted group of views: assigning
 * or returning a shared vector yields another view of the same buffer, element writes show in
 * every view, clear drops one share, and any call that would change a view's length ends with a
 * "Invalid function in CVector" error. CText keeps its terminating zero inside its size.
 */
#include "base/CVector.h"

#include "support/ExpectError.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessarin;

// Capacity starts at 16; when full it becomes old + old/2 + 16, so 16 → 16 + 8 + 16 = 40 and 40 →
// 40 + 20 + 16 = 76.
TEST(CVector, GrowthRuleIsHalfPlusSixteen) {
    CVector<int> v;
    v.push_back(0);
    EXPECT_EQ(v.capacity(), 16);
    for (int i = 1; i < 17; ++i)
        v.push_back(i);
    EXPECT_EQ(v.capacity(), 40);
    for (int i = 17; i < 41; ++i)
        v.push_back(i);
    EXPECT_EQ(v.capacity(), 76);
    ASSERT_EQ(v.size(), 41);
    for (int i = 0; i < 41; ++i)
        EXPECT_EQ(v[i], i); // contents survive every growth
}

TEST(CVector, CopiesAreDeepAndExact) {
    CVector<double> empty, copy;
    copy = empty;
    EXPECT_EQ(copy.size(), 0);
    // Copying an empty vector allocates nothing, so data stays null.
    EXPECT_EQ(copy.data(), nullptr);

    CVector<double> a;
    for (int i = 0; i < 5; ++i)
        a.push_back(i * 1.5);
    CVector<double> b(a);
    EXPECT_EQ(b.size(), 5);
    // A copy is sized to the contents (5), not to the source's capacity of 16.
    EXPECT_EQ(b.capacity(), 5);
    EXPECT_NE(b.data(), a.data());
    b[0] = 99.0;
    EXPECT_EQ(a[0], 0.0);
    b = b; // self-assignment keeps the contents
    EXPECT_EQ(b[0], 99.0);
}

TEST(CVector, AssignReusesLargerBuffer) {
    CVector<int> v;
    v.assign(10, 1);
    v.assign(3, 7);
    EXPECT_EQ(v.capacity(), 10);
    EXPECT_EQ(v.size(), 3);
    EXPECT_EQ(v[2], 7);
    // A larger assign grows to exactly the requested size, not by the push_back growth rule.
    v.assign(12, 2);
    EXPECT_EQ(v.capacity(), 12);
}

TEST(CVector, SharedViewsFollowTheirCounter) {
    CVector<int> owner;
    owner.push_back(4);
    owner.push_back(5);
    owner.ShareBuffer();
    CVector<int> view1, view2;
    view1 = owner;
    view2 = view1;
    // The owner and two views share the buffer, so the count is 3; clearing the owner drops it to
    // 2 while the views keep the buffer.
    EXPECT_EQ(owner.ShareCount(), 3);
    EXPECT_EQ(view2.data(), owner.data());
    view1[1] = 6; // element writes go through to every view
    EXPECT_EQ(owner[1], 6);
    owner.clear();
    EXPECT_EQ(view2.ShareCount(), 2);
    EXPECT_EQ(view2[0], 4); // buffer still alive for the remaining views
    view1.clear();
    view2.clear();
    EXPECT_FALSE(view2.IsShared());
}

using CVectorViews = ::testing::Test;

TEST_F(CVectorViews, ViewsRefuseLengthChanges) {
    auto makeView = [] {
        CVector<int> owner;
        owner.push_back(1);
        owner.ShareBuffer();
        // Returning the shared owner copies it, so the caller holds a view and the length-changing
        // calls below must fail.
        return owner; // copy of a view is a view
    };
    EXPECT_ERROR(
        {
            CVector<int> v = makeView();
            v.push_back(2);
        },
        "^Error: Invalid function in CVector \\(push_back\\)\n$");
    EXPECT_ERROR(
        {
            CVector<int> v = makeView();
            v.assign(3, 0);
        },
        "^Error: Invalid function in CVector \\(assign\\)\n$");
    EXPECT_ERROR(
        {
            CVector<int> v = makeView();
            v.erase_last();
        },
        "^Error: Invalid function in CVector \\(erase\\)\n$");
    EXPECT_ERROR(
        {
            CText t = MakeText("abc");
            t.ShareBuffer();
            AssignText(t, "xyz");
        },
        "^Error: Invalid function in CVector \\(assign\\)\n$");
}

TEST(CText, TextsKeepTheirTerminatingZero) {
    struct Case {
        const char* a;
        const char* b;
        const char* joined;
        int count;
    };
    const Case cases[] = {
        {"ab", "cd", "abcd", 5},
        {"", "cd", "cd", 3},
        {"ab", "", "ab", 3},
        {"", "", "", 1},
    };
    for (const Case& c : cases) {
        CText joined = MakeText(c.a) + MakeText(c.b);
        EXPECT_STREQ(TextOf(joined), c.joined) << c.a << " + " << c.b;
        EXPECT_EQ(joined.size(), c.count) << c.a << " + " << c.b;
    }

    CText t = MakeText("abc");
    EXPECT_EQ(t.size(), 4);
    EXPECT_EQ(t.capacity(), 4);
    AssignText(t, "");
    // Unlike a joined empty text, assigning "" leaves size 0, yet TextOf still reads as an empty
    // string.
    EXPECT_EQ(t.size(), 0);
    EXPECT_STREQ(TextOf(t), "");
}

TEST(CText, ConcatenatingASharedViewMakesAnOwnText) {
    CText a = MakeText("ab");
    a.ShareBuffer();
    CText view;
    view = a;
    CText joined = view + MakeText("cd");
    EXPECT_STREQ(TextOf(joined), "abcd");
    // Joining a view gives a new owned text and leaves the shared source unchanged.
    EXPECT_FALSE(joined.IsShared());
    EXPECT_STREQ(TextOf(a), "ab");
}
