/*
 * Checks the arithmetic of ScrollRange: the offset stays between zero and content size minus view
 * size.
 */
#include "frontend/ScrollRange.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ScrollRangeTest, ClampsAtBothEnds) {
    ScrollRange s;
    s.SetSizes(10.0f, 4.0f);
    s.ScrollBy(-1.0f);
    EXPECT_FLOAT_EQ(s.Offset(), 0.0f);
    s.ScrollBy(100.0f);
    // 10 of content in a view of 4 leaves 6 to scroll.
    EXPECT_FLOAT_EQ(s.Offset(), 6.0f);
    EXPECT_FLOAT_EQ(s.Progress(), 1.0f);
    // A NaN target is ignored and the offset stays.
    s.ScrollTo(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(s.Offset(), 6.0f);
    // Content that shrinks pulls the offset back inside.
    s.SetSizes(5.0f, 4.0f);
    EXPECT_FLOAT_EQ(s.Offset(), 1.0f);
}

TEST(ScrollRangeTest, ContentThatFitsNeverScrolls) {
    ScrollRange s;
    s.SetSizes(3.0f, 4.0f);
    s.ScrollBy(2.0f);
    EXPECT_FLOAT_EQ(s.Offset(), 0.0f);
    EXPECT_FLOAT_EQ(s.Progress(), 0.0f);
}

}  // namespace
