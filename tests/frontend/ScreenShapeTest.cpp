#include "frontend/ScreenShape.h"

#include <gtest/gtest.h>

namespace {

struct ShapeCase {
    int width;
    int height;
    bool letterbox;
};

TEST(ScreenShapeTest, LetterboxOutsideSixteenNinthsToOneNinetyOneNinetieths) {
    const ShapeCase cases[] = {
        {2400, 1080, true},   // 2.2222, wider than 191:90
        {1600, 1200, true},   // 1.3333
        {1920, 1080, false},  // exactly 16:9 in single precision
        {2280, 1080, false},  // 2.1111
        {1136, 640, true},    // the design shape 1.775 is narrower than 16:9
        {1910, 900, false},   // 191:90 in single precision lies just below the double bound
        {1911, 900, true},   {1919, 1080, true}, {0, 0, false}, {1920, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenShape::NeedsLetterbox(c.width, c.height), c.letterbox)
            << c.width << "x" << c.height;
    }
}

}  // namespace
