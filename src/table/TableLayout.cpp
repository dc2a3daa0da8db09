/*
 * Computes the places of cards, marks, buttons and prompts for the two table shapes. The wide
 * shape converts design coordinates through World, while the tall one works directly in world
 * units from the constants below. Slot is the base of the tall card places: DealSlot and the
 * player's MarkY go through it, so they follow when it changes. Nothing is stored but the shape,
 * so each place can be asked for in any order.
 */
#include "table/TableLayout.h"

#include <algorithm>

#include "cards/Constants.h"

namespace {

// The tall table: a 9:16 part of the world whose left edge lies just left of the stock.
constexpr float kTallHeight = 11.5f;
constexpr float kTallWidth = kTallHeight * 9.0f / 16.0f;
constexpr float kTallLeft = -5.75f;
constexpr float kTallTop = 4.8f;
// With a width of about 6.47 the table runs from x -5.75 to 0.72 and from y 4.8 down to -6.7, so
// its centre is about (-2.52, -0.95).
constexpr Vec2 kTallCentre{kTallLeft + kTallWidth / 2, kTallTop - kTallHeight / 2};

constexpr float kCardWidth = Constants::CARD_WIDTH / 100.0f;
// The player's row: two lines of four cards side by side, a gap between the lines for the
// meld marks.
constexpr float kStep = 1.38f;
constexpr float kLineWidth = 3 * kStep + kCardWidth;
// The card width cancels out: the first card's centre is 1.5 steps left of the table's centre, at
// about -4.59, and the fourth is at about -0.45.
constexpr float kPlayerFirstX = kTallCentre.x - kLineWidth / 2 + kCardWidth / 2;
constexpr float kPlayerLineY[2] = {-2.65f, -4.85f};
// The opponent's row: one line across the table, its cards overlapping as they must.
constexpr float kRivalY = 3.1f;
constexpr float kRivalWidth = kTallWidth - 0.5f;
// Marks stand this far above a card's centre (the human's) or below it (the opponent's).
constexpr float kMarkOffset = 1.13f;
constexpr float kTopBarY = 4.42f;
constexpr float kBottomBarY = -6.2f;

// Takes design coordinates and gives world units; used for the wide table's card places.
Vec2 World(float designX, float designY) {
    Constants::Coord c = Constants::ChangeCoord(designX, designY);
    return {c.x, c.y};
}

float DesignRowY(TableLayout::Row row) {
    return row == TableLayout::Row::Player ? Constants::PLAYER_HAND_POSY
                                           : Constants::MACHINE_HAND_POSY;
}

}  // namespace

TableLayout::Shape TableLayout::ShapeFor(Vec2i screen) {
    if (screen.x <= 0 || screen.y <= 0) {
        return Shape::Wide;
    }
    const float aspect = static_cast<float>(screen.x) / static_cast<float>(screen.y);
    // A square window has aspect 1 and counts as wide, since the comparison is strict.
    return aspect < kTallBelow ? Shape::Tall : Shape::Wide;
}

Vec2 TableLayout::ViewCentre() const {
    return Tall() ? kTallCentre : Vec2{0.0f, 0.0f};
}

Vec2 TableLayout::ViewSize() const {
    if (Tall()) {
        return {kTallWidth, kTallHeight};
    }
    return {Constants::SCREEN_SIZEX / 100.0f, Constants::SCREEN_SIZEY / 100.0f};
}

int TableLayout::PerLine(int count) {
    // Half the cards, rounded up, but at least four: 7 and 8 cards give 4, 9 gives 5. The minimum
    // also keeps the division by perLine - 1 in Slot from being by zero.
    return std::max(4, (count + 1) / 2);
}

Vec2 TableLayout::Slot(Row row, int index, int count) const {
    const float i = static_cast<float>(index);
    if (!Tall()) {
        return World(Constants::CARD_WIDTH * 0.8f * i + Constants::PLAYER_HAND_POSX + 10 +
                         Constants::CARD_WIDTH / 2,
                     DesignRowY(row));
    }
    if (row == Row::Rival) {
        // An empty row is treated as one card, and a single card gets step 0, which avoids
        // dividing by n - 1 = 0 and puts it on the table's centre.
        const int n = std::max(count, 1);
        const float step =
            n > 1 ? std::min(kStep, (kRivalWidth - kCardWidth) / static_cast<float>(n - 1)) : 0;
        const float width = step * static_cast<float>(n - 1) + kCardWidth;
        return {kTallCentre.x - width / 2 + kCardWidth / 2 + step * i, kRivalY};
    }
    const int perLine = PerLine(count);
    // Up to four per line keep the full step of 1.38; five share the same line width at 4.14 / 4 =
    // 1.035, so the line never grows wider.
    const float step = std::min(kStep, (kLineWidth - kCardWidth) / static_cast<float>(perLine - 1));
    // An index past the end stays on the second line: index 8 of 8 cards gives column 4 there, and
    // never reads beyond kPlayerLineY.
    const int line = std::min(index / perLine, 1);
    const int column = index - line * perLine;
    return {kPlayerFirstX + step * static_cast<float>(column), kPlayerLineY[line]};
}

Vec2 TableLayout::DealSlot(Row row, int index) const {
    if (Tall()) {
        // Cards are dealt straight to where a full hand shows them. The wide table deals at 0.6 of
        // a card's width, closer than the 0.8 used by Slot.
        return Slot(row, index, Constants::HANDSIZE);
    }
    return World(Constants::CARD_WIDTH * 0.6f * static_cast<float>(index) +
                     Constants::PLAYER_HAND_POSX + Constants::CARD_HEIGHT / 2,
                 DesignRowY(row));
}

float TableLayout::MarkY(Row row, int index, int count) const {
    if (row == Row::Rival) {
        return Tall() ? kRivalY - kMarkOffset : 1.14f;
    }
    // Each of the player's two lines has marks of its own, at -1.52 and -3.72, so index and count
    // matter only here.
    return Tall() ? Slot(row, index, count).y + kMarkOffset : -1.14f;
}

float TableLayout::PlayAboveY() const {
    return Tall() ? kPlayerLineY[0] + 1.35f : 0.0f;
}

float TableLayout::ReadingKey(Vec2 at) const {
    if (!Tall()) {
        return at.x;
    }
    const bool second = at.y < (kPlayerLineY[0] + kPlayerLineY[1]) / 2;
    // The 100 outweighs any x on the table: the last place of the first line gives about -0.45 and
    // the first of the second about 95.4, so the lines sort one after the other.
    return (second ? 100.0f : 0.0f) + at.x;
}

// The shape is not read here: these are places on the tall table.
Vec2 TableLayout::At(Spot spot) const {
    const float cx = kTallCentre.x;
    switch (spot) {
        case Spot::CloseButton:
        case Spot::RematchButton:
            return {-1.0f, 0.0f};
        case Spot::LowerButton:
            return {-0.45f, kBottomBarY};
        case Spot::SortButton:
            return {-3.0f, kBottomBarY};
        case Spot::HintButton:
        case Spot::Countdown:
            return {-1.85f, kBottomBarY};
        case Spot::PlayerIcon:
            return {-5.35f, kBottomBarY};
        case Spot::PlayerPoints:
            return {-4.65f, kBottomBarY};
        case Spot::PlayerTurn:
        case Spot::PlayerName:
            return {-3.95f, kBottomBarY};
        case Spot::MenuButton:
            return {-4.95f, kTopBarY};
        case Spot::RivalIcon:
            return {-3.75f, kTopBarY};
        case Spot::RivalPoints:
            return {-3.05f, kTopBarY};
        case Spot::RivalTurn:
        case Spot::RivalName:
            return {-2.25f, kTopBarY};
        case Spot::ScoresButton:
            return {-0.15f, kTopBarY};
        case Spot::Alert:
            return {cx, 1.45f};
        case Spot::ResultRibbon:
            // Between the opponent's marks and the trophy over the piles, clear of both rows.
            return {cx, 1.45f};
        case Spot::Trophy:
        case Spot::Coin:
            // Midway between the discard pile's right edge and the table's.
            return {(-3.14f + kCardWidth / 2 + kTallLeft + kTallWidth) / 2, 0.0f};
        case Spot::HintLine:
            return {cx - 0.15f, 1.58f};
        case Spot::SummaryCentre:
            return {cx, 0.0f};
        case Spot::SheetCentre:
            return {cx, -0.9f};
    }
    return kTallCentre;
}

TableLayout::PromptPlaces TableLayout::Prompts() const {
    // Filled by position in the order x, turn, step, refusal, last move. The first three lie below
    // the opponent's marks at 1.97, the last above the player's at -1.52.
    return {kTallCentre.x, 1.62f, 1.36f, 1.10f, -1.15f};
}

Vec2 TableLayout::OverlayShift() const {
    return Tall() ? Vec2{kTallCentre.x, 0.0f} : Vec2{0.0f, 0.0f};
}
