/*
 * Pins the conversion from design pixels to world units, and the rows on which the two hands and
 * the deck lie.
 */
#include <gtest/gtest.h>

#include "cards/Constants.h"

TEST(Constants, ChangeCoordMapsDesignPixelsToWorldUnits) {
    struct Case {
        float x, y, worldX, worldY;
    };
    // The middle (568, 320) maps to the origin at 100 pixels a unit: x 70 gives (70 - 568) / 100 =
    // -4.98.
    for (const Case c :
         {Case{70, 320, -4.98f, 0.0f}, Case{568, 320, 0.0f, 0.0f}, Case{60, 500, -5.08f, 1.8f},
          Case{0, 0, -5.68f, -3.2f}, Case{254.5f, 320, -3.135f, 0.0f}}) {
        const Constants::Coord w = Constants::ChangeCoord(c.x, c.y);
        EXPECT_FLOAT_EQ(w.x, c.worldX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(w.y, c.worldY) << c.x << "," << c.y;
    }
}

TEST(Constants, HandRowsLieSymmetricallyAboutTheMiddle) {
    EXPECT_EQ(Constants::DECK_POSY, 320);
    EXPECT_EQ(Constants::PLAYER_HAND_POSY, 93);
    EXPECT_EQ(Constants::MACHINE_HAND_POSY, 547);
    // 93 and 547 both lie 227 pixels from 320.
    EXPECT_FLOAT_EQ(Constants::ChangeCoord(0, Constants::PLAYER_HAND_POSY).y, -2.27f);
    EXPECT_FLOAT_EQ(Constants::ChangeCoord(0, Constants::MACHINE_HAND_POSY).y, 2.27f);
}
