/*
 * Steps single cards through moves and flips in a headless scene and checks the frame in which
 * each ends, what is drawn on the way and how the card rests. TableFixture builds the scene and
 * supplies NewCard, the fixed step kDt and FramesUntilIdle. Moves run on a clock twice as fast as
 * flips, and a flip holds a move back until it has finished. Many expected numbers are therefore
 * frame counts that change with kDt or the durations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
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
    // For 0.65 s the move clock reads 0.64 after 16 frames and 0.68 after 17, so the move ends in
    // frame 17. The flip clock reads 0.64 after 32 frames and 0.66 after 33, so the flip ends in
    // frame 33.
    const TimingCase cases[] = {{0.65f, 17, 33}, {0.25f, 7, 13}, {0.9f, 23, 46}};
    for (const TimingCase& tc : cases) {
        SCOPED_TRACE(tc.duration);
        Card& c = NewCard();
        c.StartTransition(tc.duration, {2.0f, 1.0f});
        EXPECT_TRUE(c.IsAnimate());
        EXPECT_EQ(FramesUntilIdle(c), tc.moveFrames);
        // A move leaves the object at z 1, while Position keeps only x and y.
        EXPECT_EQ(c.Object()->position, Vec3(2.0f, 1.0f, 1.0f));
        EXPECT_EQ(c.Position, Vec2(2.0f, 1.0f));

        // A flip takes no duration of its own and uses the one set by the move before it. Flipping
        // first would run every row at the default duration.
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
    // Ten frames of 0.02 s count double, giving 0.4 of the 1 s duration, so the card has covered
    // 40 percent of each axis: 1.6 of 4 and -0.8 of -2.
    EXPECT_NEAR(c.Object()->position.x, 1.6f, 1e-4f);
    EXPECT_NEAR(c.Object()->position.y, -0.8f, 1e-4f);
    EXPECT_FLOAT_EQ(c.Object()->position.z, 1.0f);
}

TEST_F(CardAnimationTest, FlipNarrowsSwapsOnceAtTheMiddleAndWidensWithOneSound) {
    Card& c = NewCard();
    // Drops what was recorded during setup, so the sound list below holds only what this flip
    // plays.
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
        // The strict comparison keeps the first of equal minima. The two loops below use that
        // index as the turning point, falling up to it and rising after it.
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
        // Index 16 is frame 17. Its clock reads 0.34 s, past half of 0.65 s (0.325), while frame
        // 16 at 0.32 s is still short of it.
        EXPECT_EQ(images[i], i < 16 ? back : c.frontCard) << "frame " << i + 1;
    }
}

TEST_F(CardAnimationTest, FlipAndMoveStartedTogetherTurnInPlaceThenMove) {
    Card& c = NewCard({-4.98f, 0.0f});
    // The flags are set by hand so that flip and move are both pending before the first frame. The
    // flip's 33 frames must run first with the card staying where it is.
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
    // One move frame has already run above, so 16 remain of the 17.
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
        // The picture never changes in this test, so the narrowing is the only proof that the
        // second flip really ran.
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
    // The flag tells the direction of the next flip, so it is true while the back shows.
    EXPECT_TRUE(c.IsFromFaceDownToFaceUp);
}

// Whatever overlaps, a card comes to rest showing the side it was last asked to show, at full
// width and at the place of its last move.
struct OverlapCase {
    const char* name;
    bool startFaceUp;      // the card shows its face before the first request
    float flipDuration;    // duration of the flips (set by a first move)
    float moveDuration;    // duration of the requested moves
    const char* requests;  // one letter per request: U flip face up, D face down, M move
    int framesBetween;     // frames stepped after each request but the last
    bool endsFaceUp;
};

TEST_F(CardAnimationTest, CardRestsOnTheSideLastRequestedWhateverOverlaps) {
    // The frame counts place each interruption. At 0.65 s, 5 frames (0.10 s) fall before the
    // middle of the flip at 0.325 s and 25 frames (0.50 s) after it, but before its end in frame
    // 33. A 0.25 s move lasts 7 frames, so a flip requested after 5 still meets it running.
    const OverlapCase cases[] = {
        {"down during up, before its middle", false, 0.65f, 0.65f, "UD", 5, false},
        {"down during up, after its middle", false, 0.65f, 0.65f, "UD", 25, false},
        {"down during up, same frame", false, 0.65f, 0.65f, "UD", 0, false},
        {"up during down, before its middle", true, 0.65f, 0.65f, "DU", 5, true},
        {"up during down, after its middle", true, 0.65f, 0.65f, "DU", 25, true},
        {"up during down, same frame", true, 0.65f, 0.65f, "DU", 0, true},
        {"up, down, up in quick succession", false, 0.25f, 0.25f, "UDU", 3, true},
        {"down, up, down in quick succession", true, 0.25f, 0.25f, "DUD", 3, false},
        {"repeated face-up requests", false, 0.25f, 0.25f, "UUU", 4, true},
        {"repeated face-down requests", true, 0.25f, 0.25f, "DDD", 4, false},
        {"flip up started during a move", false, 0.25f, 0.25f, "MU", 5, true},
        {"flip down started during a move", true, 0.25f, 0.25f, "MD", 5, false},
        {"move started during a face-up flip", false, 0.65f, 0.65f, "UM", 8, true},
        {"move started during a face-down flip", true, 0.65f, 0.65f, "DM", 8, false},
        {"shorter move started during a flip", false, 0.65f, 0.25f, "UM", 12, true},
        {"up during down, then a move", true, 0.25f, 0.25f, "DUM", 4, true},
    };
    const Vec2 targets[] = {{2.0f, 1.0f}, {-1.0f, -2.0f}, {3.0f, 0.5f}};
    for (const OverlapCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        Card& c = NewCard();
        // A first move sets the duration that the flips use.
        c.StartTransition(tc.flipDuration, {0.0f, 0.0f});
        FramesUntilIdle(c);
        if (tc.startFaceUp) {
            c.StartFlipDownToUp();
            FramesUntilIdle(c);
            ASSERT_EQ(c.ShownImage(), c.frontCard);
        }
        // Rows without an M must stay where the first move put them, so that place is the expected
        // target until a move replaces it.
        Vec2 lastTarget = c.Position;
        int moves = 0;
        const std::string requests = tc.requests;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            switch (requests[i]) {
                case 'U':
                    c.StartFlipDownToUp();
                    break;
                case 'D':
                    c.StartFlipUpToDown();
                    break;
                default:
                    lastTarget = targets[moves++ % 3];
                    c.StartTransition(tc.moveDuration, lastTarget);
                    break;
            }
            EXPECT_TRUE(c.IsAnimate());
            if (i + 1 < requests.size()) {
                d.Step(kDt, tc.framesBetween);
            }
        }
        // FramesUntilIdle gives up at 1000 frames, so a smaller result proves that the card came
        // to rest by itself.
        EXPECT_LT(FramesUntilIdle(c), 1000);
        EXPECT_EQ(c.ShownImage(), tc.endsFaceUp ? c.frontCard : back);
        EXPECT_EQ(c.IsFromFaceDownToFaceUp, !tc.endsFaceUp);
        EXPECT_EQ(c.Object()->scale, Vec3(1.0f, 1.0f, 0.0f));
        EXPECT_EQ(c.Position, lastTarget);
        // Nothing left over starts again later.
        d.Step(kDt, 60);
        EXPECT_FALSE(c.IsAnimate());
        EXPECT_EQ(c.ShownImage(), tc.endsFaceUp ? c.frontCard : back);
    }
}

TEST_F(CardAnimationTest, AFlipTurnedBackMidwayKeepsItsWidthAndPlaysNoSecondSound) {
    Card& c = NewCard();
    c.StartTransition(0.65f, {0.0f, 0.0f});
    FramesUntilIdle(c);
    d.Backend().ClearRecords();
    // With 0.65 s flips, 6 frames reach 0.12 s and 20 frames reach 0.40 s, on either side of the
    // middle. The first round ends with the back showing, so the second starts its face-down flip
    // from a card that is already face down.
    for (int framesBefore : {6, 20}) {  // narrowing, then widening
        SCOPED_TRACE(framesBefore);
        const bool faceUpFirst = framesBefore == 6;
        if (faceUpFirst) {
            c.StartFlipDownToUp();
        } else {
            c.StartFlipUpToDown();
        }
        d.Step(kDt, framesBefore);
        const float width = c.Object()->scale.x;
        if (faceUpFirst) {
            c.StartFlipUpToDown();
        } else {
            c.StartFlipDownToUp();
        }
        d.Step(kDt);
        // The tolerance covers the one frame stepped since the width was read; a flip restarted
        // from full width would miss it.
        EXPECT_NEAR(c.Object()->scale.x, width, 0.1f);
        FramesUntilIdle(c);
        EXPECT_EQ(c.ShownImage(), faceUpFirst ? back : c.frontCard);
    }
    // Two rounds with two requests each give two sounds, because the reversing request stays
    // silent.
    EXPECT_EQ(d.Backend().PlayedSounds().size(), 2u);
}

TEST_F(CardAnimationTest, AFlipDuringAMoveTurnsInPlaceAndTheMoveGoesOnFromThere) {
    Card& c = NewCard({0.0f, 0.0f});
    c.StartTransition(0.65f, {4.0f, 0.0f});
    d.Step(kDt, 8);  // clock 0.32 s: about halfway
    const float reached = c.Object()->position.x;
    // 0.32 of 0.65 s is about 49 percent of the way to x 4, near 1.97.
    ASSERT_GT(reached, 1.5f);
    c.StartFlipDownToUp();
    float previous = reached;
    while (c.IsAnimate()) {
        d.Step(kDt);
        // Equality is allowed because the card stands still while it turns. A fall would mean that
        // the move had started over from an earlier place.
        EXPECT_GE(c.Object()->position.x, previous);
        previous = c.Object()->position.x;
    }
    EXPECT_EQ(c.Position, Vec2(4.0f, 0.0f));
    EXPECT_EQ(c.ShownImage(), c.frontCard);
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
    // Further frames show that the interrupted move does not resume after the reset.
    d.Step(kDt, 5);
    EXPECT_EQ(c.Object()->position, Vec3(-4.98f, 0.0f, 0.0f));
}

TEST_F(CardAnimationTest, IntersectWithUsesTheHitRectangle) {
    Card& c = NewCard({1.0f, 1.0f});
    // The fixture's rectangle reaches 0.615 to each side and 0.93 up and down. At (1, 1) it covers
    // x 0.385 to 1.615 and y 0.07 to 1.93, so 1.6 is inside and 1.7 outside.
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
    // Press and release go into separate frames, and the input is read straight after the second
    // one, where mouseUp is set.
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
