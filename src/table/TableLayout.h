#pragma once

#include "platform/Vec.h"

// Where the table's pieces stand on the screen, in world units, for the window's shape. The
// wide layout is the table as designed (1136 x 640); a tall window (narrower than it is high)
// gets a stacked one: the opponent's row at the top, the piles in the middle and the player's
// row below them in two lines, with much bigger cards than the wide table shrunk to the width.
// Only the places change: the stock and the discard pile keep their world positions in both, and
// nothing the rules read depends on the layout. Drawing and input both use these places (the
// cards are hit where they are drawn).
class TableLayout {
  public:
    enum class Shape { Wide, Tall };
    enum class Row { Player, Rival };
    // The scene objects placed by the layout.
    enum class Spot {
        CloseButton,    // knock, "-10" and Tolvena share it
        LowerButton,    // continue and shuffle share it
        RematchButton,  // online, where the close buttons stand
        SortButton,
        HintButton,
        PlayerIcon,
        RivalIcon,
        PlayerPoints,
        RivalPoints,
        PlayerTurn,  // the turn marker beside each side's icon
        RivalTurn,
        PlayerName,  // online
        RivalName,
        Countdown,
        MenuButton,
        ScoresButton,
        Alert,
        ResultRibbon,  // the match's winner, above the trophy
        Trophy,        // right of the piles
        Coin,          // online, the toss that opens a match: where the trophy stands
        HintLine,
        SummaryCentre,  // the round-points panel
        SheetCentre,    // the score sheet
    };
    // The prompt lines: their centre x and the height of each line.
    struct PromptPlaces {
        float x = 0.0f;
        float turnY = 0.0f;
        float stepY = 0.0f;
        float refusalY = 0.0f;
        float lastMoveY = 0.0f;
    };

    // Tall below this width / height.
    static constexpr float kTallBelow = 1.0f;
    static Shape ShapeFor(Vec2i screen);

    explicit TableLayout(Shape shape = Shape::Wide) : shape_(shape) {}

    Shape GetShape() const { return shape_; }
    bool Tall() const { return shape_ == Shape::Tall; }

    // The part of the world the camera keeps whole in view: centre and size.
    Vec2 ViewCentre() const;
    Vec2 ViewSize() const;

    // The place of the card at `index` of a row of `count` cards.
    Vec2 Slot(Row row, int index, int count) const;
    // Where the deal puts the i-th of the seven cards of a row.
    Vec2 DealSlot(Row row, int index) const;
    // The height of the meld marks of the card at `index` of a row of `count` cards.
    float MarkY(Row row, int index, int count) const;
    // A card of the player's dragged above this height is played.
    float PlayAboveY() const;
    // Orders places of the player's row as the row reads (left to right, line after line).
    float ReadingKey(Vec2 at) const;

    Vec2 At(Spot spot) const;
    PromptPlaces Prompts() const;
    // Scale of the side icons.
    float IconScale() const { return Tall() ? 0.7f : 1.0f; }
    // What panels and banners shown over the table are moved by from their wide places.
    Vec2 OverlayShift() const;

  private:
    // Cards per line of the player's row in the tall layout, and the number of lines.
    static int PerLine(int count);

    Shape shape_;
};
