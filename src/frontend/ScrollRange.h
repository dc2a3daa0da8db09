#pragma once

// A scroll position over content taller than its view: 0 shows the top, MaxOffset() the end.
// Every change is clamped, so no input can scroll past either end.
class ScrollRange {
  public:
    void SetSizes(float contentHeight, float viewHeight);
    float Offset() const { return offset_; }
    float MaxOffset() const;
    // Moves by `delta` (positive goes down the content).
    void ScrollBy(float delta);
    void ScrollTo(float offset);
    // Position of the view within the content, 0 at the top to 1 at the end (0 when it fits).
    float Progress() const;

  private:
    float content_ = 0.0f;
    float view_ = 0.0f;
    float offset_ = 0.0f;
};
