#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TableFixture.h"

namespace {

using CardAnimationTest = TableFixture;

struct TimingCase {
    float duration;
    int moveFrames;  // first frame in which 2 * 0.02 * k > duration
    int flipFrames;  // first frame in which 0.02 * k >= duration
};

TEST_F(CardAnimationTest, MoveAndFlipEndInTheExpectedFrameAtDt002) {
    const TimingCase cases[] = {{0.65f, 17, 33}, {0.25f, 7, 13}, {0.9f, 23, 46}};
    for (const TimingCase& tc : cases) {
        SCOPED_TRACE(tc.duration);
        Card& c = NewCard();
        c.StartTransition(tc.duration, {2.0f, 1.0f});
        EXPECT_TRUE(c.IsAnimate());
        EXPECT_EQ(FramesUntilIdle(c), tc.moveFrames);
        EXPECT_EQ(c.Object()->position, Vec3(2.0f, 1.0f, 1.0f));
        EXPECT_EQ(c.Position, Vec2(2.0f, 1.0f));

        c.StartFlipDownToUp();
        EXPECT_TRUE(c.IsAnimate());
        EXPECT_EQ(FramesUntilIdle(c), tc.flipFrames);
        EXPECT_TRUE(c.Selectable);
        EXPECT_EQ(c.ShownImage(), c.frontCard);
        EXPECT_EQ(c.Object()->scale, Vec3(1.0f, 1.0f, 0.0f));
    }
}

TEST_F(CardAnimationTest, MoveIsLinearOnTheDoubledClock) {
    Card& c = NewCard({0.0f, 0.0f});
    c.StartTransition(1.0f, {4.0f, -2.0f});
    d.Step(kDt, 10);  // clock 0.4 s
    EXPECT_NEAR(c.Object()->position.x, 1.6f, 1e-4f);
    EXPECT_NEAR(c.Object()->position.y, -0.8f, 1e-4f);
    EXPECT_FLOAT_EQ(c.Object()->position.z, 1.0f);
}

TEST_F(CardAnimationTest, FlipNarrowsSwapsOnceAtTheMiddleAndWidensWithOneSound) {
    Card& c = NewCard();
    d.Backend().ClearRecords();
    c.StartFlipDownToUp();  // Duration is the default 0.65 s
    std::vector<float> widths;
    std::vector<const Sprite*> images;
    while (c.IsAnimate()) {
        d.Step(kDt);
        widths.push_back(c.Object()->scale.x);
        images.push_back(c.ShownImage());
    }
    ASSERT_EQ(widths.size(), 33u);
    EXPECT_EQ(d.Backend().PlayedSounds(), std::vector<std::string>{"Sounds/flip"});
    // Narrows over the first half, never below 0, widens back to 1 at the end.
    std::size_t narrowest = 0;
    for (std::size_t i = 1; i < widths.size(); ++i) {
        if (widths[i] < widths[narrowest]) {
            narrowest = i;
        }
        EXPECT_GE(widths[i], 0.0f);
    }
    for (std::size_t i = 1; i <= narrowest; ++i) {
        EXPECT_LE(widths[i], widths[i - 1]);
    }
    for (std::size_t i = narrowest + 1; i < widths.size(); ++i) {
        EXPECT_GE(widths[i], widths[i - 1]);
    }
    EXPECT_LT(widths[narrowest], 0.05f);
    EXPECT_FLOAT_EQ(widths.back(), 1.0f);
    // The back shows until the middle (percent 50 at frame 17), the face from then on.
    for (std::size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i], i < 16 ? back : c.frontCard) << "frame " << i + 1;
    }
}

TEST_F(CardAnimationTest, FlipAndMoveStartedTogetherTurnInPlaceThenMove) {
    Card& c = NewCard({-4.98f, 0.0f});
    c.isFlipDownToUp = true;
    c.isStartedFlip = true;
    c.StartTransition(0.65f, {1.0f, -2.27f});
    for (int frame = 1; frame <= 33; ++frame) {
        d.Step(kDt);
        ASSERT_FLOAT_EQ(c.Object()->position.x, -4.98f) << "frame " << frame;
    }
    EXPECT_FALSE(c.isStartedFlip);
    EXPECT_EQ(c.ShownImage(), c.frontCard);
    d.Step(kDt);
    EXPECT_GT(c.Object()->position.x, -4.98f);
    EXPECT_EQ(FramesUntilIdle(c), 16);  // 17 move frames in all
    EXPECT_EQ(c.Position, Vec2(1.0f, -2.27f));
}

TEST_F(CardAnimationTest, FlipFaceUpOfAFaceUpCardKeepsTheFace) {
    Card& c = NewCard();
    c.StartFlipDownToUp();
    FramesUntilIdle(c);
    ASSERT_EQ(c.ShownImage(), c.frontCard);
    c.StartFlipDownToUp();
    bool narrowed = false;
    while (c.IsAnimate()) {
        d.Step(kDt);
        narrowed |= c.Object()->scale.x < 0.5f;
        EXPECT_EQ(c.ShownImage(), c.frontCard);
    }
    EXPECT_TRUE(narrowed);
}

TEST_F(CardAnimationTest, FlipFaceDownShowsTheBackAgain) {
    Card& c = NewCard();
    c.StartFlipDownToUp();
    FramesUntilIdle(c);
    c.StartFlipUpToDown();
    EXPECT_TRUE(c.IsAnimate());
    EXPECT_EQ(FramesUntilIdle(c), 33);
    EXPECT_EQ(c.ShownImage(), back);
    EXPECT_TRUE(c.IsFromFaceDownToFaceUp);
}

TEST_F(CardAnimationTest, ResetShowsTheBackAtThePlaceWithZ0AndStopsEverything) {
    Card& c = NewCard();
    c.StartFlipDownToUp();
    FramesUntilIdle(c);
    c.StartTransition(0.65f, {3.0f, 2.0f});
    d.Step(kDt, 5);
    c.Reset({-4.98f, 0.0f});
    EXPECT_FALSE(c.IsAnimate());
    EXPECT_FALSE(c.Selectable);
    EXPECT_EQ(c.ShownImage(), back);
    EXPECT_EQ(c.Object()->position, Vec3(-4.98f, 0.0f, 0.0f));
    d.Step(kDt, 5);
    EXPECT_EQ(c.Object()->position, Vec3(-4.98f, 0.0f, 0.0f));
}

TEST_F(CardAnimationTest, IntersectWithUsesTheHitRectangle) {
    Card& c = NewCard({1.0f, 1.0f});
    EXPECT_TRUE(c.IntersectWith({1.0f, 1.0f}));
    EXPECT_TRUE(c.IntersectWith({1.6f, 1.9f}));
    EXPECT_FALSE(c.IntersectWith({1.7f, 1.0f}));
    EXPECT_FALSE(c.IntersectWith({1.0f, -0.1f}));

    Card plain("5C", 5, "C", 48, "Images/Cards/5C");  // identity only, no table
    EXPECT_FALSE(plain.IntersectWith({0.0f, 0.0f}));
    EXPECT_FALSE(plain.IsAnimate());
}

TEST_F(CardAnimationTest, TappingACardReachesItsHitTest) {
    Card& c = NewCard({-2.97f, -2.27f});
    Vec2 hit;
    bool released = false;
    d.PointerDown({-2.9f, -2.0f});
    d.Step(kDt);
    d.PointerUp({-2.9f, -2.0f});
    d.Step(kDt);
    const InputState& in = scene->Input();
    released = in.mouseUp;
    hit = scene->ScreenToWorld(in.mousePosition);
    EXPECT_TRUE(released);
    EXPECT_TRUE(c.IntersectWith(hit));
    EXPECT_NEAR(hit.x, -2.9f, 0.01f);
    EXPECT_NEAR(hit.y, -2.0f, 0.01f);
}

}  // namespace
